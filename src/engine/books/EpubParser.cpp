#include "engine/books/EpubParser.h"

#include "engine/books/ArchivePath.h"
#include "log/Log.h"

#include <QRegularExpression>
#include <QXmlStreamEntityResolver>
#include <QXmlStreamReader>

#include <functional>

namespace engine {

namespace {

const QString kOpsNamespace = QStringLiteral("http://www.idpf.org/2007/ops");
const QString kOpfNamespace = QStringLiteral("http://www.idpf.org/2007/opf");
constexpr int kMaxNavDepth = 32;
constexpr int kMaxTextLength = 16 * 1024 * 1024;

// The named character references of HTML that books use without declaring
// them. Unknown names stay an error, as in any XML document.
class HtmlEntityResolver : public QXmlStreamEntityResolver {
public:
    QString resolveUndeclaredEntity(const QString& name) override
    {
        static const QHash<QString, char16_t> table = {
            { QStringLiteral("nbsp"), 0x00a0 },
            { QStringLiteral("shy"), 0x00ad },
            { QStringLiteral("copy"), 0x00a9 },
            { QStringLiteral("reg"), 0x00ae },
            { QStringLiteral("trade"), 0x2122 },
            { QStringLiteral("deg"), 0x00b0 },
            { QStringLiteral("plusmn"), 0x00b1 },
            { QStringLiteral("times"), 0x00d7 },
            { QStringLiteral("divide"), 0x00f7 },
            { QStringLiteral("middot"), 0x00b7 },
            { QStringLiteral("bull"), 0x2022 },
            { QStringLiteral("hellip"), 0x2026 },
            { QStringLiteral("ndash"), 0x2013 },
            { QStringLiteral("mdash"), 0x2014 },
            { QStringLiteral("lsquo"), 0x2018 },
            { QStringLiteral("rsquo"), 0x2019 },
            { QStringLiteral("ldquo"), 0x201c },
            { QStringLiteral("rdquo"), 0x201d },
            { QStringLiteral("laquo"), 0x00ab },
            { QStringLiteral("raquo"), 0x00bb },
            { QStringLiteral("sect"), 0x00a7 },
            { QStringLiteral("para"), 0x00b6 },
            { QStringLiteral("eacute"), 0x00e9 },
            { QStringLiteral("egrave"), 0x00e8 },
            { QStringLiteral("aacute"), 0x00e1 },
            { QStringLiteral("agrave"), 0x00e0 },
            { QStringLiteral("ouml"), 0x00f6 },
            { QStringLiteral("uuml"), 0x00fc },
            { QStringLiteral("auml"), 0x00e4 },
            { QStringLiteral("szlig"), 0x00df },
            { QStringLiteral("ccedil"), 0x00e7 },
            { QStringLiteral("ntilde"), 0x00f1 },
            { QStringLiteral("minus"), 0x2212 },
            { QStringLiteral("larr"), 0x2190 },
            { QStringLiteral("rarr"), 0x2192 },
            { QStringLiteral("ensp"), 0x2002 },
            { QStringLiteral("emsp"), 0x2003 },
            { QStringLiteral("thinsp"), 0x2009 },
        };
        const auto found = table.constFind(name);
        if (found == table.constEnd())
            return QString();
        return QString(QChar(found.value()));
    }
};

void prepare(QXmlStreamReader& reader, HtmlEntityResolver& resolver)
{
    reader.setNamespaceProcessing(true);
    reader.setEntityResolver(&resolver);
    reader.setEntityExpansionLimit(4096);
}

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

QStringList tokens(const QString& text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString epubType(const QXmlStreamAttributes& attributes)
{
    QString value = attributes.value(kOpsNamespace, QStringLiteral("type")).toString();
    if (value.isEmpty())
        value = attributes.value(QStringLiteral("epub:type")).toString();
    return value.simplified();
}

// Reads all text below the current element (which is consumed).
QString elementText(QXmlStreamReader& reader)
{
    return simplified(reader.readElementText(QXmlStreamReader::IncludeChildElements));
}

QString normaliseIsbn(const QString& raw)
{
    QString text = raw.trimmed();
    if (text.startsWith(QLatin1String("urn:isbn:"), Qt::CaseInsensitive))
        text = text.mid(9);
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit() || c == QLatin1Char('X') || c == QLatin1Char('x'))
            digits.append(c.toUpper());
        else if (c != QLatin1Char('-') && c != QLatin1Char(' '))
            return QString();
    }
    if (digits.size() == 13 && !digits.contains(QLatin1Char('X')))
        return digits;
    if (digits.size() == 10 && !digits.left(9).contains(QLatin1Char('X')))
        return digits;
    return QString();
}

void resolveTarget(
    const QString& href, const QString& folder, const QString& document, QString* path, QString* fragment)
{
    if (href.isEmpty())
        return;
    const auto reference = resolveArchiveHref(href, folder, document);
    if (!reference) {
        LOG_DEBUG("Refused navigation target \"{}\" in {}", href, document);
        return;
    }
    *path = reference->path;
    *fragment = reference->fragment;
}

} // namespace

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
    const auto reference = resolveArchiveHref(*opfPath, QString());
    if (!reference || !reference->fragment.isEmpty()) {
        *error = QStringLiteral("META-INF/container.xml names a package path outside the container");
        return false;
    }
    *opfPath = reference->path;
    return true;
}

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
    QHash<QString, QString> roleRefines; // "#id" -> role
    QHash<QString, QString> identifiers; // id -> value
    QStringList allIdentifiers;
    bool sawPackage = false;
    QString section;

    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            const auto name = reader.name();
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
            info->majorVersion = info->version.section(QLatin1Char('.'), 0, 0).toInt();
            uniqueId = attributes.value(QStringLiteral("unique-identifier")).toString();
            continue;
        }
        if (name == QLatin1String("metadata") || name == QLatin1String("manifest")
            || name == QLatin1String("spine") || name == QLatin1String("guide")) {
            section = name;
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
                    coverId = attributes.value(QStringLiteral("content")).toString();
                } else if (!property.isEmpty()) {
                    const QString value = elementText(reader);
                    if (property == QLatin1String("role") && !refines.isEmpty())
                        roleRefines.insert(refines, value);
                    else if (property == QLatin1String("rendition:layout"))
                        info->fixedLayout = value == QLatin1String("pre-paginated");
                }
                continue;
            }
            const QString id = attributes.value(QStringLiteral("id")).toString();
            if (name == QLatin1String("title")) {
                const QString text = elementText(reader);
                if (info->title.isEmpty())
                    info->title = text;
            } else if (name == QLatin1String("creator")) {
                const QString role = attributes.value(kOpfNamespace, QStringLiteral("role")).toString();
                creators.push_back({ id, elementText(reader), role });
            } else if (name == QLatin1String("identifier")) {
                const QString scheme = attributes.value(kOpfNamespace, QStringLiteral("scheme")).toString();
                const QString text = elementText(reader);
                if (!id.isEmpty())
                    identifiers.insert(id, text);
                allIdentifiers.append(text);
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
            if (reference)
                item.path = reference->path;
            else
                LOG_DEBUG("Refused manifest path \"{}\" of item \"{}\"", href, item.id);
            info->manifest.push_back(std::move(item));
        } else if (section == QLatin1String("spine") && name == QLatin1String("itemref")) {
            EpubSpineItem item;
            item.idref = attributes.value(QStringLiteral("idref")).toString();
            item.linear = attributes.value(QStringLiteral("linear")) != QLatin1String("no");
            info->spine.push_back(std::move(item));
        } else if (section == QLatin1String("guide") && name == QLatin1String("reference")) {
            EpubNavTarget target;
            target.type = attributes.value(QStringLiteral("type")).toString().trimmed();
            target.label = attributes.value(QStringLiteral("title")).toString().simplified();
            resolveTarget(attributes.value(QStringLiteral("href")).toString(), folder, opfPath, &target.path,
                &target.fragment);
            info->landmarks.push_back(std::move(target));
        }
    }
    if (!finish(reader, opfPath, error))
        return false;
    if (!sawPackage) {
        *error = QStringLiteral("%1 is not a package document").arg(opfPath);
        return false;
    }

    info->identifier = identifiers.value(uniqueId);
    if (info->identifier.isEmpty() && !allIdentifiers.isEmpty())
        info->identifier = allIdentifiers.first();
    if (info->isbn.isEmpty()) {
        for (const QString& text : std::as_const(allIdentifiers)) {
            info->isbn = normaliseIsbn(text);
            if (!info->isbn.isEmpty())
                break;
        }
    }
    for (const Creator& creator : creators) {
        const QString role
            = !creator.role.isEmpty() ? creator.role : roleRefines.value(QLatin1Char('#') + creator.id);
        if ((role.isEmpty() || role == QLatin1String("aut")) && !creator.name.isEmpty())
            info->authors.append(creator.name);
    }

    QHash<QString, const EpubManifestItem*> byId;
    for (const EpubManifestItem& item : info->manifest) {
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
    if (!ncxId.isEmpty() && byId.contains(ncxId) && !byId.value(ncxId)->path.isEmpty())
        info->ncxPath = byId.value(ncxId)->path;
    if (info->coverImagePath.isEmpty() && !coverId.isEmpty() && byId.contains(coverId)) {
        const EpubManifestItem* item = byId.value(coverId);
        if (item->mediaType.startsWith(QLatin1String("image/")))
            info->coverImagePath = item->path;
    }
    for (EpubSpineItem& spineItem : info->spine) {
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

// <ol> of a nav element, with the reader on its start element.
std::vector<EpubNavEntry> readNavList(
    QXmlStreamReader& reader, const QString& folder, const QString& navPath, int depth)
{
    std::vector<EpubNavEntry> entries;
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("li")) {
            reader.skipCurrentElement();
            continue;
        }
        EpubNavEntry entry;
        while (reader.readNextStartElement()) {
            const auto name = reader.name();
            if ((name == QLatin1String("a") || name == QLatin1String("span")) && entry.title.isEmpty()) {
                const QXmlStreamAttributes attributes = reader.attributes();
                entry.epubType = epubType(attributes);
                resolveTarget(attributes.value(QStringLiteral("href")).toString(), folder, navPath,
                    &entry.path, &entry.fragment);
                entry.title = elementText(reader);
                if (entry.title.isEmpty())
                    entry.title = simplified(attributes.value(QStringLiteral("title")).toString());
            } else if (name == QLatin1String("ol") && depth < kMaxNavDepth) {
                entry.children = readNavList(reader, folder, navPath, depth + 1);
            } else {
                reader.skipCurrentElement();
            }
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

void flattenTargets(const std::vector<EpubNavEntry>& entries, std::vector<EpubNavTarget>* targets)
{
    for (const EpubNavEntry& entry : entries) {
        targets->push_back({ entry.title, entry.path, entry.fragment, entry.epubType });
        flattenTargets(entry.children, targets);
    }
}

} // namespace

bool parseNavDocument(const QByteArray& xml, const QString& navPath, EpubPackageInfo* info, QString* error)
{
    QXmlStreamReader reader(xml);
    HtmlEntityResolver resolver;
    prepare(reader, resolver);
    const QString folder = archiveFolderOf(navPath);
    std::vector<EpubNavEntry> toc;
    std::vector<EpubNavTarget> pageList;
    std::vector<EpubNavTarget> landmarks;
    bool sawToc = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != QLatin1String("nav"))
            continue;
        const QStringList types = tokens(epubType(reader.attributes()));
        std::vector<EpubNavEntry> entries;
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("ol"))
                entries = readNavList(reader, folder, navPath, 1);
            else
                reader.skipCurrentElement();
        }
        if (types.contains(QLatin1String("toc")) && !sawToc) {
            sawToc = true;
            toc = std::move(entries);
        } else if (types.contains(QLatin1String("page-list"))) {
            flattenTargets(entries, &pageList);
        } else if (types.contains(QLatin1String("landmarks"))) {
            flattenTargets(entries, &landmarks);
        }
    }
    if (!finish(reader, navPath, error))
        return false;
    info->toc = std::move(toc);
    info->pageList = std::move(pageList);
    if (!landmarks.empty())
        info->landmarks = std::move(landmarks);
    return true;
}

