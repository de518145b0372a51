/*
 * Turns the XML and HTML parts of an EPUB into plain structures: the package with its manifest and
 * spine, the navigation, and the text, anchors and figures of a content document. The strict parts
 * run through a QXmlStreamReader set up by prepare and checked by finish, while nav and content
 * documents go through an HtmlTree that can fall back to HTML rules. parsePackage belongs before
 * the navigation parsers, which replace the table of contents and page list in the same
 * EpubPackageInfo but may keep its landmarks. A failure returns false with a message in *error.
 */
#include "engine/books/EpubParser.h"

#include "engine/books/ArchivePath.h"
#include "engine/books/HtmlEntities.h"
#include "engine/books/HtmlTree.h"
#include "log/Log.h"

#include <QRegularExpression>
#include <QXmlStreamEntityResolver>
#include <QXmlStreamReader>

#include <functional>

namespace engine {

namespace {

const QString kOpfNamespace = QStringLiteral("http://www.idpf.org/2007/opf");
// Bounds the recursion of readNavList and readNavPoint. Both start at depth 1 and descend while
// depth < 32, so levels 1 to 32 are kept and deeper ones are dropped without an error.
constexpr int kMaxNavDepth = 32;
// Counted in UTF-16 units of the built text, 16777216 of them, not in bytes of the source
// document.
constexpr int kMaxTextLength = 16 * 1024 * 1024;

// The named character references of HTML, which books use without declaring
// them. Unknown names stay an error, as in any XML document.
class HtmlEntityResolver : public QXmlStreamEntityResolver {
public:
    QString resolveUndeclaredEntity(const QString& name) override
    {
        // Qt passes the bare name, such as nbsp, and the lookup is made with nbsp; including the
        // semicolon. The default string for an unknown name leaves the entity unresolved.
        return htmlEntityText(name + QLatin1Char(';')).value_or(QString());
    }
};

// The reader keeps only a pointer to the resolver, so the resolver must live as long as the
// parsing goes on. Callers hold both as locals of one function.
void prepare(QXmlStreamReader& reader, HtmlEntityResolver& resolver)
{
    // With namespaces on, name() gives the local name, so a prefixed opf:metadata still matches
    // the plain name tests in the parsers.
    reader.setNamespaceProcessing(true);
    reader.setEntityResolver(&resolver);
    // Caps how far a declared entity may expand, so entities nested to blow up the text end in a
    // reader error.
    reader.setEntityExpansionLimit(4096);
}

// A read loop ends both at the end of the document and at a syntax error, because atEnd() is true
// for either. The parsers therefore call this after the loop to tell the two apart, and *error is
// written only in the second case.
bool finish(QXmlStreamReader& reader, const QString& what, QString* error)
{
    if (!reader.hasError())
        return true;
    *error = QStringLiteral("%1 is not well-formed XML (line %2: %3)")
                 .arg(what)
                 .arg(reader.lineNumber())
                 .arg(reader.errorString());
    return false;
}

QString simplified(const QString& text)
{
    return text.simplified();
}

// Splits at the space character only, and a run of spaces gives no empty entries: "nav  scripted"
// yields two tokens.
QStringList tokens(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Reads all text below the current element (which is consumed).
QString elementText(QXmlStreamReader& reader)
{
    // Child elements are included because a title may carry inline markup, which the default mode
    // of readElementText would report as an error. "A <i>B</i>" gives "A B".
    return simplified(reader.readElementText(QXmlStreamReader::IncludeChildElements));
}

// Returns the bare 10 or 13 characters, or an empty string when the text has another shape.
// "urn:isbn:978-0-306-40615-7" loses its 9-character prefix and its hyphens and becomes
// 9780306406157. Only the shape is tested, not the check digit.
QString normaliseIsbn(const QString& raw)
{
    QString text = raw.trimmed();
    if (text.startsWith(QLatin1String("urn:isbn:"), Qt::CaseInsensitive))
        text = text.mid(9);
    QString digits;
    for (const QChar c : text) {
        // An x is accepted at any place here; the length tests below decide where it may stand.
        if (c.isDigit() || c == QLatin1Char('X') || c == QLatin1Char('x'))
            digits.append(c.toUpper());
        else if (c != QLatin1Char('-') && c != QLatin1Char(' '))
            return QString();
    }
    if (digits.size() == 13 && !digits.contains(QLatin1Char('X')))
        return digits;
    // In the short form X may only be the last character, so the first nine are searched for it:
    // 080442957X passes, 08044295X7 does not.
    if (digits.size() == 10 && !digits.left(9).contains(QLatin1Char('X')))
        return digits;
    return QString();
}

// Fills the outputs in two stages, so a caller can tell three cases apart. An empty href leaves
// all three untouched, a refused one sets only *written, and an accepted one sets the path and
// fragment too.
void resolveTarget(const QString& href, const QString& folder, const QString& document, QString* path,
    QString* fragment, QString* written)
{
    if (href.isEmpty())
        return;
    *written = href;
    const auto reference = resolveArchiveHref(href, folder, document);
    if (!reference) {
        LOG_DEBUG("Refused navigation target \"{}\" in {}", href, document);
        return;
    }
    *path = reference->path;
    *fragment = reference->fragment;
}

} // namespace

// Checks size and nesting in a pass of its own, without building anything. A syntax error ends the
// count and still yields true, since the parsers that use finish report it themselves.
bool withinPackageBounds(const QByteArray& xml, const QString& what, QString* error)
{
    // Tested before the reader is made, so an oversized document costs no parsing.
    if (xml.size() > kMaxPackageDocumentBytes) {
        *error = QStringLiteral("%1 is too large (%2 bytes)").arg(what).arg(xml.size());
        return false;
    }
    QXmlStreamReader reader(xml);
    HtmlEntityResolver resolver;
    prepare(reader, resolver);
    int depth = 0;
    while (!reader.atEnd() && !reader.hasError()) {
        const auto token = reader.readNext();
        // The increment stands behind the && so that only start tags raise the depth. The root
        // element has depth 1, and an element exactly at the limit still passes.
        if (token == QXmlStreamReader::StartElement && ++depth > kMaxPackageDocumentDepth) {
            *error = QStringLiteral("%1 nests its elements more than %2 deep")
                         .arg(what)
                         .arg(kMaxPackageDocumentDepth);
            return false;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return true;
}

// Picks the first rootfile with the package media type, or failing that the first other rootfile
// with a path. *opfPath must be empty on entry, because a non-empty value counts as already found.
bool parseContainer(const QByteArray& xml, QString* opfPath, QString* error)
{
    QXmlStreamReader reader(xml);
    HtmlEntityResolver resolver;
    prepare(reader, resolver);
    QString fallback;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("rootfile")) {
            const QString fullPath = reader.attributes().value(QStringLiteral("full-path")).toString();
            const QString mediaType = reader.attributes().value(QStringLiteral("media-type")).toString();
            if (mediaType == QLatin1String("application/oebps-package+xml") && opfPath->isEmpty())
                *opfPath = fullPath;
            else if (fallback.isEmpty())
                fallback = fullPath;
        }
    }
    if (!finish(reader, QStringLiteral("META-INF/container.xml"), error))
        return false;
    if (opfPath->isEmpty())
        *opfPath = fallback;
    if (opfPath->isEmpty()) {
        *error = QStringLiteral("META-INF/container.xml names no package document");
        return false;
    }
    // The path is counted from the container root, hence the empty folder. A fragment is refused
    // as well, since the result has to name a whole entry.
    const auto reference = resolveArchiveHref(*opfPath, QString());
    if (!reference || !reference->fragment.isEmpty()) {
        *error = QStringLiteral("META-INF/container.xml names a package path outside the container");
        return false;
    }
    *opfPath = reference->path;
    return true;
}

// One EncryptionMethod outside the two font algorithms is enough to set *encrypted, and nothing
// later in the loop clears it. An element without an Algorithm attribute counts as encrypted too.
bool parseEncryption(const QByteArray& xml, bool* encrypted, QString* error)
{
    QXmlStreamReader reader(xml);
    HtmlEntityResolver resolver;
    prepare(reader, resolver);
    *encrypted = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("EncryptionMethod")) {
            const QString algorithm = reader.attributes().value(QStringLiteral("Algorithm")).toString();
            // Font obfuscation leaves every document readable.
            if (algorithm != QLatin1String("http://www.idpf.org/2008/embedding")
                && algorithm != QLatin1String("http://ns.adobe.com/pdf/enc#RC"))
                *encrypted = true;
        }
    }
    return finish(reader, QStringLiteral("META-INF/encryption.xml"), error);
}

