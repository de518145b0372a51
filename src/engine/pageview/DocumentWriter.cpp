/*
 * Writes a styled XHTML tree into a QTextDocument, in a single walk and through one text cursor.
 * Entering an element pushes a Frame holding its computed style, and leaving it pops that frame
 * and closes whatever block, box or table it had opened. Blocks are started late: a boundary only
 * raises flags and collects margins, and the next real content turns them into a block, so empty
 * elements leave nothing behind. Tables are measured into a grid before they are written, because
 * the document needs their row and column counts at once. Images drawn here, alternative texts and
 * flags about the content go into the ConvertedDocument beside the text.
 */
#include "engine/pageview/DocumentWriter.h"

#include "engine/pageview/BookResources.h"
#include "engine/pageview/Hyphenator.h"
#include "engine/pageview/XhtmlConverter.h"
#include "engine/pageview/css/Cascade.h"
#include "platform/FontMatcher.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace engine {

using css::ComputedStyle;
using css::Display;

namespace {

// enterElement asks this only for elements of the HTML namespace, so a style or title element
// inside an SVG drawing is not dropped here but goes through SvgWriter. The set is built once, on
// the first call; C++ makes that start-up thread-safe, which matters because chapters are
// converted on several workers at once.
const QSet<QString>& droppedElements()
{
    // Never shown, whatever a sheet says: scripts, embedded objects, forms.
    static const QSet<QString> names = { QStringLiteral("script"), QStringLiteral("template"),
        QStringLiteral("object"), QStringLiteral("embed"), QStringLiteral("iframe"), QStringLiteral("video"),
        QStringLiteral("audio"), QStringLiteral("canvas"), QStringLiteral("applet"), QStringLiteral("frame"),
        QStringLiteral("frameset"), QStringLiteral("title"), QStringLiteral("meta"), QStringLiteral("base"),
        QStringLiteral("input"), QStringLiteral("select"), QStringLiteral("button"), QStringLiteral("style"),
        QStringLiteral("link"), QStringLiteral("head"), QStringLiteral("textarea"),
        QStringLiteral("noscript") };
    return names;
}

// Matches parts of names, so "Courier New", "Consolas" and "DejaVu Sans Mono" all count.
// resolveFamilies uses the answer to keep code in a fixed-pitch face even when one font is set for
// the whole text.
bool monospaced(const QString& family)
{
    const QString f = family.toLower();
    return f == QLatin1String("monospace") || f.contains(QLatin1String("mono"))
        || f.contains(QLatin1String("courier")) || f.contains(QLatin1String("consol"));
}

// Writes an SVG subtree back as a document QSvgRenderer reads.
class SvgWriter : public HtmlVisitor {
public:
    // The ampersand has to be replaced first: done later, it would escape the entities just
    // written, and "<" would end as "&amp;lt;". The double quote is included because attribute
    // values are written between double quotes.
    static QString escape(const QString& text)
    {
        QString out = text;
        out.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
            .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
            .replace(QLatin1Char('>'), QStringLiteral("&gt;"))
            .replace(QLatin1Char('"'), QStringLiteral("&quot;"));
        return out;
    }
    bool enterElement(const HtmlNode& element) override
    {
        if (element.is(u"script") || element.name.startsWith(QLatin1String("on")))
            return false;
        // Counts the pictures and keeps the link of the last one, from xlink:href or else from
        // plain href. insertSvg reads both after the walk: with a count of exactly one, that link
        // stands for the whole drawing.
        if (element.is(u"image")) {
            ++images;
            imageHref = element.attribute(u"xlink:href");
            if (imageHref.isEmpty())
                imageHref = element.attribute(u"href");
        }
        out += QLatin1Char('<') + element.name;
        // Only the outermost element declares the two namespaces. The subtree was cut out of a
        // larger document whose declarations may sit further up, and without them the XML parser
        // could not resolve the xlink prefix.
        if (first) {
            out += QStringLiteral(
                " xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"");
            first = false;
        }
        for (const auto& a : element.attributes) {
            // The source's own xmlns attributes are left out because the root has just been given
            // them, and an attribute that appears twice makes XML ill-formed. Names ending in href
            // go too, so the written drawing holds no links.
            if (a.name.startsWith(QLatin1String("on")) || a.name == QLatin1String("xmlns")
                || a.name.startsWith(QLatin1String("xmlns:")) || a.name.endsWith(QLatin1String("href")))
                continue;
            out += QStringLiteral(" %1=\"%2\"").arg(a.name, escape(a.value));
        }
        out += QLatin1Char('>');
        return true;
    }
    void leaveElement(const HtmlNode& element) override
    {
        // No start tag was written for a script, so an end tag here would leave the XML unbalanced
        // and the renderer would refuse the whole drawing.
        if (element.is(u"script"))
            return;
        out += QStringLiteral("</") + element.name + QLatin1Char('>');
    }
    void text(const HtmlNode& node) override { out += escape(node.text); }

    QString out;
    QString imageHref;
    int images = 0;
    bool first = true;
};

// Collects the text of a MathML subtree, annotations left out.
class MathText : public HtmlVisitor {
public:
    bool enterElement(const HtmlNode& element) override
    {
        return !element.is(u"annotation") && !element.is(u"annotation-xml");
    }
    void leaveElement(const HtmlNode&) override { }
    // Each text node is trimmed and the pieces are joined with nothing between them, so the
    // indentation of the markup does not show: an "x", an "=" and a "2" on lines of their own
    // become "x=2".
    void text(const HtmlNode& node) override { out += node.text.simplified(); }
    QString out;
};

// AlignAbsolute keeps left and right where the book put them; without it Qt swaps the two in a
// right-to-left paragraph. Start has no fixed side and becomes AlignLeading, which follows the
// paragraph's direction.
Qt::Alignment alignmentOf(const ComputedStyle& s)
{
    switch (s.textAlign) {
    case css::TextAlign::Left:
        return Qt::AlignLeft | Qt::AlignAbsolute;
    case css::TextAlign::Right:
        return Qt::AlignRight | Qt::AlignAbsolute;
    case css::TextAlign::Center:
        return Qt::AlignHCenter;
    case css::TextAlign::Justify:
        return Qt::AlignJustify;
    case css::TextAlign::Start:
        break;
    }
    return Qt::AlignLeading;
}

// None has no Qt counterpart and falls through to the undefined style. ensureBlock creates no list
// for an item with that style, so the last return is only a fallback.
QTextListFormat::Style listStyleOf(css::ListStyle style)
{
    switch (style) {
    case css::ListStyle::Disc:
        return QTextListFormat::ListDisc;
    case css::ListStyle::Circle:
        return QTextListFormat::ListCircle;
    case css::ListStyle::Square:
        return QTextListFormat::ListSquare;
    case css::ListStyle::Decimal:
        return QTextListFormat::ListDecimal;
    case css::ListStyle::LowerAlpha:
        return QTextListFormat::ListLowerAlpha;
    case css::ListStyle::UpperAlpha:
        return QTextListFormat::ListUpperAlpha;
    case css::ListStyle::LowerRoman:
        return QTextListFormat::ListLowerRoman;
    case css::ListStyle::UpperRoman:
        return QTextListFormat::ListUpperRoman;
    case css::ListStyle::None:
        break;
    }
    return QTextListFormat::ListStyleUndefined;
}

QTextFrameFormat::BorderStyle borderStyleOf(css::BorderStyle style)
{
    switch (style) {
    case css::BorderStyle::Solid:
        return QTextFrameFormat::BorderStyle_Solid;
    case css::BorderStyle::Dashed:
        return QTextFrameFormat::BorderStyle_Dashed;
    case css::BorderStyle::Dotted:
        return QTextFrameFormat::BorderStyle_Dotted;
    case css::BorderStyle::Double:
        return QTextFrameFormat::BorderStyle_Double;
    case css::BorderStyle::Groove:
        return QTextFrameFormat::BorderStyle_Groove;
    case css::BorderStyle::Ridge:
        return QTextFrameFormat::BorderStyle_Ridge;
    case css::BorderStyle::Inset:
        return QTextFrameFormat::BorderStyle_Inset;
    case css::BorderStyle::Outset:
        return QTextFrameFormat::BorderStyle_Outset;
    case css::BorderStyle::None:
        break;
    }
    return QTextFrameFormat::BorderStyle_None;
}

// A table's cells by place, read from its rows before it is written.
struct TableGrid {
    int rows = 0;
    int columns = 0;
    // Counts only thead rows that stand at the very top, since Qt takes a number of leading rows
    // as the header and cannot mark rows further down.
    int headerRows = 0;
    struct Cell {
        int row;
        int column;
        int rowSpan;
        int columnSpan;
    };
    // The map is ordered by node index, so begin() is the cell with the lowest index;
    // cellsHaveBorders and cellsBorderedBySide take that one as their sample. A cell missing from
    // the map has no place in the table, and enterCell skips it.
    std::map<int, Cell> cells; // by node index
    static constexpr int kMaxRows = 5000;
    static constexpr int kMaxColumns = 200;
    static constexpr int kMaxCells = 50000; // past it the rest of a table's rows are left out
};

// Places cells as a browser does, with a map of the slots already taken. A cell goes into the
// first free slot of its row and marks everything it spans, in later rows too. With a rowspan of 2
// on the first cell of row 0, slot 0 of row 1 is taken, so the first cell written in row 1 lands
// in column 1.
TableGrid gridOf(const HtmlTree& tree, const HtmlNode& table)
{
    TableGrid grid;
    std::vector<std::vector<bool>> taken; // [row][column]
    auto isTable = [](const HtmlNode& n) { return n.isElement() && n.is(u"table"); };
    auto addRow = [&](const HtmlNode& row, bool header) {
        // Uses the widest row seen so far, counted as at least one column. A table 200 columns
        // wide therefore stops after 250 rows: 250 times 200 is exactly the limit of 50000, and
        // the next row would pass it.
        if (grid.rows >= TableGrid::kMaxRows
            || (grid.rows + 1) * std::max(1, grid.columns) > TableGrid::kMaxCells)
            return;
        const int r = grid.rows++;
        // True only while all rows before this one were header rows as well, so a thead that
        // follows body rows adds nothing to the count.
        if (header && r == grid.headerRows)
            ++grid.headerRows;
        if (static_cast<int>(taken.size()) <= r)
            taken.resize(static_cast<std::size_t>(r) + 1);
        int column = 0;
        for (int c = row.firstChild; c >= 0; c = tree.node(c).nextSibling) {
            const HtmlNode& cell = tree.node(c);
            if (!cell.is(u"td") && !cell.is(u"th"))
                continue;
            // Looked up again for each cell, because the resize for a rowspan further down can
            // move the rows in memory and leave an older reference dangling.
            auto& line = taken[static_cast<std::size_t>(r)];
            while (column < static_cast<int>(line.size()) && line[static_cast<std::size_t>(column)])
                ++column;
            if (column >= TableGrid::kMaxColumns)
                break;
            // toInt gives 0 for a missing or unreadable attribute, and the clamp makes that 1. The
            // column span is also cut to the columns still allowed; column is below the maximum at
            // this point, so the upper bound of that clamp is at least 1.
            const int rowSpan = std::clamp(cell.attribute(u"rowspan").toInt(), 1, 100);
            const int colSpan
                = std::clamp(cell.attribute(u"colspan").toInt(), 1, TableGrid::kMaxColumns - column);
            // Marks slots in rows that may not exist yet. If the table ends before the span does,
            // the loop at the end of the function shortens it: a rowspan of 5 starting in row 2 of
            // a table of 4 rows becomes 2.
            for (int dr = 0; dr < rowSpan; ++dr) {
                if (static_cast<int>(taken.size()) <= r + dr)
                    taken.resize(static_cast<std::size_t>(r + dr) + 1);
                auto& l = taken[static_cast<std::size_t>(r + dr)];
                if (static_cast<int>(l.size()) < column + colSpan)
                    l.resize(static_cast<std::size_t>(column + colSpan), false);
                for (int dc = 0; dc < colSpan; ++dc)
                    l[static_cast<std::size_t>(column + dc)] = true;
            }
            // Counts the slots of the full rows above plus this row up to the end of the span.
            // Past the limit the rest of the row gets no place.
            if (r * std::max(grid.columns, column + colSpan) + column + colSpan > TableGrid::kMaxCells)
                break;
            grid.cells[c] = { r, column, rowSpan, colSpan };
            column += colSpan;
            grid.columns = std::max(grid.columns, column);
        }
    };
    for (int c = table.firstChild; c >= 0; c = tree.node(c).nextSibling) {
        const HtmlNode& child = tree.node(c);
        if (child.is(u"tr")) {
            addRow(child, false);
        } else if (child.is(u"thead") || child.is(u"tbody") || child.is(u"tfoot")) {
            for (int r = child.firstChild; r >= 0; r = tree.node(r).nextSibling)
                if (tree.node(r).is(u"tr"))
                    addRow(tree.node(r), child.is(u"thead"));
        } else if (isTable(child)) {
            continue;
        }
    }
    // Spans that reach past the last row end there.
    for (auto& [node, cell] : grid.cells)
        cell.rowSpan = std::min(cell.rowSpan, grid.rows - cell.row);
    return grid;
}

// The writing state lives in a few flags. fresh_ says the cursor stands in an unused empty block,
// and needBlock_ says a boundary was crossed since the last content; either one makes ensureBlock
// set up a block before anything is written. pendingTop_, pendingBottom_ and pendingBreak_ hold
// spacing and page breaks until there is a block, frame or table to carry them. Code that moves
// the cursor elsewhere has to set these fields to match the new place.
class Writer : public HtmlVisitor {
public:
    // Bordered blocks nest as frames this deep; deeper ones are plain blocks.
    static constexpr long kMaxBoxDepth = 16;