namespace {

// navLabel/text and content/@src of a navPoint or pageTarget; children go to
// the callback.
void readNcxPoint(QXmlStreamReader& reader, const QString& folder, const QString& ncxPath, QString* label,
    QString* path, QString* fragment, const std::function<void()>& onChildPoint)
{
    while (reader.readNextStartElement()) {
        const auto name = reader.name();
        if (name == QLatin1String("navLabel")) {
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("text") && label->isEmpty())
                    *label = elementText(reader);
                else
                    reader.skipCurrentElement();
            }
        } else if (name == QLatin1String("content")) {
            if (path->isEmpty())
                resolveTarget(reader.attributes().value(QStringLiteral("src")).toString(), folder, ncxPath,
                    path, fragment);
            reader.skipCurrentElement();
        } else if (name == QLatin1String("navPoint") && onChildPoint) {
            onChildPoint();
        } else {
            reader.skipCurrentElement();
        }
    }
}

EpubNavEntry readNavPoint(QXmlStreamReader& reader, const QString& folder, const QString& ncxPath, int depth)
{
    EpubNavEntry entry;
    entry.epubType = reader.attributes().value(QStringLiteral("class")).toString().simplified();
    readNcxPoint(reader, folder, ncxPath, &entry.title, &entry.path, &entry.fragment, [&] {
        if (depth < kMaxNavDepth)
            entry.children.push_back(readNavPoint(reader, folder, ncxPath, depth + 1));
        else
            reader.skipCurrentElement();
    });
    return entry;
}

} // namespace

