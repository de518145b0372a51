/*
 * Flattens a book's contents tree into one vector, parents before their children, and links the
 * nodes by index. Builder sorts the entries into kinds while it walks the tree; the constructors
 * then collect the top-level nodes and call finish(), which orders the located pages and derives
 * each node's page label and range. The lookups afterwards read these vectors and change nothing.
 * finish() relies on the contents, the pages and the start and end of the book being set, so it
 * comes last in both constructors.
 */
#include "engine/books/BookNavigation.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace engine {

namespace {

const QSet<QString>& frontMatterTypes()
{
    static const QSet<QString> types = {
        QStringLiteral("cover"),
        QStringLiteral("frontmatter"),
        QStringLiteral("titlepage"),
        QStringLiteral("title-page"),
        QStringLiteral("halftitlepage"),
        QStringLiteral("toc"),
        QStringLiteral("copyright-page"),
        QStringLiteral("dedication"),
        QStringLiteral("epigraph"),
        QStringLiteral("foreword"),
        QStringLiteral("preface"),
        QStringLiteral("acknowledgments"),
        QStringLiteral("acknowledgements"),
        QStringLiteral("imprint"),
        QStringLiteral("loi"),
        QStringLiteral("lot"),
        QStringLiteral("contributors"),
    };
    return types;
}

const QSet<QString>& backMatterTypes()
{
    static const QSet<QString> types = {
        QStringLiteral("backmatter"),
        QStringLiteral("index"),
        QStringLiteral("glossary"),
        QStringLiteral("bibliography"),
        QStringLiteral("colophon"),
        QStringLiteral("endnotes"),
        QStringLiteral("notes"),
        QStringLiteral("rearnotes"),
    };
    return types;
}

bool intersects(const QStringList& types, const QSet<QString>& set)
{
    return std::any_of(types.begin(), types.end(), [&](const QString& type) { return set.contains(type); });
}

// Appends to the caller's nodes. Nodes refer to one another by index, because a growing vector may
// move its elements and leave references or pointers to them dangling.
struct Builder {
    const EpubBook& book;
    std::vector<TocNode>& nodes;

    QStringList typesOf(const EpubNavEntry& entry) const
    {
        QStringList types = entry.epubType.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (entry.path.isEmpty())
            return types;
        // A landmark without a fragment stands for its whole document and so lends its type to
        // every entry pointing into that document; one with a fragment must match exactly.
        for (const EpubNavTarget& landmark : book.package().landmarks) {
            if (landmark.path == entry.path
                && (landmark.fragment.isEmpty() || landmark.fragment == entry.fragment))
                types.append(landmark.type);
        }
        return types;
    }

    // Appends one node and returns its index. The parent must already be in nodes, as its list of
    // children is extended here; -1 stands for no parent.
    int add(const EpubNavEntry& entry, int parent, int depth, int kind)
    {
        TocNode node;
        node.title = entry.title;
        node.location = entry.path.isEmpty() ? std::nullopt : book.locationOf(entry.path, entry.fragment);
        node.kind = kind;
        node.depth = depth;
        node.parent = parent;
        const int index = static_cast<int>(nodes.size());
        nodes.push_back(std::move(node));
        if (parent >= 0)
            nodes[static_cast<std::size_t>(parent)].children.push_back(index);
        return index;
    }

    // Adds entry and its descendants; below gives the kind of every descendant.
    void addTree(const EpubNavEntry& entry, int parent, int depth, int kind, int below)
    {
        // The node goes in before its children, so the vector keeps the order of the contents;
        // finish() counts on that when it looks for the end of a range.
        const int index = add(entry, parent, depth, kind);
        for (const EpubNavEntry& child : entry.children)
            addTree(child, index, depth + 1, below, below);
    }

    // An entry of the body at chapter level: front or back matter by type,
    // else a chapter with sections below it.
    void addChapterLevel(const EpubNavEntry& entry, int parent, int depth)
    {
        const QStringList types = typesOf(entry);
        // Front matter is tested first, so an entry with types of both sets becomes kind 0, with
        // kind 1 below it.
        if (intersects(types, frontMatterTypes()))
            addTree(entry, parent, depth, 0, 1);
        else if (intersects(types, backMatterTypes()))
            addTree(entry, parent, depth, 1, 1);
        else
            addTree(entry, parent, depth, 3, 4);
    }

    void addTopLevel(const EpubNavEntry& entry)
    {
        static const QRegularExpression partTitle(
            QStringLiteral(R"(^(part|unit)\s+\S+)"), QRegularExpression::CaseInsensitiveOption);
        const QStringList types = typesOf(entry);
        // "Part One" or "unit 3" with children is a part. "Party Games" is not, for want of a
        // space after "part", and a childless "Part One" goes on to addChapterLevel() and becomes
        // a chapter unless its types say otherwise.
        const bool isPart = !entry.children.empty()
            && (types.contains(QLatin1String("part")) || partTitle.match(entry.title).hasMatch());
        if (isPart && !intersects(types, frontMatterTypes()) && !intersects(types, backMatterTypes())) {
            // The part has depth 1, its chapters depth 2 and their sections depth 3 and below.
            const int index = add(entry, -1, 1, 2);
            for (const EpubNavEntry& child : entry.children)
                addChapterLevel(child, index, 2);
            return;
        }
        addChapterLevel(entry, -1, 1);
    }
};

} // namespace

