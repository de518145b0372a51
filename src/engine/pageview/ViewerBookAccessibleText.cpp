#include "engine/pageview/ViewerBookAccessibleText.h"

#include "engine/pageview/ViewerBookViewState.h"

using namespace pageview_detail;

namespace {

// The text of the shown page (or spread, or the part of a chapter scrolled
// into view) for screen readers, in offsets of that text.
class ViewerBookAccessibleText : public engine::ShownText {
public:
    explicit ViewerBookAccessibleText(ViewerBookViewController::State* state)
        : state_(state)
    {
    }
    QString key() const override
    {
        const auto span = shown();
        return span ? QStringLiteral("%1:%2-%3").arg(span->spine).arg(span->from).arg(span->to) : QString();
    }
    QString text() const override { return heard().text; }
    std::optional<std::pair<int, int>> selection() const override
    {
        const auto span = shown();
        if (!span || !state_->selection.holdsTextIn(span->spine))
            return std::nullopt;
        const int from = std::clamp(state_->selection.from(), span->from, span->to);
        const int to = std::clamp(state_->selection.to(), span->from, span->to);
        const Heard page = heard(*span);
        const int start = page.offsetOf(from);
        const int end = page.offsetOf(to);
        if (start == end)
            return std::nullopt;
        return std::make_pair(start, end);
    }
    void setSelection(int start, int end) override
    {
        const auto span = shown();
        if (!span)
            return;
        const Heard page = heard(*span);
        state_->selection.select(span->spine, std::clamp(page.positionOf(start), span->from, span->to),
            std::clamp(page.positionOf(end), span->from, span->to));
        state_->update();
        state_->emitSelection(false);
    }
    void clearSelection() override { state_->dismissSelection(true); }
    QRect characterRect(int offset) const override
    {
        const auto span = shown();
        if (!span)
            return {};
        const Heard page = heard(*span);
        if (offset < 0 || offset >= page.text.size())
            return {};
        const int position = page.positionOf(offset);
        return state_->screenRect(position, position + 1);
    }
    int offsetAt(const QPoint& point) const override
    {
        const auto span = shown();
        const auto hit = state_->hitAt(point);
        if (!span || !hit.valid || hit.position < span->from || hit.position > span->to)
            return -1;
        return heard(*span).offsetOf(hit.position);
    }

private:
    struct Span {
        int spine = 0;
        int from = 0; // document positions
        int to = 0;
    };
    // The shown text as a reader hears it: without the marks the layout
    // keeps around frames and objects, and without the hyphenator's soft
    // hyphens; text the book's style writes (::before, ::after) reads as
    // it shows. Each character remembers its document position.
    struct Heard {
        QString text;
        std::vector<int> positions; // by offset in text, and the span's end last
        int positionOf(int offset) const
        {
            return positions[static_cast<std::size_t>(std::clamp(offset, 0, static_cast<int>(text.size())))];
        }
        // The offset of the first character at or after a document position.
        int offsetOf(int position) const
        {
            const auto it = std::lower_bound(positions.begin(), positions.end() - 1, position);
            return static_cast<int>(it - positions.begin());
        }
    };
    static bool unheard(QChar c)
    {
        const char16_t u = c.unicode();
        return u == 0xFDD0 || u == 0xFDD1 || u == 0xFFFC || u == 0x00AD || u == 0xFEFF;
    }
    Heard heard() const
    {
        const auto span = shown();
        return span ? heard(*span) : Heard { {}, { 0 } };
    }
    Heard heard(const Span& span) const
    {
        // One character per document position; the paragraph and line
        // separators read as line breaks.
        const QTextDocument* document = state_->chapter(span.spine).document();
        QString raw;
        raw.reserve(span.to - span.from);
        for (int p = span.from; p < span.to; ++p)
            raw += document->characterAt(p);
        Heard out;
        out.text.reserve(raw.size());
        out.positions.reserve(static_cast<std::size_t>(raw.size()) + 1);
        // A frame's or a table cell's edge parts what stands on either side
        // as a paragraph's end does: once, as one line break.
        bool broken = true;
        for (int i = 0; i < raw.size(); ++i) {
            const QChar c = raw.at(i);
            const bool edge = c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
            const bool end = c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
            if ((edge && broken) || (!edge && unheard(c)))
                continue;
            if (end && broken && i > 0
                && (raw.at(i - 1).unicode() == 0xFDD0 || raw.at(i - 1).unicode() == 0xFDD1))
                continue;
            out.text += edge || end ? QChar(u'\n') : c;
            out.positions.push_back(span.from + i);
            broken = edge || end;
        }
        out.positions.push_back(span.to);
        return out;
    }

    // Reflowable books only: a fixed-layout page is a picture.
    std::optional<Span> shown() const
    {
        if (!state_->laidOut || state_->fixedLayout() || !state_->isLaidOut(state_->spine))
            return std::nullopt;
        engine::ChapterDocument& doc = state_->chapter(state_->spine);
        const int end = doc.document()->characterCount() - 1;
        // The shown range's edges are placed as a highlight's: the style's
        // text where the next page's first paragraph begins is that page's.
        const int from = std::clamp(doc.positionOfRangeStart(state_->current().offset()), 0, end);
        int to = end;
        if (state_->continuous) {
            const double bottom = state_->scrollY + state_->viewSize().height() / state_->factor();
            to = doc.document()->documentLayout()->hitTest(QPointF(1e9, bottom), Qt::FuzzyHit);
        } else if (const KRBookLocation last = state_->shownEnd();
                   last.spineIndex() == state_->spine && last.offset() <= doc.textLength()) {
            to = doc.positionOfRangeEnd(last.offset());
        }
        to = std::clamp(to < 0 ? end : to, from, end);
        return Span { state_->spine, from, to };
    }

    ViewerBookViewController::State* state_;
};

} // namespace

std::unique_ptr<engine::ShownText> makeViewerBookAccessibleText(ViewerBookViewController::State* state)
{
    return std::make_unique<ViewerBookAccessibleText>(state);
}