bool parseNcx(const QByteArray& xml, const QString& ncxPath, EpubPackageInfo* info, QString* error)
{
    QXmlStreamReader reader(xml);
    HtmlEntityResolver resolver;
    prepare(reader, resolver);
    const QString folder = archiveFolderOf(ncxPath);
    std::vector<EpubNavEntry> toc;
    std::vector<EpubNavTarget> pageList;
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
                const QString value = reader.attributes().value(QStringLiteral("value")).toString();
                readNcxPoint(reader, folder, ncxPath, &target.label, &target.path, &target.fragment, nullptr);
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

bool isCaptionTitleElement(QStringView name, const QXmlStreamAttributes& attributes)
{
    static const QStringList titles = { QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
        QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"), QStringLiteral("b"),
        QStringLiteral("strong"), QStringLiteral("header") };
    if (titles.contains(name))
        return true;
    const QStringList classes = tokens(attributes.value(QStringLiteral("class")).toString());
    return classes.contains(QLatin1String("title")) || classes.contains(QLatin1String("caption-title"))
        || tokens(epubType(attributes)).contains(QLatin1String("title"));
}

class TextBuilder {
public:
    // keepSpace: the line ends preformatted text, whose spaces are content.
    void startLine(bool keepSpace = false)
    {
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) {
            if (!keepSpace && text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            text.append(QLatin1Char('\n'));
        }
    }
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
                if (!text.isEmpty() && !text.endsWith(QLatin1Char(' ')) && !text.endsWith(QLatin1Char('\n')))
                    text.append(QLatin1Char(' '));
            } else {
                text.append(c);
            }
        }
    }

    QString text;
};