// Works in two phases. The loop collects values and raw ids in document order, then the code after
// it resolves the references between them, since an id may be used before the element that bears
// it is read. *info should be fresh: lists are appended to, and fields such as the title keep a
// value that is already there.
bool parsePackage(const QByteArray& xml, const QString& opfPath, EpubPackageInfo* info, QString* error)
{
    QXmlStreamReader reader(xml);
    HtmlEntityResolver resolver;
    prepare(reader, resolver);
    const QString folder = archiveFolderOf(opfPath);
    info->opfPath = opfPath;

    QString uniqueId;
    QString coverId;
    QString ncxId;
    struct Creator {
        QString id;
        QString name;
        QString role;
    };
    std::vector<Creator> creators;
    // The key keeps the leading # of the refines attribute, so the lookup after the loop puts one
    // before the creator's id. A second role for the same creator replaces the first.
    QHash<QString, QString> roleRefines; // "#id" -> role
    QHash<QString, QString> identifiers; // id -> value
    QStringList allIdentifiers;
    bool sawPackage = false;
    // Name of the open metadata, manifest, spine or guide element, empty between them. It keeps an
    // element such as item or title from being read outside its own section.
    QString section;

    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            const auto name = reader.name();
            // End tags of title, creator and the like do not arrive here, because elementText has
            // already consumed them.
            if (name == QLatin1String("metadata") || name == QLatin1String("manifest")
                || name == QLatin1String("spine") || name == QLatin1String("guide"))
                section.clear();
            continue;
        }
        if (!reader.isStartElement())
            continue;
        const QString name = reader.name().toString();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (name == QLatin1String("package")) {
            sawPackage = true;
            info->version = attributes.value(QStringLiteral("version")).toString().trimmed();
            // "3.0" gives 3 and "2.0.1" gives 2. A missing or non-numeric version gives 0.
            info->majorVersion = info->version.section(QLatin1Char('.'), 0, 0).toInt();
            uniqueId = attributes.value(QStringLiteral("unique-identifier")).toString();
            continue;
        }
        if (name == QLatin1String("metadata") || name == QLatin1String("manifest")
            || name == QLatin1String("spine") || name == QLatin1String("guide")) {
            section = name;
            // The toc attribute holds a manifest id, not a path, and is looked up once the
            // manifest is complete.
            if (name == QLatin1String("spine"))
                ncxId = attributes.value(QStringLiteral("toc")).toString();
            continue;
        }
        if (section == QLatin1String("metadata")) {
            if (name == QLatin1String("meta")) {
                const QString metaName = attributes.value(QStringLiteral("name")).toString();
                const QString property = attributes.value(QStringLiteral("property")).toString();
                const QString refines = attributes.value(QStringLiteral("refines")).toString();
                if (metaName == QLatin1String("cover")) {
                    // This is the manifest id of the cover, resolved after the loop and used only
                    // if no item is marked cover-image.
                    coverId = attributes.value(QStringLiteral("content")).toString();
                } else if (!property.isEmpty()) {
                    // Consumes the element for any property, so its text is read once and then
                    // sorted by property name.
                    const QString value = elementText(reader);
                    if (property == QLatin1String("role") && !refines.isEmpty())
                        roleRefines.insert(refines, value);
                    else if (property == QLatin1String("rendition:layout"))
                        info->fixedLayout = value == QLatin1String("pre-paginated");
                }
                continue;
            }
            const QString id = attributes.value(QStringLiteral("id")).toString();
            // The first non-empty title wins. An empty one leaves the field open for the next, and
            // publisher, date and language follow the same rule.
            if (name == QLatin1String("title")) {
                const QString text = elementText(reader);
                if (info->title.isEmpty())
                    info->title = text;
            } else if (name == QLatin1String("creator")) {
                // The role sits in the OPF namespace, so it must be asked for with that namespace;
                // a plain role attribute is not matched.
                const QString role = attributes.value(kOpfNamespace, QStringLiteral("role")).toString();
                creators.push_back({ id, elementText(reader), role });
            } else if (name == QLatin1String("identifier")) {
                const QString scheme = attributes.value(kOpfNamespace, QStringLiteral("scheme")).toString();
                const QString text = elementText(reader);
                if (!id.isEmpty())
                    identifiers.insert(id, text);
                allIdentifiers.append(text);
                // Identifiers labelled as ISBN come first. If normaliseIsbn rejects the text the
                // field stays empty, and the next labelled identifier gets its turn.
                if (info->isbn.isEmpty()
                    && (scheme.compare(QLatin1String("ISBN"), Qt::CaseInsensitive) == 0
                        || text.startsWith(QLatin1String("urn:isbn:"), Qt::CaseInsensitive)))
                    info->isbn = normaliseIsbn(text);
            } else if (name == QLatin1String("publisher")) {
                const QString text = elementText(reader);
                if (info->publisher.isEmpty())
                    info->publisher = text;
            } else if (name == QLatin1String("date")) {
                const QString text = elementText(reader);
                if (info->date.isEmpty())
                    info->date = text;
            } else if (name == QLatin1String("language")) {
                const QString text = elementText(reader);
                if (info->language.isEmpty())
                    info->language = text;
            }
        } else if (section == QLatin1String("manifest") && name == QLatin1String("item")) {
            EpubManifestItem item;
            item.id = attributes.value(QStringLiteral("id")).toString();
            item.mediaType = attributes.value(QStringLiteral("media-type")).toString().trimmed();
            item.properties = tokens(attributes.value(QStringLiteral("properties")).toString());
            const QString href = attributes.value(QStringLiteral("href")).toString();
            const auto reference = resolveArchiveHref(href, folder);
            // A refused path does not fail the package. The item is kept with an empty path, and
            // only a spine entry that needs it turns this into an error below.
            if (reference)
                item.path = reference->path;
            else
                LOG_DEBUG("Refused manifest path \"{}\" of item \"{}\"", href, item.id);
            info->manifest.push_back(std::move(item));
        } else if (section == QLatin1String("spine") && name == QLatin1String("itemref")) {
            EpubSpineItem item;
            item.idref = attributes.value(QStringLiteral("idref")).toString();
            // A missing attribute counts as linear; only the exact value "no" clears the flag.
            item.linear = attributes.value(QStringLiteral("linear")) != QLatin1String("no");
            info->spine.push_back(std::move(item));
        } else if (section == QLatin1String("guide") && name == QLatin1String("reference")) {
            EpubNavTarget target;
            target.type = attributes.value(QStringLiteral("type")).toString().trimmed();
            target.label = attributes.value(QStringLiteral("title")).toString().simplified();
            resolveTarget(attributes.value(QStringLiteral("href")).toString(), folder, opfPath, &target.path,
                &target.fragment, &target.href);
            // Guide references are stored as landmarks, which parseNavDocument replaces if the nav
            // document has landmarks of its own.
            info->landmarks.push_back(std::move(target));
        }
    }
    // The cross references below rely on complete lists, so a broken document ends here. *info may
    // already be partly filled at that point.
    if (!finish(reader, opfPath, error))
        return false;
    // Catches XML that is well-formed but has no package element.
    if (!sawPackage) {
        *error = QStringLiteral("%1 is not a package document").arg(opfPath);
        return false;
    }

    // Falls back to the first identifier in the document when unique-identifier is missing, names
    // no known id or names an empty one.
    info->identifier = identifiers.value(uniqueId);
    if (info->identifier.isEmpty() && !allIdentifiers.isEmpty())
        info->identifier = allIdentifiers.first();
    // No labelled identifier fitted, so each one is tried by shape alone. A bare 978-0-306-40615-7
    // qualifies, while a urn:uuid: text is rejected at its first letter.
    if (info->isbn.isEmpty()) {
        for (const QString& text : std::as_const(allIdentifiers)) {
            info->isbn = normaliseIsbn(text);
            if (!info->isbn.isEmpty())
                break;
        }
    }
    // The creator's own role attribute goes before a refining meta. A creator without a role
    // counts as an author, and one with a role other than aut is left out.
    for (const Creator& creator : creators) {
        const QString role
            = !creator.role.isEmpty() ? creator.role : roleRefines.value(QLatin1Char('#') + creator.id);
        if ((role.isEmpty() || role == QLatin1String("aut")) && !creator.name.isEmpty())
            info->authors.append(creator.name);
    }

    // Holds pointers into info->manifest, so that vector must not grow or shrink while the map is
    // in use.
    QHash<QString, const EpubManifestItem*> byId;
    for (const EpubManifestItem& item : info->manifest) {
        // The first item wins when an id occurs twice. Items without an id stay out of the map but
        // can still serve as nav, cover or NCX below.
        if (!item.id.isEmpty() && !byId.contains(item.id))
            byId.insert(item.id, &item);
        if (item.path.isEmpty())
            continue;
        if (item.properties.contains(QLatin1String("nav")) && info->navPath.isEmpty())
            info->navPath = item.path;
        if (item.properties.contains(QLatin1String("cover-image")) && info->coverImagePath.isEmpty())
            info->coverImagePath = item.path;
        if (item.mediaType == QLatin1String("application/x-dtbncx+xml") && info->ncxPath.isEmpty())
            info->ncxPath = item.path;
    }
    // The item named by the spine's toc attribute overrides the one found by media type, provided
    // it has a usable path.
    if (!ncxId.isEmpty() && byId.contains(ncxId) && !byId.value(ncxId)->path.isEmpty())
        info->ncxPath = byId.value(ncxId)->path;
    if (info->coverImagePath.isEmpty() && !coverId.isEmpty() && byId.contains(coverId)) {
        const EpubManifestItem* item = byId.value(coverId);
        // The named item is taken only if it is an image, as the id could also point to a page
        // that shows the cover.
        if (item->mediaType.startsWith(QLatin1String("image/")))
            info->coverImagePath = item->path;
    }
    // Copies path and media type from the manifest into each spine entry, so later code needs no
    // lookup by id. An entry that cannot be resolved fails the whole package, because the reading
    // order would have a hole.
    for (EpubSpineItem& spineItem : info->spine) {
        // value() returns a null pointer for an unknown id, which the next test relies on.
        const EpubManifestItem* item = byId.value(spineItem.idref);
        if (!item) {
            *error = QStringLiteral("the spine names \"%1\", which the manifest lacks").arg(spineItem.idref);
            return false;
        }
        if (item->path.isEmpty()) {
            *error = QStringLiteral("the spine item \"%1\" has a path outside the container")
                         .arg(spineItem.idref);
            return false;
        }
        spineItem.path = item->path;
        spineItem.mediaType = item->mediaType;
    }
    if (info->spine.empty()) {
        *error = QStringLiteral("%1 has an empty spine").arg(opfPath);
        return false;
    }
    return true;
}