    // Keeps references to the content, the result and the document, so all three have to outlive
    // the writer. The page width is raised to at least 1, which keeps the outermost containing
    // width positive for percentages.
    Writer(const StyledContent& content, ConvertedDocument& out, QTextDocument& document, double pageWidth)
        : content_(content)
        , out_(out)
        , document_(document)
        , pageWidth_(std::max(1.0, pageWidth))
        , cascade_(content.tree, content.sheet, content.language)
        , cursor_(&document)
    {
    }

    // Runs once per Writer: the flags and pending margins start from their member initialisers and
    // are not reset here. The edit block groups all insertions into one change, so the document is
    // not laid out again after each of them.
    void write()
    {
        document_.clear();
        cursor_ = QTextCursor(&document_);
        cursor_.beginEditBlock();
        // A tree without a body element counts as body from the start; otherwise nothing is
        // written until the body is entered. Without this a bare fragment would come out empty.
        const bool hasBody = content_.tree.find(u"body") != nullptr;
        inBody_ = !hasBody;
        content_.tree.walk(*this);
        // The margin below the last block is still waiting at this point, as no later block came
        // to put it in place, so it is applied by hand before the edit ends.
        finishBlock();
        applyPendingBottom();
        cursor_.endEditBlock();
    }

    // Returns whether the walk goes into the children. Whatever is returned, one frame has been
    // pushed by then, and leaveElement pops one; a new early return without a push would shift the
    // stack for the rest of the chapter. The order of the tests matters too: namespaces and tables
    // are settled before floats and general blocks.
    bool enterElement(const HtmlNode& element) override
    {
        const int node = content_.tree.indexOf(element);
        // Points into frames_, so it may be used only before this element's own frame is pushed,
        // as a push can move the whole vector.
        const ComputedStyle* parent = frames_.empty() ? nullptr : &frames_.back().style;
        // Percentages are of the width of the block the element sits in.
        const double containing = frames_.empty() ? pageWidth_ : frames_.back().contentWidth;
        Frame frame;
        frame.node = node;
        frame.contentWidth = containing;
        const bool html = element.ns == HtmlNamespace::Html;
        // The html element lies outside the body but still gets a styled frame, because the body
        // takes its inherited values from it. It writes nothing itself.
        if (html && element.name == QLatin1String("html")) {
            frame.style = cascade_.styleOf(node, parent, containing);
            frame.style.display = Display::Block;
            frames_.push_back(std::move(frame));
            return true;
        }
        if ((html && droppedElements().contains(element.name)) || (!inBody_ && !element.is(u"body"))) {
            frame.skipped = true;
            frames_.push_back(std::move(frame));
            return false;
        }
        frame.style = cascade_.styleOf(node, parent, containing);
        if (frame.style.percentOfWidth)
            out_.dependsOnWidth = true;
        // What is left for the children, and what their percentages refer to. A block in a width
        // of 400 with margins of 20, padding of 10 and borders of 1 on both sides leaves 338.
        // Inline elements pass on the width they were given.
        if (frame.style.isBlockLevel() || frame.style.display == Display::TableCell) {
            const ComputedStyle& b = frame.style;
            frame.contentWidth = std::max(0.0,
                containing - b.margin[css::Left] - b.margin[css::Right] - b.padding[css::Left]
                    - b.padding[css::Right] - b.borderWidth[css::Left] - b.borderWidth[css::Right]);
        }
        // Comes before the test for Display::None, so the body is written as a block whatever
        // display its style asks for.
        if (element.is(u"body")) {
            inBody_ = true;
            frame.style.display = Display::Block;
        }
        if (frame.style.display == Display::None) {
            frame.skipped = true;
            frames_.push_back(std::move(frame));
            return false;
        }
        // Hidden text is written in a fully transparent colour instead of being left out, so it
        // keeps its room on the page.
        if (parent && parent->hidden != frame.style.hidden && frame.style.hidden)
            frame.style.color = QColor(0, 0, 0, 0);
        // The link is handed down from frame to frame, so an emphasis inside a link still leads to
        // the link's target. An a or area element with an href of its own replaces it.
        frame.href = frames_.empty() ? QString() : frames_.back().href;
        if (element.hasAttribute(u"href") && (element.is(u"a") || element.is(u"area")))
            frame.href = linkTarget(element.attribute(u"href"));

        // The formula is written as one run of plain text in the style of its outer element. The
        // frame is pushed first because the formatting code looks at the stack, and it is marked
        // as skipped afterwards so that leaveElement only pops it.
        if (element.ns == HtmlNamespace::MathMl || element.name == QLatin1String("math")) {
            MathText math;
            content_.tree.walk(element, math);
            frames_.push_back(std::move(frame));
            insertText(math.out, frames_.back());
            frames_.back().skipped = true;
            return false;
        }
        if (element.ns == HtmlNamespace::Svg || element.name == QLatin1String("svg")) {
            frames_.push_back(std::move(frame));
            frames_.back().skipped = true;
            insertSvg(element);
            return false;
        }
        // Elements of other namespaces do nothing themselves, but their children are still
        // visited, so text inside them is kept and flows with the line.
        if (element.ns == HtmlNamespace::Other) {
            frame.style.display = Display::Inline;
            frames_.push_back(std::move(frame));
            return true;
        }

        const Display display = frame.style.display;
        // Only a real table element becomes a document table. Another element with display: table
        // is handled further down as an ordinary block.
        if (display == Display::Table && element.is(u"table")) {
            TableGrid grid = gridOf(content_.tree, element);
            std::vector<QTextLength> columns = columnWidths(frame.style, grid);
            frame.kind = Frame::Kind::Table;
            const bool boxed
                = frame.style.hasBorder() && !uniformBorder(frame.style) && boxDepth() < kMaxBoxDepth;
            if (boxed) {
                // A table bordered differently on its sides sits in a box of
                // one cell that draws them, as wide as the table asks.
                finishBlock();
                pendingTop_ = std::max(pendingTop_, frame.style.margin[css::Top]);
                if (frame.style.breakBefore)
                    pendingBreak_ = true;
                frames_.push_back(std::move(frame));
                Frame& table = frames_.back();
                openSidedBox(table);
                auto* box = static_cast<QTextTable*>(table.box);
                // openSidedBox makes the box as wide as the page column. Here it gets the table's
                // own width instead, or none, in which case the box shrinks to fit the table. The
                // cast holds because openSidedBox stores a QTextTable as the frame's box.
                QTextTableFormat format = box->format();
                if (table.style.widthPercent > 0)
                    format.setWidth(QTextLength(QTextLength::PercentageLength, table.style.widthPercent));
                else if (table.style.width > 0)
                    format.setWidth(QTextLength(QTextLength::FixedLength, table.style.width));
                else
                    format.clearProperty(QTextFormat::FrameWidth);
                box->setFormat(format);
            } else {
                // The layout draws the table's border, so only its margin and
                // padding go before it (the padding outside the border: the
                // layout does not keep a table's padding evenly).
                finishBlock();
                pendingTop_ = std::max(pendingTop_, frame.style.margin[css::Top])
                    + tablePadding(frame.style, css::Top);
                if (frame.style.breakBefore)
                    pendingBreak_ = true;
                frames_.push_back(std::move(frame));
            }
            // The table itself is not created yet; ensureTable does that at the first cell, so a
            // table without cells leaves nothing in the document. The frame is stored as an index
            // because pointers into frames_ do not survive later pushes.
            tables_.push_back(
                TableContext { frames_.size() - 1, std::move(grid), std::move(columns), nullptr, boxed });
            return true;
        }
        if (!tables_.empty() && frames_.size() - 1 >= tables_.back().frame
            && (element.is(u"td") || element.is(u"th"))) {
            frame.kind = Frame::Kind::Cell;
            frame.contentWidth = cellShare(tables_.back(), node, frame.contentWidth);
            frames_.push_back(std::move(frame));
            enterCell(node);
            return entered();
        }
        // Row frames exist for style inheritance only, so that the cells inherit from their row.
        // They write nothing, on entering or on leaving.
        if (!tables_.empty()
            && (element.is(u"tr") || element.is(u"thead") || element.is(u"tbody") || element.is(u"tfoot"))) {
            frame.kind = Frame::Kind::Row;
            frames_.push_back(std::move(frame));
            return true;
        }
        if (!tables_.empty() && element.is(u"caption")) {
            // A caption shows above its table when it comes first, as it should.
            frame.kind = Frame::Kind::Block;
            openBlockBoundary(frame.style);
            frames_.push_back(std::move(frame));
            return entered();
        }
        if (element.is(u"img") && html) {
            const bool floated = frame.style.floating != css::Float::None && canFloat();
            frames_.push_back(std::move(frame));
            if (floated) {
                Frame& image = frames_.back();
                // An image has no children to wait for, so the float is opened, filled and closed
                // in one go. Clearing the box and the kind afterwards stops leaveElement from
                // closing the same box a second time.
                image.kind = Frame::Kind::Box;
                openFloat(image, -1);
                insertImage(element, image);
                closeBox(image);
                image.box = nullptr;
                image.kind = Frame::Kind::Inline;
            } else {
                insertImage(element, frames_.back());
            }
            return false;
        }
        if (frame.style.floating != css::Float::None && canFloat()) {
            // A small floated element (a number in the margin, an item of a
            // bar) sits at its side with the text beside it; a larger one,
            // or one that comes inside a line, stays where it is.
            const QString text = content_.tree.textContent(element).simplified();
            // An element that fails one of these tests falls through and is written in its normal
            // place as if it did not float.
            if (!text.isEmpty() && text.size() <= kMaxFloatedText && onlyPhrasing(element)) {
                frame.kind = Frame::Kind::Box;
                frames_.push_back(std::move(frame));
                Frame& floated = frames_.back();
                // The frame needs a width before its text is laid out, so the text is measured in
                // its own font, rounded up and given 2 more: 43.2 becomes 46. Without the spare
                // room a rounding difference could push the last word onto a second line.
                const QFontMetricsF metrics(charFormatOf(floated).font());
                openFloat(floated, std::ceil(metrics.horizontalAdvance(text)) + 2);
                return entered();
            }
        }
        if (element.is(u"br") && html) {
            frames_.push_back(std::move(frame));
            insertLineBreak(frames_.back());
            return false;
        }
        if (element.is(u"wbr") && html) {
            frames_.push_back(std::move(frame));
            return false;
        }
        // The boundary is opened before the frame is pushed, so that it sees the parent as the
        // innermost frame. The frame stays an inline one, and leaveElement has nothing to close
        // for it.
        if (element.is(u"hr") && html) {
            openBlockBoundary(frame.style);
            frames_.push_back(std::move(frame));
            insertRule();
            return false;
        }
        if (frame.style.isBlockLevel() || display == Display::TableRow || display == Display::TableCell
            || display == Display::TableRowGroup || display == Display::Table) {
            frame.kind = Frame::Kind::Block;
            if (display == Display::ListItem) {
                frame.listItem = true;
                frame.listPending = true;
            }
            const bool background = frame.style.background.isValid() && frame.style.background.alpha() > 0;
            // List items stay plain blocks even with a border or background: ensureBlock stops at
            // a box when it looks for the item a block belongs to, so a boxed item would lose its
            // marker. Past the nesting limit a bordered element is a plain block as well.
            if ((frame.style.hasBorder() || background) && display != Display::ListItem
                && boxDepth() < kMaxBoxDepth) {
                // A bordered block, or one with a background, is a frame of
                // its own: the layout draws its border, padding and background
                // around what it holds, its child blocks' margins included.
                finishBlock();
                pendingTop_ = std::max(pendingTop_, frame.style.margin[css::Top]);
                if (frame.style.breakBefore)
                    pendingBreak_ = true;
                frame.kind = Frame::Kind::Box;
                // With neither padding nor a border on that side, nothing separates the box's edge
                // from its first or last child, and CSS lets the child's margin stand outside the
                // box. openBlockBoundary and closeBox act on these flags.
                frame.collapseTop
                    = frame.style.padding[css::Top] <= 0 && frame.style.borderWidth[css::Top] <= 0;
                frame.collapseBottom
                    = frame.style.padding[css::Bottom] <= 0 && frame.style.borderWidth[css::Bottom] <= 0;
                frames_.push_back(std::move(frame));
                openBox(frames_.back());
                return entered();
            }
            openBlockBoundary(frame.style);
            frames_.push_back(std::move(frame));
            return entered();
        }
        frames_.push_back(std::move(frame));
        return entered();
    }