struct FigureState {
    EpubFigure figure;
    bool hasImage = false;
    int captionDepth = -1; // element depth of the figcaption, -1 outside
    int titleDepth = -1; // element depth of the caption title element
    bool titleSeen = false;
    QString title;
    QString body;
};

} // namespace

bool parseContentDocument(
    const QByteArray& xml, const QString& documentPath, EpubContentDocument* document, QString* error)
{
    QXmlStreamReader reader(xml);
    HtmlEntityResolver resolver;
    prepare(reader, resolver);
    const QString folder = archiveFolderOf(documentPath);
    TextBuilder builder;
    int depth = 0;
    int skipDepth = -1; // inside head, script or style
    int titleDepth = -1; // inside head/title
    int preDepth = -1;
    std::vector<FigureState> figures; // open <figure> elements, innermost last
    std::vector<int> figureDepths;

    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView name = reader.name();
            const QXmlStreamAttributes attributes = reader.attributes();
            if (skipDepth >= 0) {
                if (titleDepth < 0 && name == QLatin1String("title"))
                    titleDepth = depth;
                continue;
            }
            if (name == QLatin1String("head") || name == QLatin1String("script")
                || name == QLatin1String("style")) {
                skipDepth = depth;
                continue;
            }
            if (isBlockElement(name))
                builder.startLine();
            if (name == QLatin1String("br"))
                builder.lineBreak();
            if (name == QLatin1String("pre") && preDepth < 0)
                preDepth = depth;
            const int offset = static_cast<int>(builder.text.size());
            QString id = attributes.value(QStringLiteral("id")).toString();
            if (id.isEmpty() && name == QLatin1String("a"))
                id = attributes.value(QStringLiteral("name")).toString();
            if (!id.isEmpty() && !document->anchors.contains(id))
                document->anchors.insert(id, offset);

            if (name == QLatin1String("figure")) {
                FigureState state;
                state.figure.id = id;
                state.figure.offset = offset;
                figures.push_back(std::move(state));
                figureDepths.push_back(depth);
            } else if (!figures.empty()) {
                FigureState& state = figures.back();
                if (!state.hasImage && (name == QLatin1String("img") || name == QLatin1String("image"))) {
                    QString src = attributes.value(QStringLiteral("src")).toString();
                    if (src.isEmpty())
                        src = attributes
                                  .value(
                                      QStringLiteral("http://www.w3.org/1999/xlink"), QStringLiteral("href"))
                                  .toString();
                    if (src.isEmpty())
                        src = attributes.value(QStringLiteral("href")).toString();
                    const auto reference = resolveArchiveHref(src, folder);
                    if (reference) {
                        state.hasImage = true;
                        state.figure.imagePath = reference->path;
                        state.figure.altText = simplified(attributes.value(QStringLiteral("alt")).toString());
                    } else {
                        LOG_DEBUG("Refused image path \"{}\" in {}", src, documentPath);
                    }
                } else if (name == QLatin1String("figcaption") && state.captionDepth < 0) {
                    state.captionDepth = depth;
                } else if (state.captionDepth >= 0 && state.titleDepth < 0 && !state.titleSeen
                    && depth == state.captionDepth + 1 && isCaptionTitleElement(name, attributes)
                    && state.body.trimmed().isEmpty()) {
                    state.titleDepth = depth;
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = reader.name();
            if (depth == titleDepth)
                titleDepth = -1;
            if (depth == skipDepth) {
                skipDepth = -1;
            } else if (skipDepth < 0) {
                if (isBlockElement(name))
                    builder.startLine(depth == preDepth);
                if (depth == preDepth)
                    preDepth = -1;
                if (!figures.empty()) {
                    FigureState& state = figures.back();
                    if (depth == state.titleDepth) {
                        state.titleDepth = -1;
                        state.titleSeen = true;
                    }
                    if (depth == state.captionDepth)
                        state.captionDepth = -1;
                    if (depth == figureDepths.back()) {
                        if (state.hasImage) {
                            state.figure.captionTitle = state.title.simplified();
                            state.figure.captionBody = state.body.simplified();
                            if (state.figure.captionTitle.isEmpty()) {
                                state.figure.captionTitle = state.figure.captionBody;
                                state.figure.captionBody.clear();
                            }
                            document->figures.push_back(std::move(state.figure));
                        }
                        figures.pop_back();
                        figureDepths.pop_back();
                    }
                }
            }
            --depth;
        } else if (token == QXmlStreamReader::Characters) {
            if (titleDepth >= 0) {
                document->title += reader.text();
                continue;
            }
            if (skipDepth >= 0)
                continue;
            builder.append(reader.text(), preDepth >= 0);
            if (!figures.empty()) {
                FigureState& state = figures.back();
                if (state.titleDepth >= 0)
                    state.title += reader.text();
                else if (state.captionDepth >= 0)
                    state.body += reader.text();
            }
            if (builder.text.size() > kMaxTextLength) {
                *error = QStringLiteral("%1 has more text than allowed").arg(documentPath);
                return false;
            }
        }
    }
    if (!finish(reader, documentPath, error))
        return false;
    while (builder.text.endsWith(QLatin1Char(' ')) || builder.text.endsWith(QLatin1Char('\n')))
        builder.text.chop(1);
    document->title = document->title.simplified();
    document->text = std::move(builder.text);
    return true;
}

} // namespace engine
