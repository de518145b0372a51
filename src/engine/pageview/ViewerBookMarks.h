#pragma once

// What the reflowable page draws over its text: the book's highlights (light
// colours, dark ones at night), the search matches, the block being spoken
// and the selection, as extra selections of the layout's paint context.

#include "engine/books/KRBook.h"
#include "engine/books/KRBookLocation.h"
#include "engine/highlights/KRHighlightCollection.h"
#include "engine/pageview/ChapterDocument.h"
#include "engine/pageview/KRBookReaderDelegate.h"
#include "rx/Rx.h"

#include <QAbstractTextDocumentLayout>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ViewerBookMarks {
public:
    // A selection in a chapter's document, as document positions.
    struct Selection {
        int spine = -1;
        int anchor = 0;
        int position = 0;
    };

    ~ViewerBookMarks();

    // Follows the book's highlights; changed runs after each new snapshot.
    void follow(KRBook& book, std::function<void()> changed);
    void stop();
    const KRHighlightCollection& highlights() const { return highlights_; }
    // A snapshot taken at once (a highlight just made), before the
    // stream's.
    void setHighlights(KRHighlightCollection highlights) { highlights_ = std::move(highlights); }

    const QString& searchText() const { return searchText_; }
    void setSearchText(const QString& text) { searchText_ = text; }

    // The marks of a chapter's document in a colour mode; spoken: the block
    // being read aloud, when it is in this document.
    std::vector<QAbstractTextDocumentLayout::Selection> selectionsFor(engine::ChapterDocument& doc, int mode,
        const KRAppearance& appearance, const std::optional<KRBookTextRange>& spoken,
        const Selection& selection) const;

private:
    KRHighlightCollection highlights_;
    rx::Disposable subscription_;
    QString searchText_;
};