namespace {

// The entries of an <ol> of a nav element.
std::vector<EpubNavEntry> readNavList(
    const HtmlTree& tree, const HtmlNode& list, const QString& folder, const QString& navPath, int depth)
{
    // Walks the tree by node index, where a negative index means no further sibling. Only li
    // elements make entries.
    std::vector<EpubNavEntry> entries;
    for (int i = list.firstChild; i >= 0; i = tree.node(i).nextSibling) {
        const HtmlNode& item = tree.node(i);
        if (!item.is(u"li"))
            continue;
        EpubNavEntry entry;
        for (int j = item.firstChild; j >= 0; j = tree.node(j).nextSibling) {
            const HtmlNode& child = tree.node(j);
            // Title and target come from the first a or span that yields a title; one that yields
            // none lets the next one try. A span without href leaves the path empty, which makes a
            // heading without a target.
            if ((child.is(u"a") || child.is(u"span")) && entry.title.isEmpty()) {
                entry.epubType = child.attribute(u"epub:type").simplified();
                resolveTarget(
                    child.attribute(u"href"), folder, navPath, &entry.path, &entry.fragment, &entry.href);
                entry.title = simplified(tree.textContent(child));
                // Covers links that hold no text, for example only an image.
                if (entry.title.isEmpty())
                    entry.title = simplified(child.attribute(u"title"));
            } else if (child.is(u"ol") && depth < kMaxNavDepth) {
                entry.children = readNavList(tree, child, folder, navPath, depth + 1);
            }
        }
        // An li without a title is kept as well, so that the entries nested in it are not lost.
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Depth-first, with a parent before its children, which keeps the order of the nested lists in the
// flat result.
void flattenTargets(const std::vector<EpubNavEntry>& entries, std::vector<EpubNavTarget>* targets)
{
    for (const EpubNavEntry& entry : entries) {
        // The values must follow the member order of EpubNavTarget. Most are strings, so a swapped
        // pair would still compile.
        targets->push_back({ entry.title, entry.path, entry.fragment, entry.href, entry.epubType });
        flattenTargets(entry.children, targets);
    }
}

} // namespace

bool parseNavDocument(const QByteArray& xml, const QString& navPath, EpubPackageInfo* info, QString* error)
{
    // Read by HTML rules when it is not well-formed, as content documents are.
    const HtmlTree tree = HtmlTree::parse(xml);
    if (tree.isEmpty()) {
        *error = QStringLiteral("%1 holds no markup").arg(navPath);
        return false;
    }
    if (tree.reading() == HtmlTree::Reading::Html)
        LOG_INFO("{} is not well-formed XML ({}); read by HTML rules", navPath, tree.xmlError());
    const QString folder = archiveFolderOf(navPath);
    std::vector<EpubNavEntry> toc;
    std::vector<EpubNavTarget> pageList;
    std::vector<EpubNavTarget> landmarks;
    bool sawToc = false;
    for (int i = 0; i < tree.size(); ++i) {
        const HtmlNode& nav = tree.node(i);
        if (!nav.is(u"nav"))
            continue;
        // Climbs the parents to see whether this nav lies inside another one. Such an inner nav is
        // passed over and only outermost ones are read.
        bool nested = false;
        for (int p = nav.parent; p >= 0 && !nested; p = tree.node(p).parent)
            nested = tree.node(p).is(u"nav");
        if (nested)
            continue;
        const QStringList types = tokens(nav.attribute(u"epub:type").simplified());
        std::vector<EpubNavEntry> entries;
        for (int j = nav.firstChild; j >= 0; j = tree.node(j).nextSibling) {
            if (tree.node(j).is(u"ol"))
                entries = readNavList(tree, tree.node(j), folder, navPath, 1);
        }
        // The first toc wins. Types are tested as whole tokens, so an attribute with several
        // values still matches.
        if (types.contains(QLatin1String("toc")) && !sawToc) {
            sawToc = true;
            toc = std::move(entries);
        } else if (types.contains(QLatin1String("page-list"))) {
            flattenTargets(entries, &pageList);
        } else if (types.contains(QLatin1String("landmarks"))) {
            flattenTargets(entries, &landmarks);
        }
    }
    // Results are moved into *info only now, after the whole tree has been read. The table of
    // contents and page list are replaced even when empty.
    info->toc = std::move(toc);
    info->pageList = std::move(pageList);
    // Without landmarks in the nav document, those that parsePackage took from the guide stay in
    // place.
    if (!landmarks.empty())
        info->landmarks = std::move(landmarks);
    return true;
}

namespace {

// navLabel/text and content/@src of a navPoint or pageTarget; children go to
// the callback.
void readNcxPoint(QXmlStreamReader& reader, const QString& folder, const QString& ncxPath, QString* label,
    QString* path, QString* fragment, QString* written, const std::function<void()>& onChildPoint)
{
    // readNextStartElement returns false at the end tag of the current element. That works only if
    // each branch consumes its child completely, the callback included; otherwise the loop would
    // stop early or read at the wrong level.
    while (reader.readNextStartElement()) {
        const auto name = reader.name();
        if (name == QLatin1String("navLabel")) {
            while (reader.readNextStartElement()) {
                // The first non-empty text becomes the label; further ones, as in labels for other
                // languages, are skipped.
                if (reader.name() == QLatin1String("text") && label->isEmpty())
                    *label = elementText(reader);
                else
                    reader.skipCurrentElement();
            }
        } else if (name == QLatin1String("content")) {
            if (path->isEmpty())
                resolveTarget(reader.attributes().value(QStringLiteral("src")).toString(), folder, ncxPath,
                    path, fragment, written);
            // Reading the src attribute does not move the reader, so the element still has to be
            // skipped to its end tag.
            reader.skipCurrentElement();
        } else if (name == QLatin1String("navPoint") && onChildPoint) {
            // The callback is entered on the start tag of the child navPoint and must leave the
            // reader on its end tag. With a null callback such a child is skipped.
            onChildPoint();
        } else {
            reader.skipCurrentElement();
        }
    }
}

// Expects the reader on the start tag of a navPoint. It recurses through readNcxPoint, whose
// callback adds each child to the entry of this call.
EpubNavEntry readNavPoint(QXmlStreamReader& reader, const QString& folder, const QString& ncxPath, int depth)
{
    EpubNavEntry entry;
    // Read before readNcxPoint moves on, since the reader offers attributes only while it stands
    // on the start tag.
    entry.epubType = reader.attributes().value(QStringLiteral("class")).toString().simplified();
    readNcxPoint(reader, folder, ncxPath, &entry.title, &entry.path, &entry.fragment, &entry.href, [&] {
        // At the depth limit the whole subtree is skipped, which still leaves the reader where
        // readNcxPoint expects it.
        if (depth < kMaxNavDepth)
            entry.children.push_back(readNavPoint(reader, folder, ncxPath, depth + 1));
        else
            reader.skipCurrentElement();
    });
    return entry;
}

} // namespace

// Fills local lists and hands them to *info only after finish has passed, so a malformed NCX
// leaves *info unchanged. Landmarks are not touched, as none are read here.
bool parseNcx(const QByteArray& xml, const QString& ncxPath, EpubPackageInfo* info, QString* error)
{
    QXmlStreamReader reader(xml);
    HtmlEntityResolver resolver;
    prepare(reader, resolver);
    const QString folder = archiveFolderOf(ncxPath);
    std::vector<EpubNavEntry> toc;
    std::vector<EpubNavTarget> pageList;
    // The outer loop steps token by token and so finds navMap and pageList at whatever depth they
    // stand. Each inner loop ends on the matching end tag, from which this one goes on.
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("navMap")) {
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("navPoint"))
                    toc.push_back(readNavPoint(reader, folder, ncxPath, 1));
                else
                    reader.skipCurrentElement();
            }
        } else if (reader.name() == QLatin1String("pageList")) {
            while (reader.readNextStartElement()) {
                if (reader.name() != QLatin1String("pageTarget")) {
                    reader.skipCurrentElement();
                    continue;
                }
                EpubNavTarget target;
                target.type = reader.attributes().value(QStringLiteral("type")).toString();
                // Kept from the start tag for use as the label, in case the pageTarget has no
                // navLabel text.
                const QString value = reader.attributes().value(QStringLiteral("value")).toString();
                readNcxPoint(reader, folder, ncxPath, &target.label, &target.path, &target.fragment,
                    &target.href, nullptr);
                if (target.label.isEmpty())
                    target.label = value;
                pageList.push_back(std::move(target));
            }
        }
    }
    if (!finish(reader, ncxPath, error))
        return false;
    info->toc = std::move(toc);
    info->pageList = std::move(pageList);
    return true;
}

