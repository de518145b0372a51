/*
 * Looks a text up in the installed dictionary and shows the result in a popover beside a view. The
 * dictionary and the current popover are held in function-local statics, so there is one of each
 * for the whole process. Each show() first closes the previous popover, then looks the text up,
 * builds the content controller and hands it to a new popover. That popover stays allocated after
 * it is dismissed, until close() deletes it.
 */
#include "platform/dictionary/DictionaryLookup.h"

#include "platform/Localization.h"
#include "platform/ViewController.h"
#include "platform/popover/Popover.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace platform {

namespace {

std::shared_ptr<Dictionary>& installed()
{
    static std::shared_ptr<Dictionary> dictionary;
    return dictionary;
}

QPointer<Popover>& current()
{
    static QPointer<Popover> popover;
    return popover;
}

QPointer<ViewController>& content()
{
    static QPointer<ViewController> controller;
    return controller;
}

// The popover's content: headword, then each part of speech with its
// numbered senses.
class DefinitionViewController : public ViewController {
public:
    DefinitionViewController(QString text, std::optional<DictionaryEntry> entry)
        : text_(std::move(text))
        , entry_(std::move(entry))
    {
    }

protected:
    void loadView() override
    {
        auto* root = new QWidget;
        root->setObjectName(QStringLiteral("dictionaryPopover"));
        auto* layout = new QVBoxLayout(root);
        layout->setContentsMargins(16, 12, 16, 14);
        layout->setSpacing(6);
        auto* word = new QLabel(entry_ ? entry_->headword : text_, root);
        word->setObjectName(QStringLiteral("headword"));
        QFont bold = word->font();
        bold.setPointSize(DictionaryLookup::headwordPointSize);
        bold.setBold(true);
        word->setFont(bold);
        layout->addWidget(word);
        // An entry without senses counts as not found, though its headword is still the one shown
        // above.
        if (!entry_ || entry_->senses.empty()) {
            auto* none = new QLabel(localized(QStringLiteral("No definition found")), root);
            none->setObjectName(QStringLiteral("noDefinition"));
            layout->addWidget(none);
        } else {
            for (const auto& group : entry_->senses) {
                auto* pos = new QLabel(group.partOfSpeech, root);
                pos->setObjectName(QStringLiteral("partOfSpeech"));
                QFont italic = pos->font();
                italic.setItalic(true);
                italic.setBold(true);
                pos->setFont(italic);
                layout->addWidget(pos);
                // Numbering starts again at 1 for each part of speech.
                int n = 0;
                for (const auto& definition : group.definitions) {
                    // The number is filled in before the definition, so a "%1" within the
                    // definition text stays as written.
                    auto* sense = new QLabel(QStringLiteral("%1. %2").arg(++n).arg(definition), root);
                    sense->setObjectName(QStringLiteral("sense"));
                    sense->setWordWrap(true);
                    layout->addWidget(sense);
                }
            }
        }
        // The width is fixed before adjustSize(), so that the height is worked out for senses
        // wrapped at that width.
        root->setFixedWidth(360);
        root->adjustSize();
        setView(root);
    }

private:
    QString text_;
    std::optional<DictionaryEntry> entry_;
};

} // namespace

// Narrows the range [from, to) from both ends and leaves the inside alone: "(well-known)." gives
// from 1 and to 11, so "well-known". Text without a letter or digit gives an empty string.
QString DictionaryLookup::cleaned(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && !text.at(from).isLetterOrNumber())
        ++from;
    while (to > from && !text.at(to - 1).isLetterOrNumber())
        --to;
    return text.mid(from, to - from);
}

void InMemoryDictionary::add(const QString& word, DictionaryEntry entry)
{
    // Only the case is folded here, while lookUp() also strips the ends; a word added with
    // punctuation around it would not be found. Adding a word again replaces its entry.
    entries_.insert(word.toCaseFolded(), std::move(entry));
}

std::optional<DictionaryEntry> InMemoryDictionary::lookUp(const QString& text) const
{
    const auto it = entries_.constFind(DictionaryLookup::cleaned(text).toCaseFolded());
    if (it == entries_.constEnd())
        return std::nullopt;
    return *it;
}

void DictionaryLookup::setDictionary(std::shared_ptr<Dictionary> dictionary)
{
    // Null is accepted: show() then reports that no definition was found.
    installed() = std::move(dictionary);
}

std::shared_ptr<Dictionary> DictionaryLookup::dictionary()
{
    return installed();
}

void DictionaryLookup::show(const QString& text, QWidget* view, const QPoint& point)
{
    show(text, view, QRect(point, QSize(1, 1)), RectEdge::MaxY);
}

void DictionaryLookup::show(const QString& text, QWidget* view, const QRect& rect, RectEdge preferredEdge)
{
    // Comes before the checks, so a call with an unusable view still takes the old popover away.
    close();
    if (!view || !view->window() || !view->window()->isVisible())
        return;
    std::optional<DictionaryEntry> entry;
    if (const auto dictionary = installed())
        entry = dictionary->lookUp(text);
    auto* controller = new DefinitionViewController(cleaned(text), std::move(entry));
    content() = controller;
    // Goes at the next lookup, or before the application's windows go.
    static const bool cleanup = [] {
        qAddPostRoutine(&DictionaryLookup::close);
        return true;
    }();
    Q_UNUSED(cleanup);
    auto* popover = new Popover;
    popover->setBehavior(Popover::Behavior::Transient);
    popover->setAnimates(false);
    popover->setContentViewController(controller);
    // Makes the popover the controller's owner, so deleting the popover deletes both.
    controller->setParent(popover);
    popover->show(rect, view, preferredEdge);
    current() = popover;
}

Popover* DictionaryLookup::shown()
{
    const auto& popover = current();
    // A dismissed popover may still exist, so the pointer alone does not tell whether it is on
    // screen.
    return popover && popover->isShown() ? popover.data() : nullptr;
}

void DictionaryLookup::close()
{
    if (Popover* popover = current()) {
        // Cleared first, so a nested call to close() while the popover closes finds nothing and
        // cannot delete it twice.
        current() = nullptr;
        popover->close();
        delete popover;
    }
}

} // namespace platform