    void leaveElement(const HtmlNode&) override
    {
        if (frames_.empty())
            return;
        // Runs while the element's frame is still on the stack, as insertGenerated takes the
        // innermost frame as the owner. The order mirrors entered(): there the left spacing comes
        // before the ::before text, here the right spacing follows the ::after text.
        if (frames_.back().generates && !frames_.back().skipped) {
            insertGenerated(css::PseudoElement::After);
            if (frames_.back().kind == Frame::Kind::Inline)
                insertInlineSpace(frames_.back(), css::Right);
        }
        // Moved out before the pop, because the cases below still need the element's style and box
        // when its place on the stack is gone.
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        if (frame.skipped)
            return;
        switch (frame.kind) {
        case Frame::Kind::Table:
            // The inner table is left first, which puts the cursor behind it but still inside the
            // box; closeBox then takes the cursor out of the box. The other way round the cursor
            // would end inside the box again.
            leaveTable();
            if (frame.box) {
                closeBox(frame);
            } else {
                // The table's own bottom margin holds what lies below it.
                finishBlock();
                if (frame.style.breakAfter)
                    pendingBreak_ = true;
            }
            break;
        case Frame::Kind::Cell:
            current_ = nullptr;
            needBlock_ = false;
            break;
        case Frame::Kind::Block:
            dropTrailingBreak(frame.style);
            closeBlockBoundary(frame.style);
            break;
        case Frame::Kind::Box:
            dropTrailingBreak(frame.style);
            closeBox(frame);
            break;
        case Frame::Kind::Row:
        case Frame::Kind::Inline:
            break;
        }
        // Whatever follows the end of the body is ignored, as text() and enterElement both check
        // this flag.
        if (frame.node >= 0 && content_.tree.node(frame.node).is(u"body"))
            inBody_ = false;
    }

    void text(const HtmlNode& node) override
    {
        if (!inBody_ || frames_.empty())
            return;
        Frame& frame = frames_.back();
        if (frame.skipped)
            return;
        if (!tables_.empty() && !inCell())
            return; // between rows and cells
        insertText(node.text, frame);
    }

private:
    // One open element. The kind decides what leaveElement has to close, and the searches up the
    // stack go by it: Cell, Table and Box end a search for indents and list items, because what
    // they hold is positioned by the document's own frames and cells.
    struct Frame {
        enum class Kind { Inline, Block, Box, Table, Row, Cell };
        int node = -1;
        ComputedStyle style;
        double contentWidth = 0; // the width its block content is laid out in
        Kind kind = Kind::Inline;
        bool skipped = false;
        bool listItem = false;
        bool listPending = false; // the item's first block is still to come
        QString href;
        // Built by charFormatOf at first use and then kept. A change to the font, colour, kind or
        // link of the frame after that no longer reaches its text.
        std::optional<QTextCharFormat> charFormat;
        // Belongs to the document, not to this frame. For a box with different sides it is really
        // a QTextTable of one cell, so code that changes its format has to check the type first.
        QTextFrame* box = nullptr; // a bordered block's frame
        // A box without a border or padding on that side: its first (last)
        // child's margin reaches through it, as a browser collapses them.
        bool collapseTop = false;
        bool collapseBottom = false;
        bool generates = false; // may have ::before and ::after content
        bool generatedText = false; // a ::before or ::after itself
    };
    // One per open table, the innermost last, so a table inside a cell has its own grid and does
    // not disturb the outer one.
    struct TableContext {
        std::size_t frame;
        TableGrid grid;
        // The widths the cells ask for, by column (empty when none does).
        std::vector<QTextLength> columns;
        // Null until the first cell is entered, and for good when the grid is empty; leaveTable
        // then has no cursor to move.
        QTextTable* table;
        bool boxed; // its own borders are drawn by the box around it
    };

    // How many bordered blocks (and tables) the element sits in.
    long boxDepth() const
    {
        // A table counts only when a box with separate sides was put around it. An ordinary table
        // does not use up any of the allowed depth.
        return std::count_if(frames_.begin(), frames_.end(), [](const Frame& f) {
            return f.kind == Frame::Kind::Box || (f.kind == Frame::Kind::Table && f.box);
        });
    }

    // The width each column's cells ask for (width: 30%, width: 120px, or
    // the width attribute), from the first cell of a single column that
    // asks, in the table's first rows; variable for the others.
    std::vector<QTextLength> columnWidths(const ComputedStyle& table, const TableGrid& grid) const
    {
        static constexpr int kRowsRead = 20;
        std::vector<QTextLength> out(static_cast<std::size_t>(grid.columns));
        bool any = false;
        // Keeps the style of each row, as all the cells of a row inherit from it and it would
        // otherwise be worked out once per cell.
        std::map<int, ComputedStyle> rows;
        for (const auto& [node, cell] : grid.cells) {
            auto& width = out[static_cast<std::size_t>(cell.column)];
            // Cells come in document order, so once a column has a width, later cells cannot
            // change it. A cell over several columns says nothing about any single one, and the
            // row limit keeps a long table from having all its cells styled twice.
            if (cell.columnSpan != 1 || cell.row >= kRowsRead || width.type() != QTextLength::VariableLength)
                continue;
            const int row = content_.tree.node(node).parent;
            auto it = rows.find(row);
            if (it == rows.end())
                it = rows.emplace(row, cascade_.styleOf(row, &table)).first;
            const ComputedStyle s = cascade_.styleOf(node, &it->second);
            if (s.widthPercent > 0)
                width = QTextLength(QTextLength::PercentageLength, s.widthPercent);
            else if (s.width > 0)
                width = QTextLength(QTextLength::FixedLength, s.width);
            any = any || width.type() != QTextLength::VariableLength;
        }
        // An empty list means that no column asked for a width: ensureTable then sets no
        // constraints, and cellShare divides the table evenly.
        if (!any)
            out.clear();
        return out;
    }

    // The width a cell's content is laid out in, of its table's width: the
    // columns it spans as they ask, the others sharing what is left evenly.
    static double cellShare(const TableContext& table, int node, double width)
    {
        const auto it = table.grid.cells.find(node);
        if (table.columns.empty() || it == table.grid.cells.end())
            return width / std::max(1, table.grid.columns);
        double asked = 0;
        int variable = 0;
        auto widthOf = [&](const QTextLength& length) {
            return length.type() == QTextLength::PercentageLength ? width * length.rawValue() / 100
                                                                  : length.rawValue();
        };
        for (const QTextLength& length : table.columns) {
            if (length.type() == QTextLength::VariableLength)
                ++variable;
            else
                asked += widthOf(length);
        }
        // In a table 600 wide whose columns ask for 30%, 120, nothing and nothing, 300 is asked
        // for and the two open columns get 150 each. A cell over the second and third column is
        // then 270 wide. When the fixed columns ask for more than there is, the open ones get 0,
        // and the result is cut to the table's width.
        const double rest = std::max(0.0, width - asked) / std::max(1, variable);
        double share = 0;
        for (int c = it->second.column; c < it->second.column + it->second.columnSpan; ++c) {
            const QTextLength& length = table.columns[static_cast<std::size_t>(c)];
            share += length.type() == QTextLength::VariableLength ? rest : widthOf(length);
        }
        return std::min(share, width);
    }

    // The element just entered descends: its ::before content comes first.
    bool entered()
    {
        if (frames_.back().skipped)
            return true;
        // Lets leaveElement write ::after content and closing space only for elements that came
        // through here. Line breaks, rules and images do not, so they get neither.
        frames_.back().generates = true;
        if (frames_.back().kind == Frame::Kind::Inline)
            insertInlineSpace(frames_.back(), css::Left);
        insertGenerated(css::PseudoElement::Before);
        return true;
    }