namespace {

// Tells which elements begin and end a line of the plain text. Table rows are listed but cells are
// not, so the cells of a row share one line.
bool isBlockElement(QStringView name)
{
    static const QStringList blocks = {
        QStringLiteral("p"),
        QStringLiteral("div"),
        QStringLiteral("h1"),
        QStringLiteral("h2"),
        QStringLiteral("h3"),
        QStringLiteral("h4"),
        QStringLiteral("h5"),
        QStringLiteral("h6"),
        QStringLiteral("li"),
        QStringLiteral("ul"),
        QStringLiteral("ol"),
        QStringLiteral("dl"),
        QStringLiteral("dt"),
        QStringLiteral("dd"),
        QStringLiteral("blockquote"),
        QStringLiteral("section"),
        QStringLiteral("article"),
        QStringLiteral("aside"),
        QStringLiteral("header"),
        QStringLiteral("footer"),
        QStringLiteral("nav"),
        QStringLiteral("main"),
        QStringLiteral("figure"),
        QStringLiteral("figcaption"),
        QStringLiteral("table"),
        QStringLiteral("tr"),
        QStringLiteral("caption"),
        QStringLiteral("pre"),
        QStringLiteral("hr"),
        QStringLiteral("address"),
        QStringLiteral("body"),
    };
    return blocks.contains(name);
}

// An element can qualify by tag name, by class or by epub:type. Where it stands in the caption is
// tested by the caller.
bool isCaptionTitleElement(const HtmlNode& element)
{
    static const QStringList titles = { QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
        QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("b"),
        QStringLiteral("strong"), QStringLiteral("header") };
    if (titles.contains(element.name))
        return true;
    const QStringList classes = tokens(element.attribute(u"class"));
    return classes.contains(QLatin1String("title")) || classes.contains(QLatin1String("caption-title"))
        || tokens(element.attribute(u"epub:type").simplified()).contains(QLatin1String("title"));
}

// Builds the plain text piece by piece and decides about white space from the last character
// already written. Collapsing therefore works across separate calls: "one " followed by " two"
// gives "one two".
class TextBuilder {
public:
    // keepSpace: the line ends preformatted text, whose spaces are content.
    void startLine(bool keepSpace = false)
    {
        // Does nothing at the start of the text or right after a line end, so nested blocks such
        // as a div around a p give one line end, not two.
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) {
            if (!keepSpace && text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            text.append(QLatin1Char('\n'));
        }
    }
    // Unlike startLine it adds a line end each time, so two br elements in a row leave an empty
    // line.
    void lineBreak()
    {
        if (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        text.append(QLatin1Char('\n'));
    }
    // Appends character data, collapsing white space unless preformatted.
    void append(QStringView data, bool preformatted)
    {
        if (preformatted) {
            text.append(data);
            return;
        }
        for (const QChar c : data) {
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
                || c == QLatin1Char('\r') || c == QLatin1Char('\f')) {
                // White space is dropped at the start of the text, after a space and after a line
                // end. A no-break space is not in the list above and is kept as a character.
                if (!text.isEmpty() && !text.endsWith(QLatin1Char(' ')) && !text.endsWith(QLatin1Char('\n')))
                    text.append(QLatin1Char(' '));
            } else {
                text.append(c);
            }
        }
    }

