#include "reader/notebook/model/NotebookViewModel2.h"

#include "platform/MainClock.h"

namespace reader {

NotebookViewModel2::NotebookViewModel2(rx::Observable<KRHighlightCollection> highlights)
    : highlights_(std::move(highlights))
{
}

std::shared_ptr<NotebookViewModel2> NotebookViewModel2::make(rx::Observable<KRHighlightCollection> highlights)
{
    std::shared_ptr<NotebookViewModel2> model(new NotebookViewModel2(std::move(highlights)));
    model->bag_.add(model->highlights_.subscribe(
        rx::weakly(model, [](NotebookViewModel2& self, const KRHighlightCollection& collection) {
            self.current_ = collection;
        })));
    return model;
}

std::optional<HighlightItem> NotebookViewModel2::highlightItem(const KRHighlightToken& token) const
{
    if (!current_ || !current_->contains(token))
        return std::nullopt;
    return HighlightItem { token, *current_ };
}

void NotebookViewModel2::addNote(const QString& note, const KRHighlightToken& token)
{
    // A later note for the same highlight replaces the one still waiting.
    pending_.erase(token.id);
    const std::uint64_t generation = ++nextGeneration_;
    auto& entry = pending_[token.id];
    entry.generation = generation;
    auto done = std::make_shared<bool>(false);
    entry.bag.add(highlights_.subscribe(
        [weak = weak_from_this(), note, token, done, generation](const KRHighlightCollection& collection) {
            if (*done || !collection.contains(token))
                return;
            *done = true;
            collection.setNoteText(token, note);
            // The subscription ends after this delivery, on the next turn.
            platform::mainAsync([weak, id = token.id, generation] {
                if (auto self = weak.lock())
                    self->finish(id, generation);
            });
        }));
    if (*done)
        finish(token.id, generation);
}

void NotebookViewModel2::finish(std::int32_t id, std::uint64_t generation)
{
    const auto found = pending_.find(id);
    if (found != pending_.end() && found->second.generation == generation)
        pending_.erase(found);
}

} // namespace reader