    // The room an inline element's margin, border and padding take on one
    // side (an inline list item's spacing): a space as wide as that.
    void insertInlineSpace(Frame& frame, int side)
    {
        const auto i = static_cast<std::size_t>(side);
        // Never wider than the block itself, and below half a pixel nothing is written, so most
        // inline elements cost no extra character here.
        const double width = std::min(
            frame.style.margin[i] + frame.style.padding[i] + frame.style.borderWidth[i], frame.contentWidth);
        if (width < 0.5 || !inBody_ || (!tables_.empty() && !inCell()))
            return;
        flushSpace();
        ensureBlock();
        // Works on a copy of the element's format with the link, lines and background taken off.
        // Otherwise the gap would be underlined, coloured or clickable like the text beside it.
        QTextCharFormat space = charFormatOf(frame);
        space.setAnchor(false);
        space.clearProperty(QTextFormat::AnchorHref);
        space.setFontUnderline(false);
        space.setFontStrikeOut(false);
        space.setFontOverline(false);
        space.clearBackground();
        space.clearProperty(kGeneratedTextProperty);
        // Letter spacing is added to the character's own advance, so the difference makes up the
        // wanted width: for a gap of 10 and a space 4 wide it is 6. It can be negative, as with a
        // gap of 1, where it is -3.
        const double advance = QFontMetricsF(space.font()).horizontalAdvance(QLatin1Char(' '));
        space.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        space.setFontLetterSpacing(width - advance);
        cursor_.insertText(QStringLiteral(" "), space);
        pendingSpace_ = false;
        lineStart_ = false;
    }

    // The content a ::before or ::after rule gives the innermost element,
    // written as an inline (or block) child of it.
    void insertGenerated(css::PseudoElement which)
    {
        // Refers into frames_ and may dangle once the generated frame is pushed, so what is needed
        // from it is copied before that.
        const Frame& owner = frames_.back();
        if (owner.node < 0)
            return;
        auto style = cascade_.pseudoStyleOf(owner.node, which, owner.style, owner.contentWidth);
        if (!style)
            return;
        Frame generated;
        generated.generatedText = true;
        out_.hasGeneratedText = true;
        generated.node = owner.node;
        generated.href = owner.href;
        generated.contentWidth = owner.contentWidth;
        const bool block = style->isBlockLevel();
        generated.kind = block ? Frame::Kind::Block : Frame::Kind::Inline;
        // Read before the style is moved into the frame, which leaves the old object without its
        // content.
        const QString text = style->content;
        generated.style = std::move(*style);
        if (generated.style.percentOfWidth)
            out_.dependsOnWidth = true;
        // Opened while the owner is still the innermost frame: if the owner is a box, the
        // generated block counts as its first child and its top margin may reach through it.
        if (block)
            openBlockBoundary(generated.style);
        frames_.push_back(std::move(generated));
        insertText(text, frames_.back());
        // The style is taken out before the frame goes, because the closing boundary still needs
        // its bottom margin, padding and border.
        const ComputedStyle done = std::move(frames_.back().style);
        frames_.pop_back();
        if (block)
            closeBlockBoundary(done);
    }

    bool inCell() const
    {
        // The nearest cell or table going outwards decides. Between the rows of a table nested in
        // a cell the answer is false, although the outer table's cell is open as well.
        for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
            if (it->kind == Frame::Kind::Cell)
                return true;
            if (it->kind == Frame::Kind::Table)
                return false;
        }
        return false;
    }

    // Web and mail links stay as they are. "#n3" becomes the internal address of this document
    // with "#n3" behind it, and "ch2.xhtml#n3" is resolved against this document's path and gets
    // its fragment put back. A target that cannot be resolved gives an empty string, for which
    // charFormatOf makes no link.
    QString linkTarget(const QString& href) const
    {
        const QString v = href.trimmed();
        if (v.startsWith(QLatin1String("http:"), Qt::CaseInsensitive)
            || v.startsWith(QLatin1String("https:"), Qt::CaseInsensitive)
            || v.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
            return v;
        if (v.startsWith(QLatin1Char('#')))
            return BookResources::internalUrl(content_.documentPath) + v;
        const auto path = BookResources::resolve(v, content_.documentPath);
        if (!path)
            return {};
        QString url = BookResources::internalUrl(*path);
        const qsizetype hash = v.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            url += v.mid(hash);
        return url;
    }

    // Translates a computed style into a Qt character format, once per frame. The reference
    // returned points into the frame, so it is good only until frames_ grows or the frame is
    // popped; blockCharFormat takes a copy.
    const QTextCharFormat& charFormatOf(Frame& frame)
    {
        if (frame.charFormat)
            return *frame.charFormat;
        const ComputedStyle& s = frame.style;
        QTextCharFormat f;
        // The joined list of names is the key, so the matching against installed fonts runs once
        // for each different list and not for each element.
        const QString familyKey = s.fontFamilies.join(QLatin1Char(','));
        auto it = families_.constFind(familyKey);
        if (it == families_.constEnd())
            it = families_.insert(
                familyKey, resolveFamilies(s.fontFamilies, content_.embeddedFamilies, content_.font));
        if (!it->isEmpty())
            f.setFontFamilies(*it);
        // Pixel sizes are whole numbers in Qt, so 15.6 becomes 16, and a very small size stays at
        // 1, as Qt does not accept a pixel size of 0.
        f.setProperty(QTextFormat::FontPixelSize, std::max(1, static_cast<int>(std::lround(s.fontSize))));
        f.setFontWeight(s.fontWeight);
        f.setFontItalic(s.italic);
        if (s.smallCaps)
            f.setFontCapitalization(QFont::SmallCaps);
        // Small capitals and text transforms share one Qt property, and the later call wins: an
        // element that asks for both gets the transform. The text itself is not changed, only how
        // it is drawn.
        switch (s.textTransform) {
        case css::TextTransform::Uppercase:
            f.setFontCapitalization(QFont::AllUppercase);
            break;
        case css::TextTransform::Lowercase:
            f.setFontCapitalization(QFont::AllLowercase);
            break;
        case css::TextTransform::Capitalize:
            f.setFontCapitalization(QFont::Capitalize);
            break;
        case css::TextTransform::None:
            break;
        }
        if (s.color.isValid())
            f.setForeground(s.color);
        // Only for inline elements. The background of a block is painted by its block, cell or
        // frame format, and setting it here too would paint it a second time behind the letters.
        if (frame.kind == Frame::Kind::Inline && s.background.isValid() && s.background.alpha() > 0)
            f.setBackground(s.background);
        f.setFontUnderline(s.underline);
        f.setFontStrikeOut(s.lineThrough);
        f.setFontOverline(s.overline);
        if (s.verticalAlign == css::VerticalAlign::Super)
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (s.verticalAlign == css::VerticalAlign::Sub)
            f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        else if (!frames_.empty()) {
            // An inline element inside a superscript stays raised.
            for (auto a = frames_.rbegin(); a != frames_.rend(); ++a) {
                // Passes over the frame itself and over frames that are not inline, then lets the
                // nearest enclosing inline element decide. A link directly inside a superscript
                // has no shift of its own and takes the raised position from there.
                if (&*a == &frame || a->kind != Frame::Kind::Inline)
                    continue;
                if (a->style.verticalAlign != css::VerticalAlign::Baseline) {
                    f.setVerticalAlignment(a->style.verticalAlign == css::VerticalAlign::Super
                            ? QTextCharFormat::AlignSuperScript
                            : QTextCharFormat::AlignSubScript);
                }
                break;
            }
        }
        if (!frame.href.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(frame.href);
        }
        if (frame.generatedText)
            f.setProperty(kGeneratedTextProperty, true);
        if (s.whiteSpace == css::WhiteSpace::Pre || s.whiteSpace == css::WhiteSpace::NoWrap)
            f.setProperty(QTextFormat::FontFixedPitch, f.fontFixedPitch());
        frame.charFormat = f;
        return *frame.charFormat;
    }

    // The character format of a new block (what its list marker and an
    // empty line of it are drawn with): its block element's own.
    QTextCharFormat blockCharFormat()
    {
        for (auto it = frames_.rbegin(); it != frames_.rend(); ++it)
            if (it->kind != Frame::Kind::Inline && !it->skipped && it->node >= 0) {
                // A copy, so that taking off the link and background does not reach the format
                // cached in the frame, which the text itself still uses.
                QTextCharFormat f = charFormatOf(*it);
                f.setAnchor(false);
                f.clearProperty(QTextFormat::AnchorHref);
                f.clearBackground();
                f.clearProperty(kGeneratedTextProperty);
                return f;
            }
        return {};
    }

    // The innermost block-level frame (the one whose format a new block takes).
    const Frame* blockFrame() const
    {
        for (auto it = frames_.rbegin(); it != frames_.rend(); ++it)
            if (it->kind == Frame::Kind::Block || it->kind == Frame::Kind::Cell
                || it->kind == Frame::Kind::Table || it->kind == Frame::Kind::Box)
                return &*it;
        return nullptr;
    }

    QTextBlockFormat blockFormatFor()
    {
        QTextBlockFormat f;
        const Frame* block = blockFrame();
        double left = 0;
        double right = 0;
        QColor background;
        int listLevel = 0;
        // Adds up the side spacing of the nested blocks, as a Qt block knows only its own margin:
        // a paragraph with a margin of 10 and padding of 5 in a quotation with a margin of 40 gets
        // 55. The sum stops at a cell, table or box, whose contents are already placed inside it.
        for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
            if (it->kind == Frame::Kind::Cell || it->kind == Frame::Kind::Table
                || it->kind == Frame::Kind::Box)
                break;
            if (it->kind != Frame::Kind::Block)
                continue;
            const ComputedStyle& s = it->style;
            left += s.margin[css::Left] + s.padding[css::Left] + s.borderWidth[css::Left];
            right += s.margin[css::Right] + s.padding[css::Right] + s.borderWidth[css::Right];
            // The walk goes outwards, so the innermost background that can be seen wins and those
            // of the blocks around it do not replace it.
            if (!background.isValid() && s.background.isValid() && s.background.alpha() > 0)
                background = s.background;
            if (it->listItem)
                ++listLevel;
        }
        if (block) {
            const ComputedStyle& s = block->style;
            f.setAlignment(alignmentOf(s));
            f.setTextIndent(s.textIndent);
            // The book's line height is the pitch of the block's lines;
            // taller content (an image, larger text) makes its line taller
            // (growLineFor).
            if (const double pitch = s.linePitch(); pitch > 0)
                f.setLineHeight(std::min(pitch, 2000.0), QTextBlockFormat::FixedHeight);
            if (s.direction == css::Direction::RightToLeft)
                f.setLayoutDirection(Qt::RightToLeft);
            else if (s.direction == css::Direction::LeftToRight)
                f.setLayoutDirection(Qt::LeftToRight);
            if (s.whiteSpace == css::WhiteSpace::Pre || s.whiteSpace == css::WhiteSpace::NoWrap)
                f.setNonBreakableLines(true);
            const HtmlNode& element = content_.tree.node(block->node);
            // Takes the level from the digit, so "h3" gives 3. Other two-letter names starting
            // with h, such as "hr", fail the test on the second character.
            if (element.name.size() == 2 && element.name[0] == QLatin1Char('h')
                && element.name[1] >= QLatin1Char('1') && element.name[1] <= QLatin1Char('6'))
                f.setHeadingLevel(element.name[1].unicode() - '0');
        }
        f.setLeftMargin(std::max(0.0, left));
        f.setRightMargin(std::max(0.0, right));
        if (background.isValid())
            f.setBackground(background);
        // Only read here. ensureBlock sets the pending margin back to zero once the block exists,
        // so calling this function alone spends nothing.
        f.setTopMargin(std::max(0.0, pendingTop_));
        if (pendingBreak_)
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        (void)listLevel;
        return f;
    }