    // Its current size is the offset that the visitor records for anchors and figures.
    QString text;
};

// What is known so far about one open figure. Title and body gather raw text and have their white
// space simplified when the figure closes.
struct FigureState {
    EpubFigure figure;
    // A figure that still has no image when it closes is dropped.
    bool hasImage = false;
    int captionDepth = -1; // element depth of the figcaption, -1 outside
    int titleDepth = -1; // element depth of the caption title element
    bool titleSeen = false;
    QString title;
    QString body;
};

} // namespace

namespace {

// Makes the plain text, anchors and figures of a document by walking its tree.
class ContentTextVisitor : public HtmlVisitor {
public:
    // Keeps a reference to documentPath and a bare pointer to document, so both must outlive the
    // visitor.
    ContentTextVisitor(const QString& documentPath, EpubContentDocument* document)
        : documentPath_(documentPath)
        , folder_(archiveFolderOf(documentPath))
        , document_(document)
    {
    }

    bool tooLong() const { return tooLong_; }
    // Moves the text out of the builder, so it is meant to be called once, after the walk.
    QString takeText()
    {
        while (builder_.text.endsWith(QLatin1Char(' ')) || builder_.text.endsWith(QLatin1Char('\n')))
            builder_.text.chop(1);
        return std::move(builder_.text);
    }

