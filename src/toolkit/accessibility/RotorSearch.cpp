/*
 * Answers one step of a rotor search. The candidates are first sorted into a kind of search by
 * their types, then filtered by the typed text into a list of matches that keeps their order. From
 * the place of the current item in that list, the search moves one match forward or back and
 * returns its target. Nothing is kept between calls: the position comes from the current item in
 * the parameters alone.
 */
#include "toolkit/accessibility/RotorSearch.h"

#include "toolkit/buttons/BasicButton.h"
#include "toolkit/collections/KRCollectionView.h"
#include "toolkit/images/ImageViews.h"
#include "toolkit/layout/ScrollViews.h"
#include "toolkit/tables/BasicTableView.h"
#include "toolkit/text/SearchFields.h"
#include "toolkit/text/TextFields.h"
#include "toolkit/views/BaseViews.h"

#include <QPointer>

namespace toolkit {
namespace {

using Direction = platform::RotorSearchParameters::Direction;

// The cast matches the stored type exactly, so a pointer stored as a subclass of QWidget is not
// recognised and gives null, as does a QPointer whose view is gone.
QWidget* viewOf(const std::any& value)
{
    if (const auto* w = std::any_cast<QWidget*>(&value))
        return *w;
    if (const auto* p = std::any_cast<QPointer<QWidget>>(&value))
        return p->data();
    return nullptr;
}

template <typename T> bool allOf(const std::vector<QWidget*>& views)
{
    return std::all_of(views.begin(), views.end(), [](QWidget* v) { return dynamic_cast<T*>(v) != nullptr; });
}

// Matches anywhere in the text and ignores case: "book" finds "Notebook".
bool containsFilter(const QString& text, const QString& filter)
{
    return text.toLower().contains(filter.toLower());
}

// The groups the view search lands on, in the order a current item is
// tried against them.
int groupKind(const QObject* object)
{
    if (qobject_cast<const BasicScrollView*>(object))
        return 0;
    if (qobject_cast<const BasicBox*>(object))
        return 1;
    if (qobject_cast<const BasicTableView*>(object))
        return 2;
    if (qobject_cast<const KRCollectionView*>(object))
        return 3;
    return -1;
}

// One candidate after filtering: its target element (none = it has none).
struct Match {
    QWidget* candidate;
    QObject* target;
};

std::optional<platform::RotorItemResult> step(const std::vector<Match>& matches,
    const platform::RotorSearchParameters& parameters,
    const std::function<bool(const Match&, QObject*)>& isCurrent)
{
    const bool next = parameters.searchDirection == Direction::Next;
    // Starts just outside the list, so that one step lands on an end: with three matches and no
    // current item, next goes from -1 to 0 and previous from 3 to 2. A current item that the
    // filter has dropped is not found below and starts the same way.
    int index = next ? -1 : static_cast<int>(matches.size());
    if (parameters.currentItem && parameters.currentItem->targetElement) {
        QObject* current = parameters.currentItem->targetElement.data();
        for (int i = 0; i < static_cast<int>(matches.size()); ++i) {
            if (isCurrent(matches[i], current)) {
                index = i;
                break;
            }
        }
    }
    index += next ? 1 : -1;
    // No wrapping round: next from the last of three matches gives 3, which is past the end, and
    // the search answers none.
    if (index < 0 || index >= static_cast<int>(matches.size()))
        return std::nullopt;
    QObject* target = matches[index].target;
    if (!target)
        return std::nullopt;
    platform::RotorItemResult result;
    result.targetElement = target;
    return result;
}

} // namespace

RotorHandler::SearchKind RotorHandler::searchKind(const std::vector<std::any>& candidates)
{
    if (candidates.empty())
        return SearchKind::None;
    std::vector<QWidget*> views;
    for (const auto& c : candidates) {
        QWidget* v = viewOf(c);
        // One entry without a live view ends the whole search. result() relies on this and uses
        // viewOf() without a null check in the other kinds.
        if (!v)
            return SearchKind::None;
        views.push_back(v);
    }
    if (allOf<HeaderTextField>(views))
        return SearchKind::Heading;
    // The text-fields rotor holds text fields and search fields alike; both
    // are items, so a list that mixes them is searched as items too.
    const bool allFields = std::all_of(views.begin(), views.end(), [](QWidget* v) {
        return dynamic_cast<BasicTextField*>(v) != nullptr || dynamic_cast<BasicSearchField*>(v) != nullptr;
    });
    if (allFields || allOf<BasicButton>(views) || allOf<BasicImageView>(views))
        return SearchKind::Item;
    return SearchKind::View;
}

std::optional<platform::RotorItemResult> RotorHandler::result(
    const std::vector<std::any>& candidates, const platform::RotorSearchParameters& parameters) const
{
    const QString& filter = parameters.filterString;
    std::vector<Match> matches;
    switch (searchKind(candidates)) {
    case SearchKind::None:
        return std::nullopt;
    case SearchKind::Heading: {
        bool isNumber = false;
        // A typed "2" finds the headings of level 2 and also those with a 2 in their text, such as
        // "Chapter 12". For text that is no number toInt() gives 0, so the flag keeps it from
        // being compared as a level.
        const int level = filter.toInt(&isNumber);
        for (const auto& c : candidates) {
            // The static cast holds because searchKind() found each candidate to be a
            // HeaderTextField.
            auto* heading = static_cast<HeaderTextField*>(viewOf(c));
            if (filter.isEmpty() || containsFilter(heading->stringValue(), filter)
                || (isNumber && level == heading->headingLevel))
                matches.push_back({ heading, heading->rotorCell() });
        }
        // The current item is compared with the target, not the candidate, because the target is
        // what an earlier answer carried.
        return step(
            matches, parameters, [](const Match& m, QObject* t) { return m.target && m.target == t; });
    }
    case SearchKind::Item: {
        for (const auto& c : candidates) {
            QWidget* view = viewOf(c);
            auto* item = dynamic_cast<RotorItemProtocol*>(view);
            // Without the protocol there is neither a title to filter by nor a cell to move to.
            if (!item)
                continue;
            if (filter.isEmpty() || containsFilter(item->rotorTitle(), filter))
                matches.push_back({ view, item->rotorCell() });
        }
        return step(
            matches, parameters, [](const Match& m, QObject* t) { return m.target && m.target == t; });
    }
    case SearchKind::View: {
        for (const auto& c : candidates) {
            QWidget* view = viewOf(c);
            auto* item = dynamic_cast<RotorItemProtocol*>(view);
            // A view without a rotor title stays in the list while the filter is empty and drops
            // out once something is typed.
            if (!filter.isEmpty() && (!item || !containsFilter(item->rotorTitle(), filter)))
                continue;
            // Views outside the four groups keep their place among the matches but have no target,
            // so a step that lands on one answers none.
            matches.push_back({ view, groupKind(view) >= 0 ? view : nullptr });
        }
        return step(matches, parameters, [](const Match& m, QObject* t) {
            // A current item outside the four groups counts as no position, so the search starts
            // from an end again.
            const int kind = groupKind(t);
            return kind >= 0 && groupKind(m.candidate) == kind && m.candidate == t;
        });
    }
    }
    return std::nullopt;
}

} // namespace toolkit