    // An item inside another item gives 2. Counting stops at a cell, table or box, so a list in a
    // table cell starts again at 1 even when the table itself stands in a list.
    int listLevel() const
    {
        int level = 0;
        for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
            if (it->kind == Frame::Kind::Cell || it->kind == Frame::Kind::Table
                || it->kind == Frame::Kind::Box)
                break;
            if (it->listItem)
                ++level;
        }
        return level;
    }

    // Starts the block content goes into, when a boundary came before it.
    void ensureBlock()
    {
        // Inside a block that is already being written there is nothing to do, so callers can call
        // this before each piece of content without checking first.
        if (!needBlock_ && !fresh_)
            return;
        QTextBlockFormat format = blockFormatFor();
        Frame* item = nullptr;
        for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
            if (it->kind == Frame::Kind::Cell || it->kind == Frame::Kind::Table
                || it->kind == Frame::Kind::Box)
                break;
            if (it->listItem) {
                item = &*it;
                break;
            }
        }
        const int level = listLevel();
        if (fresh_) {
            // The layout keeps no top margin for a block right after a frame,
            // nor for the first block inside one: the frame's bottom margin
            // takes it, or a block without content as tall as it goes first.
            const double top = format.topMargin();
            if (top > 0.5 && afterFrame_) {
                growBottomMargin(afterFrame_, top);
                format.setTopMargin(0);
                cursor_.setBlockFormat(format);
                cursor_.mergeBlockCharFormat(blockCharFormat());
            } else if (top > 0.5 && firstInFrame()) {
                // For a top margin of 12, the empty first block becomes a line exactly 12 high,
                // and the real block follows it without a margin of its own.
                QTextBlockFormat spacer;
                spacer.setLineHeight(top, QTextBlockFormat::FixedHeight);
                cursor_.setBlockFormat(spacer);
                format.setTopMargin(0);
                cursor_.insertBlock(format, blockCharFormat());
            } else {
                cursor_.setBlockFormat(format);
                // Merged: the first block of a table cell carries the cell's format.
                cursor_.mergeBlockCharFormat(blockCharFormat());
            }
        } else {
            // Has to come before the insertion: it changes the block the cursor is in, which is
            // still the one the margin belongs to.
            applyPendingBottom();
            cursor_.insertBlock(format, blockCharFormat());
        }
        // The format above has used up the waiting margin and page break, so they are cleared
        // here; left standing, they would be applied again to the next block.
        fresh_ = false;
        needBlock_ = false;
        afterFrame_ = nullptr;
        pendingTop_ = 0;
        pendingBreak_ = false;
        pendingSpace_ = false;
        lineStart_ = true;
        // Remembered so that growLineFor can tell when content is taller than the fixed line,
        // without reading the block format back each time.
        blockPitch_ = format.lineHeightType() == QTextBlockFormat::FixedHeight ? format.lineHeight() : 0;
        // Only the first block of an item carries a marker. Items are gathered by their parent
        // element, so the items of one list share one QTextList and are numbered on, 1, 2, 3, even
        // when blocks of a nested list come between them. A list at another level than this item's
        // is not reused.
        if (item && item->listPending && item->style.listStyle != css::ListStyle::None) {
            item->listPending = false;
            const int parent = content_.tree.node(item->node).parent;
            auto& list = lists_[parent];
            if (list && list->format().indent() == level) {
                list->add(cursor_.block());
            } else {
                QTextListFormat lf;
                lf.setStyle(listStyleOf(item->style.listStyle));
                lf.setIndent(level);
                list = cursor_.createList(lf);
            }
        } else if (level > 0) {
            if (item)
                item->listPending = false;
            // Further paragraphs of an item, and items without a marker, get the same indent as
            // the list but do not join it, so they line up without being numbered.
            QTextBlockFormat indent;
            indent.setIndent(level);
            cursor_.mergeBlockFormat(indent);
        }
    }

    // A preformatted block's last line break ends its last line; it starts
    // no empty line after it (as a browser shows "<pre>code\n</pre>").
    void dropTrailingBreak(const ComputedStyle& s)
    {
        // With a boundary or a fresh block waiting, the last line written belongs to something
        // already closed, and its break must stay. The white-space modes named here turn line
        // breaks into spaces and leave none to drop.
        if (s.whiteSpace == css::WhiteSpace::Normal || s.whiteSpace == css::WhiteSpace::NoWrap || fresh_
            || needBlock_)
            return;
        if (cursor_.atBlockEnd() && cursor_.block().text().endsWith(QChar::LineSeparator)) {
            cursor_.deletePreviousChar();
            lineStart_ = cursor_.atBlockStart();
        }
    }

    // A table's padding on one side; a table whose borders collapse has none.
    static double tablePadding(const ComputedStyle& s, int side)
    {
        return s.borderCollapse ? 0.0 : std::max(0.0, s.padding[static_cast<std::size_t>(side)]);
    }

    // A frame at the cursor, the spacing waiting for the block before it
    // spent, and the writing state of a fresh block inside it.
    QTextFrame* insertFrameHere(const QTextFrameFormat& format)
    {
        // The waiting spacing is thrown away here, not applied, so the caller has to put it into
        // the frame format or the block before this call. After the insertion Qt leaves the cursor
        // in the empty first block of the new frame, which is why fresh_ is set.
        pendingTop_ = 0;
        pendingBottom_ = 0;
        pendingBreak_ = false;
        QTextFrame* box = cursor_.insertFrame(format);
        fresh_ = true;
        needBlock_ = false;
        pendingSpace_ = false;
        lineStart_ = true;
        return box;
    }

    // Writes the collected bottom margin into the block the cursor stands in. It must therefore
    // run before the cursor moves on or a block is inserted, or the margin would end up on the
    // wrong one.
    void applyPendingBottom()
    {
        lastBottomMargin_ = 0;
        if (pendingBottom_ <= 0)
            return;
        QTextBlockFormat bottom;
        bottom.setBottomMargin(pendingBottom_);
        cursor_.mergeBlockFormat(bottom);
        pendingBottom_ = 0;
    }

    // Call it before the new element's frame is pushed: it takes the innermost frame for the
    // parent. It inserts nothing, only adding the block's spacing to what the next content will
    // bring.
    void openBlockBoundary(const ComputedStyle& s)
    {
        finishBlock();
        if (!frames_.empty() && frames_.back().kind == Frame::Kind::Box && frames_.back().collapseTop
            && fresh_ && frames_.back().box && s.margin[css::Top] > 0) {
            // The box's first child: its top margin reaches through the box.
            Frame& box = frames_.back();
            if (auto* table = qobject_cast<QTextTable*>(box.box)) {
                QTextTableFormat format = table->format();
                // Takes the larger margin, as margins that meet do not add up: a box with 10 whose
                // first paragraph has 24 ends with 24 above it. The paragraph keeps only its own
                // padding and border inside the box.
                format.setTopMargin(std::max(format.topMargin(), s.margin[css::Top]));
                table->setFormat(format);
            } else {
                QTextFrameFormat format = box.box->frameFormat();
                format.setTopMargin(std::max(format.topMargin(), s.margin[css::Top]));
                box.box->setFrameFormat(format);
            }
            box.collapseTop = false;
            pendingTop_ = std::max(pendingTop_, s.padding[css::Top] + s.borderWidth[css::Top]);
            if (s.breakBefore)
                pendingBreak_ = true;
            return;
        }
        // The box has now met its first child, so the margins of later children must stay inside.
        if (!frames_.empty() && frames_.back().kind == Frame::Kind::Box)
            frames_.back().collapseTop = false;
        // Margins that meet count once, while padding and border always add to them: with 20
        // waiting, a margin of 12, padding of 5 and a border of 1 give 26.
        pendingTop_
            = std::max(pendingTop_, s.margin[css::Top]) + s.padding[css::Top] + s.borderWidth[css::Top];
        if (s.breakBefore)
            pendingBreak_ = true;
    }

    // The larger of the waiting space and this block's own is kept, so a paragraph with 16 below
    // it at the end of a block with 10 leaves 16. The margin part is remembered separately because
    // only that part may reach out through a surrounding box.
    void closeBlockBoundary(const ComputedStyle& s)
    {
        finishBlock();
        pendingBottom_ = std::max(
            pendingBottom_, s.margin[css::Bottom] + s.padding[css::Bottom] + s.borderWidth[css::Bottom]);
        lastBottomMargin_ = std::max(0.0, s.margin[css::Bottom]);
        if (s.breakAfter)
            pendingBreak_ = true;
    }

    // Only notes that the next content needs a new block. A still unused block is enough for it,
    // so any number of boundaries in a row lead to a single new block. A waiting space is dropped,
    // as white space at the end of a block does not show.
    void finishBlock()
    {
        if (!fresh_)
            needBlock_ = true;
        pendingSpace_ = false;
    }

    // Content whose own line is taller than the block's pitch: the block's
    // lines become at least the pitch (as a browser's line boxes grow round
    // an image or larger text) instead of exactly it.
    void growLineFor(double height)
    {
        // Half a pixel of tolerance keeps rounding from changing the format. Setting the pitch to
        // 0 afterwards means that a block is switched once at most. With a pitch of 20, an image
        // 200 high gets a line of 200 while the other lines stay at 20.
        if (blockPitch_ <= 0 || height <= blockPitch_ + 0.5)
            return;
        QTextBlockFormat grow;
        grow.setLineHeight(blockPitch_, QTextBlockFormat::MinimumHeight);
        cursor_.mergeBlockFormat(grow);
        blockPitch_ = 0;
    }

    // A style without a pitch of its own is taken to need 1.2 times its font size, so text of 30
    // counts as 36 high when growLineFor compares it with the block's lines.
    static double lineOf(const ComputedStyle& s)
    {
        const double pitch = s.linePitch();
        return pitch > 0 ? pitch : s.fontSize * 1.2;
    }

    // Applies the CSS white-space rules across element borders: spaces at the end of one piece of
    // text and the start of the next have to come out as one, and none may stand at the start of a
    // line. That is why a trailing space is held back in pendingSpace_ until more content follows.
    void insertText(const QString& raw, Frame& frame)
    {
        const ComputedStyle& s = frame.style;
        const css::WhiteSpace ws = s.whiteSpace;
        const bool keepSpaces = ws == css::WhiteSpace::Pre || ws == css::WhiteSpace::PreWrap;
        const bool keepBreaks = keepSpaces || ws == css::WhiteSpace::PreLine;
        QString text;
        text.reserve(raw.size());
        bool space = false;
        // A run of white space is only remembered and becomes one space when a visible character
        // follows, so "a", a line break, three spaces and "b" give "a b". Where line breaks are
        // kept, the white space before a break is dropped unless spaces are kept as well.
        for (const QChar c : raw) {
            const bool isBreak = c == QLatin1Char('\n');
            const bool isSpace = c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r')
                || c == QLatin1Char('\f') || (isBreak && !keepBreaks);
            if (isBreak && keepBreaks) {
                text += QChar::LineSeparator;
                space = false;
                continue;
            }
            if (isSpace && !keepSpaces) {
                space = true;
                continue;
            }
            if (space) {
                text += QLatin1Char(' ');
                space = false;
            }
            text += c;
        }
        const bool trailingSpace = space;
        // White space between two inline elements arrives as a text node of its own. It separates
        // their words, but at the start of a block or line it means nothing, and it must not cause
        // a block to be started.
        if (text.isEmpty()) {
            if (trailingSpace && !needBlock_ && !fresh_ && !lineStart_)
                pendingSpace_ = true;
            return;
        }
        const bool leadingSpace = !keepSpaces && text.front() == QLatin1Char(' ');
        if (leadingSpace)
            text.remove(0, 1);
        if (keepSpaces && (needBlock_ || fresh_) && text.startsWith(QChar::LineSeparator)
            && content_.tree.node(frame.node).is(u"pre"))
            text.remove(0, 1); // the newline right after <pre>
        // Has to be read before ensureBlock, which clears both flags; afterwards a new block could
        // not be told from one with text in it, and a paragraph could begin with a space.
        const bool wasFresh = needBlock_ || fresh_;
        ensureBlock();
        const QTextCharFormat& format = charFormatOf(frame);
        // One space is written even when both sides had one. It takes the format of the text
        // before it, so the space in front of a link is not underlined as part of the link.
        if (!wasFresh && (pendingSpace_ || leadingSpace) && !lineStart_)
            cursor_.insertText(QStringLiteral(" "), lastFormat_);
        pendingSpace_ = false;
        if (text.isEmpty()) {
            pendingSpace_ = trailingSpace && !lineStart_;
            return;
        }
        if (s.hyphens && !keepSpaces)
            text = Hyphenator::hyphenate(text, s.language);
        growLineFor(lineOf(s));
        cursor_.insertText(text, format);
        lastFormat_ = format;
        // After a kept line break the next line is still empty, so a space that can collapse is
        // dropped there as at the start of a block.
        lineStart_ = text.endsWith(QChar::LineSeparator);
        pendingSpace_ = trailingSpace;
    }

    // Breaks the line inside the same block, so the paragraph's margins and first-line indent are
    // not repeated. A waiting space is dropped, as it would end the line unseen.
    void insertLineBreak(Frame& frame)
    {
        ensureBlock();
        cursor_.insertText(QString(QChar::LineSeparator), charFormatOf(frame));
        pendingSpace_ = false;
        lineStart_ = true;
    }

    void insertRule()
    {
        ensureBlock();
        QTextBlockFormat rule;
        // Qt draws a line across a block that has this property. The block is used for nothing
        // else: needBlock_ sends the content that follows into a new one.
        rule.setProperty(
            QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
        cursor_.mergeBlockFormat(rule);
        needBlock_ = true;
    }

    // For content that is not text, such as images and inline gaps; insertText deals with the
    // waiting space itself. At the start of a line or block the space is dropped instead of
    // written.
    void flushSpace()
    {
        if (pendingSpace_ && !lineStart_ && !needBlock_ && !fresh_)
            cursor_.insertText(QStringLiteral(" "), lastFormat_);
        pendingSpace_ = false;
    }

    // A width or height of 0 means not given and is left unset. Merging the character format into
    // the image's carries over the link and the vertical alignment, so a picture inside a link can
    // be followed too.
    void insertImageNamed(const QString& url, Frame& frame, double width, double height)
    {
        flushSpace();
        ensureBlock();
        QTextImageFormat image;
        image.merge(charFormatOf(frame));
        image.setName(url);
        if (width > 0)
            image.setWidth(width);
        if (height > 0)
            image.setHeight(height);
        // With the height not known yet, a huge value stands in for it, so a block with a fixed
        // pitch always lets its lines grow; otherwise the picture would be confined to one line of
        // text.
        growLineFor(height > 0 ? height : 1e9);
        cursor_.insertImage(image);
        lineStart_ = false;
        lastFormat_ = charFormatOf(frame);
    }

    void insertImage(const HtmlNode& element, Frame& frame)
    {
        const auto path = BookResources::resolve(element.attribute(u"src").trimmed(), content_.documentPath);
        if (!path)
            return;
        const QString url = BookResources::internalUrl(*path);
        out_.altTexts.insert(url, element.attribute(u"alt"));
        // Reads "120" and "120px" as 120. A percentage, a negative number or other text gives 0,
        // which leaves the size open, and large values are cut to 20000.
        auto size = [&](QStringView name) {
            bool ok = false;
            QString v = element.attribute(name).trimmed();
            if (v.endsWith(QLatin1String("px")))
                v.chop(2);
            const double n = v.toDouble(&ok);
            return ok && n > 0 && !v.endsWith(QLatin1Char('%')) ? std::min(n, 20000.0) : 0.0;
        };
        insertImageNamed(url, frame, size(u"width"), size(u"height"));
    }

    void insertSvg(const HtmlNode& element)
    {
        Frame& frame = frames_.back();
        SvgWriter writer;
        content_.tree.walk(element, writer);
        // A drawing with exactly one picture in it is treated as a wrapper, as covers often are:
        // the picture's own file goes in its place and the rest of the drawing is left out.
        // Drawings with no picture or with several are rendered below.
        if (writer.images == 1) {
            if (const auto path = BookResources::resolve(writer.imageHref, content_.documentPath))
                insertImageNamed(BookResources::internalUrl(*path), frame, 0, 0);
            return;
        }
        QSvgRenderer renderer(writer.out.toUtf8());
        if (!renderer.isValid())
            return;
        QSize size = renderer.defaultSize();
        if (size.isEmpty())
            size = QSize(300, 150);
        // Each side is limited by itself, so 4096 by 1000 becomes 2048 by 1000. Together with the
        // default of 300 by 150 above, this keeps the image both non-empty and bounded in memory.
        size = size.boundedTo(QSize(2048, 2048));
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // In a scope of its own, so that the painter has finished with the image before it is
            // stored.
            QPainter painter(&image);
            renderer.render(&painter);
        }
        // The running number keeps several drawings of one chapter apart. The document refers to
        // the picture by this name, so the same key has to be used for the stored image and for
        // the inserted one.
        const QString key = BookResources::internalUrl(
            QStringLiteral("%1.inline-%2.png").arg(content_.documentPath).arg(++inlineCount_));
        out_.images.insert(key, image);
        insertImageNamed(key, frame, 0, 0);
    }

    // Creates the table of the innermost context on the first call and returns the same one
    // afterwards. Null means that the grid has no rows or columns, and enterCell then skips the
    // cell.
    QTextTable* ensureTable()
    {
        TableContext& context = tables_.back();
        if (context.table)
            return context.table;
        const TableGrid& grid = context.grid;
        if (grid.rows == 0 || grid.columns == 0)
            return nullptr;
        const Frame& frame = frames_[context.frame];
        const ComputedStyle& s = frame.style;
        const HtmlNode& element = content_.tree.node(frame.node);
        QTextTableFormat format;
        const int borderAttribute = element.attribute(u"border").toInt();
        double border = 0;
        QColor borderColor = s.color.isValid() ? s.color : QColor(Qt::black);
        QTextFrameFormat::BorderStyle borderStyle = QTextFrameFormat::BorderStyle_Solid;
        // The border is chosen in this order: the table's own style, then its border attribute (at
        // most 20), then a thin grid when the cells have borders. Qt has one border width for a
        // table, so the widest side is used. A boxed table draws none of its own style here, as
        // its box already does.
        if (s.hasBorder() && !context.boxed) {
            border = s.borderWidth[css::Top];
            for (int side = 0; side < 4; ++side)
                border = std::max(border, s.borderWidth[static_cast<std::size_t>(side)]);
            borderStyle
                = borderStyleOf(s.borderStyle[css::Top] == css::BorderStyle::None ? css::BorderStyle::Solid
                                                                                  : s.borderStyle[css::Top]);
            if (s.borderColor[css::Top].isValid())
                borderColor = s.borderColor[css::Top];
        } else if (borderAttribute > 0) {
            border = std::min(borderAttribute, 20);
        } else if (cellsHaveBorders(context) && !(s.borderCollapse && cellsBorderedBySide(context))) {
            border = 1; // the grid; collapsed cells bordered by side draw their own
        }
        format.setBorder(border);
        format.setBorderStyle(border > 0 ? borderStyle : QTextFrameFormat::BorderStyle_None);
        format.setBorderBrush(borderColor);
        const bool collapse = s.borderCollapse;
        format.setBorderCollapse(collapse);
        const QString spacing = element.attribute(u"cellspacing");
        // Without an attribute the spacing is 2 and the padding 1, as browsers have it. Collapsed
        // borders leave no room between cells, so there the attribute is not looked at.
        format.setCellSpacing(collapse ? 0
                : spacing.isEmpty()    ? 2
                                       : std::clamp(spacing.toDouble(), 0.0, 50.0));
        const QString padding = element.attribute(u"cellpadding");
        format.setCellPadding(padding.isEmpty() ? 1 : std::clamp(padding.toDouble(), 0.0, 50.0));
        format.setHeaderRowCount(grid.headerRows);
        format.setMargin(0);
        format.setTopMargin(std::max(0.0, pendingTop_));
        // Below the table its margin and padding, its drawn border not
        // counted again (the layout leaves out the top margin of a block
        // that follows a table, so the table's margin is what stays).
        format.setBottomMargin(
            context.boxed ? 0.0 : std::max(0.0, s.margin[css::Bottom]) + tablePadding(s, css::Bottom));
        if (context.boxed) {
            // The box around it takes the margins and the width asked.
            if (s.widthPercent > 0 || s.width > 0)
                format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        } else {
            format.setLeftMargin(std::max(0.0, s.margin[css::Left]));
            format.setRightMargin(std::max(0.0, s.margin[css::Right]));
            if (s.widthPercent > 0)
                format.setWidth(QTextLength(QTextLength::PercentageLength, s.widthPercent));
            else if (s.width > 0)
                format.setWidth(QTextLength(QTextLength::FixedLength, s.width));
        }
        // The list holds one entry for each column of the grid, which is what Qt expects, with
        // columns that asked for nothing marked as variable.
        if (!context.columns.empty())
            format.setColumnWidthConstraints(
                QList<QTextLength>(context.columns.begin(), context.columns.end()));
        const QString align = element.attribute(u"align").toLower();
        if (align == QLatin1String("center"))
            format.setAlignment(Qt::AlignHCenter);
        else if (align == QLatin1String("right"))
            format.setAlignment(Qt::AlignRight);
        if (s.background.isValid() && s.background.alpha() > 0 && !context.boxed)
            format.setBackground(s.background);
        if ((s.breakBefore && !context.boxed) || pendingBreak_)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        // A frame (or table) goes right after the block before it: an empty
        // block between the two would stand as an empty line.
        if (!fresh_)
            applyPendingBottom();
        pendingTop_ = 0;
        pendingBreak_ = false;
        QTextTable* table = cursor_.insertTable(grid.rows, grid.columns, format);
        // Done after the whole table exists, since merging works on cells already there. The grid
        // has cut the spans to the table's size, so none reaches past its edge.
        for (const auto& [node, cell] : grid.cells)
            if (cell.rowSpan > 1 || cell.columnSpan > 1)
                table->mergeCells(cell.row, cell.column, cell.rowSpan, cell.columnSpan);
        context.table = table;
        return table;
    }

    bool cellsBorderedBySide(const TableContext& context) const
    {
        if (context.grid.cells.empty())
            return false;
        // One cell speaks for the whole table, as a sheet usually gives all cells the same rule.
        // The cell's style is worked out through its row, because the cascade needs the parent's
        // style for inherited values. cellsHaveBorders samples the same way.
        const int first = context.grid.cells.begin()->first;
        const Frame& table = frames_[context.frame];
        ComputedStyle row = cascade_.styleOf(content_.tree.node(first).parent, &table.style);
        return !uniformBorder(cascade_.styleOf(first, &row));
    }

    bool cellsHaveBorders(const TableContext& context) const
    {
        // A rule for the cells' borders (td { border: 1px solid }) draws the grid.
        if (context.grid.cells.empty())
            return false;
        const int first = context.grid.cells.begin()->first;
        const Frame& table = frames_[context.frame];
        ComputedStyle row = cascade_.styleOf(content_.tree.node(first).parent, &table.style);
        return cascade_.styleOf(first, &row).hasBorder();
    }

    // Moves the cursor into the document cell that belongs to this element, creating the table if
    // this is its first cell. An element without a place in the grid, past the size limits for
    // example, is marked as skipped.
    void enterCell(int node)
    {
        QTextTable* table = ensureTable();
        TableContext& context = tables_.back();
        const auto it = context.grid.cells.find(node);
        if (!table || it == context.grid.cells.end()) {
            frames_.back().skipped = true;
            return;
        }
        QTextTableCell cell = table->cellAt(it->second.row, it->second.column);
        cursor_ = cell.firstCursorPosition();
        const ComputedStyle& s = frames_.back().style;
        QTextTableCellFormat format;
        if (s.background.isValid() && s.background.alpha() > 0)
            format.setBackground(s.background);
        // Only padding above 1 on some side replaces the table's common cell padding. All four
        // sides are then set, so a side with 0 really gets 0 and not the table's value.
        const bool padded = s.padding[css::Top] > 1 || s.padding[css::Left] > 1 || s.padding[css::Right] > 1
            || s.padding[css::Bottom] > 1;
        if (padded) {
            format.setTopPadding(s.padding[css::Top]);
            format.setRightPadding(s.padding[css::Right]);
            format.setBottomPadding(s.padding[css::Bottom]);
            format.setLeftPadding(s.padding[css::Left]);
        }
        // Collapsed borders are the cells' own, side by side (rules under
        // rows, a line between columns).
        if (context.table->format().borderCollapse() && s.hasBorder() && !uniformBorder(s))
            setSideBorders(format, s);
        if (format.propertyCount() > 0)
            cell.setFormat(format);
        // A cell starts like a new document: its first block is empty and unused. Margins still
        // waiting come from outside or from the cell before, and would otherwise turn up as space
        // in this one.
        fresh_ = true;
        needBlock_ = false;
        pendingTop_ = 0;
        pendingBottom_ = 0;
        pendingBreak_ = false;
        pendingSpace_ = false;
        lineStart_ = true;
        current_ = &frames_.back();
    }

    // The indent of the blocks around a frame that opens here.
    double outerIndent(int side) const
    {
        // Starts one frame further out than the innermost, so the element's own frame has to be on
        // the stack already; callers add its own margin themselves. Frames and tables do not take
        // over the margins of the blocks around them, so the sum has to be given to them.
        double indent = 0;
        for (auto it = frames_.rbegin() + 1; it != frames_.rend(); ++it) {
            if (it->kind == Frame::Kind::Cell || it->kind == Frame::Kind::Table
                || it->kind == Frame::Kind::Box)
                break;
            if (it->kind != Frame::Kind::Block)
                continue;
            const auto i = static_cast<std::size_t>(side);
            indent += it->style.margin[i] + it->style.padding[i] + it->style.borderWidth[i];
        }
        return indent;
    }

    // Compares the other three sides with the top one. Sides that are not drawn count as equal
    // whatever width they state, so an element without any border is uniform, while one with only
    // a bottom border is not.
    static bool uniformBorder(const ComputedStyle& s)
    {
        auto shown = [&](int side) {
            const auto i = static_cast<std::size_t>(side);
            return s.borderWidth[i] > 0 && s.borderStyle[i] != css::BorderStyle::None;
        };
        for (int side = 1; side < 4; ++side) {
            const auto i = static_cast<std::size_t>(side);
            if (shown(side) != shown(css::Top))
                return false;
            if (shown(side)
                && (s.borderWidth[i] != s.borderWidth[css::Top] || s.borderStyle[i] != s.borderStyle[css::Top]
                    || s.borderColor[i] != s.borderColor[css::Top]))
                return false;
        }
        return true;
    }

    // The cell properties of each side, in CSS order.
    struct SideProperties {
        int border;
        int style;
        int brush;
        int padding;
    };
    // The order has to be that of the side indexes in ComputedStyle, since setSideBorders uses one
    // index for both: 0 top, 1 right, 2 bottom, 3 left.
    static constexpr SideProperties kSideProperties[4] = {
        { QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
            QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellTopPadding },
        { QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
            QTextFormat::TableCellRightBorderBrush, QTextFormat::TableCellRightPadding },
        { QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
            QTextFormat::TableCellBottomBorderBrush, QTextFormat::TableCellBottomPadding },
        { QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
            QTextFormat::TableCellLeftBorderBrush, QTextFormat::TableCellLeftPadding },
    };

    // A cell's borders side by side, as the style gives them.
    static void setSideBorders(QTextTableCellFormat& format, const ComputedStyle& s)
    {
        // A border without a colour is drawn in the text colour, as CSS has it, and in black when
        // there is none either.
        const QColor text = s.color.isValid() ? s.color : QColor(Qt::black);
        for (int side = 0; side < 4; ++side) {
            const auto i = static_cast<std::size_t>(side);
            const bool shown = s.borderWidth[i] > 0 && s.borderStyle[i] != css::BorderStyle::None;
            const SideProperties& p = kSideProperties[i];
            // Sides without a border are set to 0 explicitly, so the format states all four sides
            // and none is left open.
            format.setProperty(p.border, shown ? s.borderWidth[i] : 0.0);
            format.setProperty(p.style,
                static_cast<int>(
                    shown ? borderStyleOf(s.borderStyle[i]) : QTextFrameFormat::BorderStyle_None));
            format.setProperty(p.brush, QBrush(s.borderColor[i].isValid() ? s.borderColor[i] : text));
        }
    }

    // Counted in characters after runs of white space have been reduced to single spaces.
    static constexpr qsizetype kMaxFloatedText = 80;

    // A float is honoured where it starts a block (nothing of the line is
    // written yet) outside tables; elsewhere it stays in its line.
    bool canFloat() const
    {
        return inBody_ && tables_.empty() && (fresh_ || needBlock_) && boxDepth() < kMaxBoxDepth;
    }

    // Whether everything below an element is text and phrasing elements
    // (a link, an emphasis), so that it floats as one small piece.
    bool onlyPhrasing(const HtmlNode& element, int depth = 0) const
    {
        static const QSet<QString> phrasing = { QStringLiteral("a"), QStringLiteral("span"),
            QStringLiteral("em"), QStringLiteral("strong"), QStringLiteral("b"), QStringLiteral("i"),
            QStringLiteral("code"), QStringLiteral("small"), QStringLiteral("sup"), QStringLiteral("sub"),
            QStringLiteral("abbr"), QStringLiteral("cite"), QStringLiteral("kbd"), QStringLiteral("samp"),
            QStringLiteral("var"), QStringLiteral("u"), QStringLiteral("s"), QStringLiteral("mark"),
            QStringLiteral("q"), QStringLiteral("tt") };
        // Stops the recursion on deeply nested markup; such an element does not count as a small
        // piece and is written in the normal flow.
        if (depth > 8)
            return false;
        for (int c = element.firstChild; c >= 0; c = content_.tree.node(c).nextSibling) {
            const HtmlNode& child = content_.tree.node(c);
            // Text nodes pass. An element of another namespace or one not in the list, an image
            // for instance, makes the whole answer false, since the width is measured from the
            // text alone.
            if (child.isElement()
                && (child.ns != HtmlNamespace::Html || !phrasing.contains(child.name)
                    || !onlyPhrasing(child, depth + 1)))
                return false;
        }
        return true;
    }

    // A frame at the left or right of the text that follows it; width < 0:
    // a floated image's, set once the image is sized.
    void openFloat(Frame& frame, double width)
    {
        const ComputedStyle& s = frame.style;
        QTextFrameFormat format;
        format.setPosition(
            s.floating == css::Float::Left ? QTextFrameFormat::FloatLeft : QTextFrameFormat::FloatRight);
        format.setBorder(0);
        format.setPadding(0);
        format.setBottomMargin(std::max(0.0, s.margin[css::Bottom]));
        // At the side of the block it stands in, not of the page; on the
        // side the text flows by, its own margin alone stands between.
        const bool right = s.floating != css::Float::Left;
        // The indent of the surrounding blocks counts only on the side the float stands at: a left
        // float with a margin of 8 inside a quotation indented by 40 gets 48 on the left and only
        // its own margin on the right.
        format.setLeftMargin(std::max(0.0, (right ? 0.0 : outerIndent(css::Left)) + s.margin[css::Left]));
        format.setRightMargin(std::max(0.0, (right ? outerIndent(css::Right) : 0.0) + s.margin[css::Right]));
        // Room for the text's own rounding as it is laid out.
        if (width >= 0)
            format.setWidth(
                QTextLength(QTextLength::FixedLength, width + format.leftMargin() + format.rightMargin()));
        else
            format.setProperty(kFloatedImageProperty, true);
        if (s.background.isValid() && s.background.alpha() > 0)
            format.setBackground(s.background);
        // The space above the float and the text beside it (the layout keeps
        // no top margin for a block that follows a frame): a block without
        // content as tall as the margins between.
        double gap = std::max(0.0, std::max(pendingBottom_, pendingTop_));
        if (fresh_ && afterFrame_) {
            growBottomMargin(afterFrame_, gap); // right after a frame: its margin is the gap
            gap = 0;
        }
        // Put in even with a gap of 0, when it takes no room. It also carries a waiting page
        // break, since insertFrameHere clears the flag.
        QTextBlockFormat spacer;
        spacer.setLineHeight(gap, QTextBlockFormat::FixedHeight);
        if (pendingBreak_)
            spacer.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        if (fresh_)
            cursor_.setBlockFormat(spacer);
        else
            cursor_.insertBlock(spacer);
        frame.box = insertFrameHere(format);
        // Its own lines: no indent or justification of the paragraph it
        // came from.
        frame.style.textIndent = 0;
        frame.style.textAlign = css::TextAlign::Left;
    }

    // A block bordered differently on its sides (a rule under a heading, a
    // bar beside a quote): a table of one cell, whose collapsed borders the
    // layout draws side by side.
    void openSidedBox(Frame& frame)
    {
        // Needs its frame on the stack already, because outerIndent starts from the one outside
        // it. The padding goes on the single cell, as the table is given none, and the cursor ends
        // in the cell, ready for the element's content.
        const ComputedStyle& s = frame.style;
        QTextTableFormat format;
        format.setBorderCollapse(true);
        format.setBorder(0);
        format.setCellSpacing(0);
        format.setCellPadding(0);
        format.setMargin(0);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setTopMargin(std::max(0.0, pendingTop_));
        format.setBottomMargin(std::max(0.0, s.margin[css::Bottom]));
        format.setLeftMargin(std::max(0.0, outerIndent(css::Left) + s.margin[css::Left]));
        format.setRightMargin(std::max(0.0, outerIndent(css::Right) + s.margin[css::Right]));
        if (pendingBreak_)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        // A frame (or table) goes right after the block before it: an empty
        // block between the two would stand as an empty line.
        if (!fresh_)
            applyPendingBottom();
        pendingTop_ = 0;
        pendingBottom_ = 0;
        pendingBreak_ = false;
        QTextTable* table = cursor_.insertTable(1, 1, format);
        QTextTableCell cell = table->cellAt(0, 0);
        QTextTableCellFormat sides = cell.format().toTableCellFormat();
        setSideBorders(sides, s);
        for (int side = 0; side < 4; ++side)
            sides.setProperty(kSideProperties[side].padding, s.padding[static_cast<std::size_t>(side)]);
        if (s.background.isValid() && s.background.alpha() > 0)
            sides.setBackground(s.background);
        cell.setFormat(sides);
        cursor_ = cell.firstCursorPosition();
        frame.box = table;
        fresh_ = true;
        needBlock_ = false;
        pendingSpace_ = false;
        lineStart_ = true;
    }

    void openBox(Frame& frame)
    {
        const ComputedStyle& s = frame.style;
        // A Qt frame has one border and one padding for all sides, so any difference leads to the
        // one-cell table: padding of 4 above and 8 at the sides is enough, even without a border.
        const bool evenPadding = s.padding[css::Top] == s.padding[css::Right]
            && s.padding[css::Top] == s.padding[css::Bottom] && s.padding[css::Top] == s.padding[css::Left];
        if (!uniformBorder(s) || !evenPadding) {
            openSidedBox(frame);
            return;
        }
        QTextFrameFormat format;
        double border = 0;
        for (int side = 0; side < 4; ++side)
            border = std::max(border, s.borderWidth[static_cast<std::size_t>(side)]);
        format.setBorder(border);
        const css::BorderStyle style = s.borderStyle[css::Top] != css::BorderStyle::None
            ? s.borderStyle[css::Top]
            : s.borderStyle[css::Left] != css::BorderStyle::None ? s.borderStyle[css::Left]
                                                                 : css::BorderStyle::Solid;
        format.setBorderStyle(borderStyleOf(style));
        QColor color = s.borderColor[css::Top];
        if (!color.isValid())
            color = s.color.isValid() ? s.color : QColor(Qt::black);
        format.setBorderBrush(color);
        format.setPadding(std::max(
            { s.padding[css::Top], s.padding[css::Left], s.padding[css::Right], s.padding[css::Bottom] }));
        // The element's own top margin is already part of the waiting space, as enterElement put
        // it there before calling this, so it is not added again.
        format.setTopMargin(std::max(0.0, pendingTop_));
        format.setBottomMargin(std::max(0.0, s.margin[css::Bottom]));
        format.setLeftMargin(std::max(0.0, outerIndent(css::Left) + s.margin[css::Left]));
        format.setRightMargin(std::max(0.0, outerIndent(css::Right) + s.margin[css::Right]));
        if (s.background.isValid() && s.background.alpha() > 0)
            format.setBackground(s.background);
        if (pendingBreak_)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        // A frame (or table) goes right after the block before it: an empty
        // block between the two would stand as an empty line.
        if (!fresh_)
            applyPendingBottom();
        frame.box = insertFrameHere(format);
    }

    void closeBox(const Frame& frame)
    {
        if (!frame.box)
            return;
        // With a last child that has a margin of 16 and padding of 4, 20 is waiting: 16 goes below
        // the box, and the remaining 4 becomes a spacer inside it.
        if (frame.collapseBottom && pendingBottom_ > 0 && lastBottomMargin_ > 0) {
            // The last child's bottom margin reaches through a box without
            // a bottom border or padding (its padding stays inside).
            const double out = std::min(lastBottomMargin_, pendingBottom_);
            growBottomMargin(frame.box, out);
            pendingBottom_ -= out;
        }
        if (pendingBottom_ > 0.5 && !fresh_) {
            // The layout keeps no bottom margin for the last block of a
            // frame: a block without content as tall as it ends the frame.
            QTextBlockFormat spacer;
            spacer.setLineHeight(pendingBottom_, QTextBlockFormat::FixedHeight);
            cursor_.insertBlock(spacer);
            pendingBottom_ = 0;
        }
        applyPendingBottom();
        // The position just behind a frame's last one lies in the block that follows it, so the
        // cursor leaves the frame here. A block's length includes its end mark, so a length of 1
        // means it is empty.
        cursor_.setPosition(frame.box->lastPosition() + 1);
        fresh_ = cursor_.block().length() <= 1;
        needBlock_ = !fresh_;
        if (fresh_)
            markSeparator();
        // Remembered so that the next block can hand its top margin to this frame. It is null when
        // the block behind already holds text, where a new block will be inserted instead.
        afterFrame_ = fresh_ ? frame.box : nullptr;
        pendingTop_ = 0;
        pendingBottom_ = 0;
        pendingSpace_ = false;
        lineStart_ = true;
        if (frame.style.breakAfter)
            pendingBreak_ = true;
    }

    // Keeps the larger of the two margins, since margins that meet do not add up. A table is
    // changed through its table format, so that its columns, spacing and header rows stay as they
    // are.
    static void growBottomMargin(QTextFrame* frame, double margin)
    {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            QTextTableFormat format = table->format();
            format.setBottomMargin(std::max(format.bottomMargin(), margin));
            table->setFormat(format);
        } else {
            QTextFrameFormat format = frame->frameFormat();
            format.setBottomMargin(std::max(format.bottomMargin(), margin));
            frame->setFrameFormat(format);
        }
    }

    // The cursor's block is the first of a frame or a table cell.
    bool firstInFrame() const
    {
        // The document's root frame does not count, so the first block of a chapter keeps its top
        // margin in its own format and gets no spacer.
        const int at = cursor_.block().position();
        if (QTextTable* table = cursor_.currentTable())
            return table->cellAt(cursor_).firstPosition() == at;
        const QTextFrame* frame = cursor_.currentFrame();
        return frame && frame != document_.rootFrame() && frame->firstPosition() == at;
    }

    // The block the layout keeps after a frame or table: until content
    // goes into it (and gives it its own format) it takes no room, or it
    // would stand as an empty line between the frame and what follows.
    void markSeparator()
    {
        // Replaces the whole format, not just the line height. fresh_ stays true, so ensureBlock
        // later sets the real format on this same block and the zero height goes away.
        QTextBlockFormat separator;
        separator.setLineHeight(0, QTextBlockFormat::FixedHeight);
        cursor_.setBlockFormat(separator);
    }

    void leaveTable()
    {
        // Taken off the stack first, so that an outer table, if there is one, is the current one
        // again. Without a table in the document the cursor has not moved, and all flags stay as
        // they are.
        TableContext context = std::move(tables_.back());
        tables_.pop_back();
        if (!context.table)
            return;
        cursor_.setPosition(context.table->lastPosition() + 1);
        fresh_ = cursor_.block().length() <= 1;
        needBlock_ = !fresh_;
        if (fresh_)
            markSeparator();
        afterFrame_ = fresh_ ? context.table : nullptr;
        pendingBottom_ = 0;
        pendingSpace_ = false;
        lineStart_ = true;
    }

    const StyledContent& content_;
    ConvertedDocument& out_;
    QTextDocument& document_;
    double pageWidth_;
    css::Cascade cascade_;
    QTextCursor cursor_;
    // The open elements, the innermost last. A push can move them all, so references and pointers
    // into this vector are only good until the next one.
    std::vector<Frame> frames_;
    std::vector<TableContext> tables_;
    std::map<int, QTextList*> lists_; // by the items' parent element
    QHash<QString, QStringList> families_;
    // The format of the last text or image written; a space that was held back is written with it.
    QTextCharFormat lastFormat_;
    const Frame* current_ = nullptr;
    bool inBody_ = false;
    bool fresh_ = true; // the cursor's block is empty and unused
    bool needBlock_ = false; // a block boundary came since the last content
    // White space was read after the last content but not written; it is written only if more
    // content follows on the same line.
    bool pendingSpace_ = false;
    // Nothing stands on the current line yet, so a space that can collapse would be its first
    // character and is dropped.
    bool lineStart_ = true;
    bool pendingBreak_ = false;
    // The space that has to stand above the next block, frame or table. It is collected over
    // several boundaries and spent by whichever comes first.
    double pendingTop_ = 0;
    double pendingBottom_ = 0;
    // The frame or table just closed, while nothing follows it yet.
    QTextFrame* afterFrame_ = nullptr;
    double lastBottomMargin_ = 0; // the margin part of pendingBottom_'s last block
    double blockPitch_ = 0; // the fixed pitch of the cursor's block's lines; 0 when none
    int inlineCount_ = 0;
};

} // namespace