    // The steps are ordered: line start first, then the offset for anchors, then the figure state
    // that uses this offset.
    bool enterElement(const HtmlNode& element) override
    {
        // Raised before the early return because leaveElement lowers it before its own skip test.
        // The two must stay paired, or the stored depths would match the wrong elements.
        ++depth_;
        const QString& name = element.name;
        if (tooLong_ || isSkipped(element))
            return false;
        if (isBlockElement(name))
            builder_.startLine();
        if (name == QLatin1String("br"))
            builder_.lineBreak();
        // Remembers the outermost pre only; one nested inside it changes nothing.
        if (name == QLatin1String("pre") && preDepth_ < 0)
            preDepth_ = depth_;
        // Taken after the line start, so an anchor points to the first character of its block.
        // After "One", a p with an id first adds the line end and gets offset 4, not 3.
        const int offset = static_cast<int>(builder_.text.size());
        const QString id = element.attribute(u"id");
        // The first element with a given id keeps it. The name attributes go into a table of their
        // own under the same rule.
        if (!id.isEmpty() && !document_->anchors.contains(id))
            document_->anchors.insert(id, offset);
        if (const QString anchorName = element.attribute(u"name");
            !anchorName.isEmpty() && !document_->names.contains(anchorName))
            document_->names.insert(anchorName, offset);

        if (name == QLatin1String("figure")) {
            FigureState state;
            state.figure.id = id;
            state.figure.offset = offset;
            figures_.push_back(std::move(state));
            // Pushed together with the figure state, and both are popped together in leaveElement.
            // The depth tells which end tag closes the figure.
            figureDepths_.push_back(depth_);
        } else if (!figures_.empty()) {
            // Images and captions belong to the innermost open figure.
            FigureState& state = figures_.back();
            if (!state.hasImage && (name == QLatin1String("img") || name == QLatin1String("image"))) {
                // An img uses src, while an SVG image uses xlink:href or plain href, so they are
                // tried in that order.
                QString src = element.attribute(u"src");
                if (src.isEmpty())
                    src = element.attribute(u"xlink:href");
                if (src.isEmpty())
                    src = element.attribute(u"href");
                const auto reference = resolveArchiveHref(src, folder_);
                // The flag is set only for a path that resolves, so after a refused image the next
                // one in the figure can take its place.
                if (reference) {
                    state.hasImage = true;
                    state.figure.imagePath = reference->path;
                    state.figure.altText = simplified(element.attribute(u"alt"));
                } else {
                    LOG_DEBUG("Refused image path \"{}\" in {}", src, documentPath_);
                }
            } else if (name == QLatin1String("figcaption") && state.captionDepth < 0) {
                state.captionDepth = depth_;
            } else if (state.captionDepth >= 0 && state.titleDepth < 0 && !state.titleSeen
                && depth_ == state.captionDepth + 1 && isCaptionTitleElement(element)
                && state.body.trimmed().isEmpty()) {
                // Reached only by a direct child of the figcaption with no caption text before it,
                // and once per figure. With the figcaption at depth 6, a strong at depth 7 can be
                // the title, but one inside a p at depth 8 cannot.
                state.titleDepth = depth_;
            }
        }
        return true;
    }

