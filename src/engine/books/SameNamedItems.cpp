/*
 * Picks, among manifest items that share a file name, the single one an unresolved reference
 * means, or none. noteNavigation must run first for the navigation to have a say: it fills
 * navigationDocument and navigationFolders in the package, which sameNamedItem later reads.
 * sameNamedItem gathers the candidates, then narrows them through a chain of keepBest calls, so an
 * earlier test outranks the later ones, and these only break its ties.
 */
#include "engine/books/SameNamedItems.h"

#include "engine/books/ArchivePath.h"

#include <QSet>

#include <algorithm>

namespace engine {

namespace {

QString fileNameOf(const QString& path)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole path is the name;
    // a path that ends in a slash gives an empty name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QStringList foldersOf(const QString& path)
{
    return archiveFolderOf(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// How many leading folders two paths share.
int sharedFolders(const QString& a, const QString& b)
{
    const QStringList x = foldersOf(a);
    const QStringList y = foldersOf(b);
    int n = 0;
    // Counting stops at the first difference: the folders a/de/text and a/fr/text share 1,
    // although the third ones agree again.
    while (n < x.size() && n < y.size() && x.at(n) == y.at(n))
        ++n;
    return n;
}

QString languageTag(QString tag)
{
    return tag.trimmed().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
}

// How well a path's folders name a language: 2 for a folder named as the
// language ("pt-BR", "pt_BR"), 1 for one named by its primary tag ("de"
// for "de-DE", "de-AT" for "de"), 0 for none.
int languageMatch(const QString& path, const QString& language)
{
    const QString wanted = languageTag(language);
    if (wanted.isEmpty())
        return 0;
    const QString primary = wanted.section(QLatin1Char('-'), 0, 0);
    int best = 0;
    for (const QString& folder : foldersOf(path)) {
        const QString tag = languageTag(folder);
        if (tag == wanted)
            return 2;
        if (tag.section(QLatin1Char('-'), 0, 0) == primary)
            best = 1;
    }
    return best;
}

// Keeps the candidates that score highest.
template <class Score> void keepBest(QStringList& candidates, Score score)
{
    if (candidates.size() < 2)
        return;
    std::vector<int> scores;
    scores.reserve(static_cast<std::size_t>(candidates.size()));
    for (const QString& c : candidates)
        scores.push_back(score(c));
    const int best = *std::max_element(scores.begin(), scores.end());
    QStringList kept;
    for (qsizetype i = 0; i < candidates.size(); ++i)
        if (scores[static_cast<std::size_t>(i)] == best)
            kept.push_back(candidates.at(i));
    candidates = kept;
}

} // namespace

std::optional<QString> sameNamedItem(
    const EpubPackageInfo& package, const QString& path, const QString& fromPath)
{
    const QString name = fileNameOf(path);
    if (name.isEmpty())
        return std::nullopt;
    QStringList candidates;
    // A path listed twice in the manifest counts once, or it would look like two items and end in
    // no answer.
    for (const EpubManifestItem& item : package.manifest)
        if (fileNameOf(item.path) == name && !candidates.contains(item.path))
            candidates.push_back(item.path);
    if (candidates.isEmpty())
        return std::nullopt;

    QSet<QString> spine;
    for (const EpubSpineItem& item : package.spine)
        spine.insert(item.path);
    // When no candidate is in the spine all score 0 and all stay, so a test that says nothing
    // removes nothing.
    keepBest(candidates, [&](const QString& c) { return spine.contains(c) ? 1 : 0; });
    keepBest(
        candidates, [&](const QString& c) { return package.navigationFolders.value(archiveFolderOf(c)); });
    if (!package.navigationDocument.isEmpty())
        keepBest(candidates, [&](const QString& c) { return sharedFolders(c, package.navigationDocument); });
    keepBest(candidates, [&](const QString& c) { return sharedFolders(c, fromPath); });
    keepBest(candidates, [&](const QString& c) { return languageMatch(c, package.language); });
    // Items that tie in all tests are left unresolved, not picked by manifest order.
    if (candidates.size() != 1)
        return std::nullopt;
    return candidates.front();
}

void noteNavigation(EpubPackageInfo& package, const QString& navigationDocument,
    const std::function<bool(const QString&)>& exists)
{
    package.navigationDocument = navigationDocument;
    package.navigationFolders.clear();
    std::vector<const EpubNavEntry*> pending;
    for (const EpubNavEntry& entry : package.toc)
        pending.push_back(&entry);
    // The tree is walked with a stack of its own instead of recursion; the visiting order is free,
    // as only counts per folder are kept.
    while (!pending.empty()) {
        const EpubNavEntry* entry = pending.back();
        pending.pop_back();
        if (!entry->path.isEmpty() && exists(entry->path))
            ++package.navigationFolders[archiveFolderOf(entry->path)];
        for (const EpubNavEntry& child : entry->children)
            pending.push_back(&child);
    }
}

} // namespace engine