// Works through the book's list in order, with embedded fonts first for each name, and adds the
// general fallbacks at the end for characters the named fonts lack. The keys of embedded have to
// be in lower case, as the names are looked up that way. An empty result tells charFormatOf to set
// no families at all.
QStringList resolveFamilies(const QStringList& families, const QHash<QString, QString>& embedded, int font)
{
    QStringList out;
    bool mono = false;
    for (const QString& family : families) {
        const QString lower = family.toLower();
        mono = mono || monospaced(family);
        if (const auto it = embedded.constFind(lower); it != embedded.constEnd()) {
            out.push_back(*it);
            continue;
        }
        // Qt looks generic names up as families; name the faces they mean.
        if (lower == QLatin1String("monospace"))
            out.push_back(QStringLiteral("DejaVu Sans Mono"));
        else if (lower == QLatin1String("serif"))
            out.push_back(QStringLiteral("DejaVu Serif"));
        else if (lower == QLatin1String("sans-serif") || lower == QLatin1String("system-ui"))
            out.push_back(QStringLiteral("DejaVu Sans"));
        else if (lower == QLatin1String("cursive") || lower == QLatin1String("fantasy"))
            continue;
        else {
            const QString installed = platform::FontMatcher::nearestFamily(family);
            if (!installed.isEmpty())
                out.push_back(installed);
        }
    }
    // A font chosen by number replaces the book's families altogether. Lists with a fixed-pitch
    // name in them are the exception, so code listings keep their columns.
    if (font > 0 && !mono)
        return fontFamiliesFor(font);
    if (out.isEmpty())
        return {};
    out.removeDuplicates();
    for (const QString& fallback : fallbackFontFamilies())
        if (!out.contains(fallback, Qt::CaseInsensitive))
            out.push_back(fallback);
    return out;
}

// Whatever the document held before is cleared. The page width is the width that percentages of
// the outermost blocks refer to; out_.dependsOnWidth tells afterwards whether any style used one.
void writeDocument(
    const StyledContent& content, ConvertedDocument& out, QTextDocument& document, double pageWidth)
{
    Writer writer(content, out, document, pageWidth);
    writer.write();
}

} // namespace engine