    void leaveElement(const HtmlNode& element) override
    {
        // Yields the depth that enterElement gave this same element, so it can be compared with
        // the stored depths.
        const int depth = depth_--;
        if (tooLong_ || isSkipped(element))
            return;
        if (isBlockElement(element.name))
            builder_.startLine(depth == preDepth_);
        // Cleared only after startLine has used it. The stored -1 matches no element, as depths
        // start at 1.
        if (depth == preDepth_)
            preDepth_ = -1;
        if (figures_.empty())
            return;
        FigureState& state = figures_.back();
        if (depth == state.titleDepth) {
            state.titleDepth = -1;
            state.titleSeen = true;
        }
        if (depth == state.captionDepth)
            state.captionDepth = -1;
        if (depth == figureDepths_.back()) {
            if (state.hasImage) {
                state.figure.captionTitle = state.title.simplified();
                state.figure.captionBody = state.body.simplified();
                // A caption without a marked title becomes the title as a whole, leaving the body
                // empty.
                if (state.figure.captionTitle.isEmpty()) {
                    state.figure.captionTitle = state.figure.captionBody;
                    state.figure.captionBody.clear();
                }
                // Figures are stored when they close, so a nested figure comes before the one
                // around it.
                document_->figures.push_back(std::move(state.figure));
            }
            // The reference state is no longer valid after this pop.
            figures_.pop_back();
            figureDepths_.pop_back();
        }
    }

