#pragma once

// What the Manage Highlighters list, its rows and its two sheets ask of the
// coordinator that shows them. The screens never change highlighters
// themselves.

#include "engine/session/KRAppConfig.h"
#include "reader/highlighters/model/HighlighterListViewModel.h"

#include <QString>

#include <memory>

class KRHighlighter;

namespace highlighters {

class ManageHighlightersProtocol {
public:
    virtual ~ManageHighlightersProtocol() = default;
    // The add sheet; editing is none for a new highlighter. existing: the
    // names taken.
    virtual void showAddHighlighter(const HighlighterList& existing, std::shared_ptr<KRHighlighter> editing)
        = 0;
    virtual void showRemoveHighlighter(std::shared_ptr<KRHighlighter> highlighter) = 0;
    virtual void dismissAddHighlighter() = 0;
    virtual void addHighlighter(const QString& label, KRHighlighterColorEnum color, bool shared) = 0;
    virtual void updateHighlighter(std::shared_ptr<KRHighlighter> highlighter, KRHighlighterColorEnum color,
        const QString& label, bool shared)
        = 0;
    virtual void showDuplicateNameAlert() = 0;
    virtual void dismissRemoveHighlighter() = 0;
    // Merges into target when one is given, else deletes.
    virtual void removeHighlighter(
        std::shared_ptr<KRHighlighter> highlighter, std::shared_ptr<KRHighlighter> target)
        = 0;
};

// The texts of a highlighter shared by the list rows and the remove sheet:
// "<plain colour> <Public or nothing> Highlighter <name>".
QString highlighterDescription(const KRHighlighter& highlighter);

} // namespace highlighters