BookNavigation::BookNavigation(const EpubBook& book)
    : figures_(book.figures())
    , start_(book.startLocation())
    , end_(book.endLocation())
{
    Builder builder { book, toc_ };
    for (const EpubNavEntry& entry : book.package().toc)
        builder.addTopLevel(entry);
    for (int i = 0; i < static_cast<int>(toc_.size()); ++i) {
        if (toc_[static_cast<std::size_t>(i)].parent < 0)
            topLevel_.push_back(i);
    }

    for (const LocatedTarget& target : book.pageTargets())
        pages_.push_back({ target.label, target.location });
    finish();
}

// Takes the nodes as they are, including their parent and children links. No figures are passed,
// so figures() stays empty.
BookNavigation::BookNavigation(
    std::vector<TocNode> toc, std::vector<PageNode> pages, KRBookLocation start, KRBookLocation end)
    : toc_(std::move(toc))
    , pages_(std::move(pages))
    , start_(start)
    , end_(end)
{
    for (int i = 0; i < static_cast<int>(toc_.size()); ++i) {
        if (toc_[static_cast<std::size_t>(i)].parent < 0)
            topLevel_.push_back(i);
    }
    finish();
}

void BookNavigation::finish()
{
    // Pages without a place stay out of pagesInOrder_, so code that goes through it can
    // dereference the locations unchecked.
    for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
        if (pages_[static_cast<std::size_t>(i)].location)
            pagesInOrder_.push_back(i);
    }
    // Stable, so that pages sharing a start keep their book order and pageLabelFor() settles on
    // the last of them. The sort must come before the loop below, which already asks for labels.
    std::stable_sort(pagesInOrder_.begin(), pagesInOrder_.end(), [&](int a, int b) {
        return *pages_[static_cast<std::size_t>(a)].location < *pages_[static_cast<std::size_t>(b)].location;
    });

    // Ranges: from the entry to the next entry at the same or a shallower
    // depth (in reading order), else to the end of the book.
    for (std::size_t i = 0; i < toc_.size(); ++i) {
        TocNode& node = toc_[i];
        node.pageLabel = node.location ? pageLabelFor(*node.location) : QString();
        // An entry without a place gets a range from the start of the book, but no page label.
        const KRBookLocation from = node.location.value_or(start_);
        KRBookLocation to = end_;
        // Entries without a place cannot end a range and are passed over. With located entries of
        // depths 1, 2, 2, 1, the first ends at the fourth, the second at the third and the third
        // at the fourth.
        for (std::size_t j = i + 1; j < toc_.size(); ++j) {
            if (toc_[j].depth <= node.depth && toc_[j].location) {
                to = *toc_[j].location;
                break;
            }
        }
        // Where the next entry points to an earlier place, the range comes out empty rather than
        // reversed.
        node.range = KRBookTextRange(from, std::max(from, to));
    }
}

QString BookNavigation::pageLabelFor(const KRBookLocation& location) const
{
    QString label;
    // The first page that starts after location ends the search, which is right only because the
    // indexes are sorted by place.
    for (const int index : pagesInOrder_) {
        const PageNode& page = pages_[static_cast<std::size_t>(index)];
        if (location < *page.location)
            break;
        label = page.label;
    }
    return label;
}

// Walks the pages in print order but looks up their ends in order of place. For starts at 10, 20,
// 20 and 35, the positions 1 to 2 give the one span 20 to 35, as the second 20 is already in
// starts. Positions outside the list are clamped, and a run that is then empty gives no spans.
std::vector<KRBookTextRange> BookNavigation::pageSpans(int first, int last) const
{
    std::vector<KRBookTextRange> spans;
    const int count = static_cast<int>(pages_.size());
    first = std::max(first, 0);
    last = std::min(last, count - 1);
    std::vector<KRBookLocation> starts;
    for (int i = first; i <= last; ++i) {
        const auto& start = pages_[static_cast<std::size_t>(i)].location;
        if (!start || std::find(starts.begin(), starts.end(), *start) != starts.end())
            continue;
        starts.push_back(*start);
        // Holds when no page starts later; a page placed beyond the end of the book gets an empty
        // span.
        KRBookLocation end = std::max(end_, *start);
        for (const int index : pagesInOrder_) {
            const KRBookLocation& next = *pages_[static_cast<std::size_t>(index)].location;
            if (*start < next) {
                end = next;
                break;
            }
        }
        spans.emplace_back(*start, end);
    }
    return spans;
}

QString BookNavigation::chapterTitleFor(const KRBookLocation& location) const
{
    QString title;
    const KRBookLocation* best = nullptr;
    // Looks at all nodes without stopping early, since contents entries need not follow the order
    // of places.
    for (const TocNode& node : toc_) {
        if (node.kind == 4 || !node.location || location < *node.location)
            continue;
        // On equal places the later node wins: a part and its first chapter starting together give
        // the chapter's title, as the chapter follows its part in toc_.
        if (!best || !(*node.location < *best)) {
            best = &*node.location;
            title = node.title;
        }
    }
    return title;
}

} // namespace engine