    void text(const HtmlNode& node) override
    {
        if (tooLong_)
            return;
        builder_.append(node.text, preDepth_ >= 0);
        // Caption text goes into the figure in addition to the plain text. The title is tested
        // first because it lies within the caption, so its text does not also land in the body.
        if (!figures_.empty()) {
            FigureState& state = figures_.back();
            if (state.titleDepth >= 0)
                state.title += node.text;
            else if (state.captionDepth >= 0)
                state.body += node.text;
        }
        // Tested after appending, so the text can pass the limit by one node before the flag is
        // set. From then on the visitor only counts depths.
        if (builder_.text.size() > kMaxTextLength)
            tooLong_ = true;
    }

private:
    // Used by both enterElement and leaveElement, which have to agree on what is skipped. Leaving
    // out head keeps the title out of the text; contentDocumentFromTree reads it separately.
    static bool isSkipped(const HtmlNode& element)
    {
        return element.ns == HtmlNamespace::Html
            && (element.name == QLatin1String("head") || element.name == QLatin1String("script")
                || element.name == QLatin1String("style"));
    }

    const QString& documentPath_;
    const QString folder_;
    EpubContentDocument* document_;
    TextBuilder builder_;
    int depth_ = 0;
    // Depth of the outermost open pre, or -1 outside one; text is collapsed only while it is
    // negative.
    int preDepth_ = -1;
    bool tooLong_ = false;
    std::vector<FigureState> figures_; // open <figure> elements, innermost last
    std::vector<int> figureDepths_;
};

} // namespace

bool contentDocumentFromTree(
    const HtmlTree& tree, const QString& documentPath, EpubContentDocument* document, QString* error)
{
    for (int i = 0; i < tree.size(); ++i) {
        const HtmlNode& node = tree.node(i);
        // The namespace test passes over the title elements of embedded SVG drawings.
        if (node.is(u"title") && node.ns == HtmlNamespace::Html) {
            document->title = tree.textContent(node).simplified();
            break;
        }
    }
    ContentTextVisitor visitor(documentPath, document);
    tree.walk(visitor);
    // On this failure the title, anchors and figures gathered so far remain in *document, while
    // its text is not set.
    if (visitor.tooLong()) {
        *error = QStringLiteral("%1 has more text than allowed").arg(documentPath);
        return false;
    }
    document->text = visitor.takeText();
    // Kept for the life of the open book: without the slack of its growth.
    document->text.squeeze();
    return true;
}

// Parses the bytes and leaves the rest to contentDocumentFromTree, which a caller that already
// holds a tree can use directly. Malformed XML is only logged; a document without any markup is an
// error.
bool parseContentDocument(
    const QByteArray& xml, const QString& documentPath, EpubContentDocument* document, QString* error)
{
    const HtmlTree tree = HtmlTree::parse(xml);
    if (tree.reading() == HtmlTree::Reading::Html)
        LOG_INFO("{} is not well-formed XML ({}); read by HTML rules", documentPath, tree.xmlError());
    if (tree.isEmpty()) {
        *error = QStringLiteral("%1 holds no markup").arg(documentPath);
        return false;
    }
    return contentDocumentFromTree(tree, documentPath, document, error);
}

} // namespace engine
