#include "engine/pageview/XhtmlConverter.h"

#include "engine/pageview/BookResources.h"

#include <QFont>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace engine {

namespace {

const QSet<QString>& blockAliases()
{
    static const QSet<QString> names = { QStringLiteral("section"), QStringLiteral("article"),
        QStringLiteral("aside"), QStringLiteral("nav"), QStringLiteral("header"), QStringLiteral("footer"),
        QStringLiteral("main"), QStringLiteral("figure"), QStringLiteral("figcaption"),
        QStringLiteral("hgroup"), QStringLiteral("details"), QStringLiteral("summary"),
        QStringLiteral("address"), QStringLiteral("dialog"), QStringLiteral("search") };
    return names;
}

const QSet<QString>& droppedElements()
{
    static const QSet<QString> names = { QStringLiteral("script"), QStringLiteral("template"),
        QStringLiteral("object"), QStringLiteral("embed"), QStringLiteral("iframe"), QStringLiteral("video"),
        QStringLiteral("audio"), QStringLiteral("canvas"), QStringLiteral("applet"), QStringLiteral("frame"),
        QStringLiteral("frameset"), QStringLiteral("title"), QStringLiteral("meta"), QStringLiteral("base"),
        QStringLiteral("input"), QStringLiteral("select"), QStringLiteral("button"), QStringLiteral("style"),
        QStringLiteral("link") };
    return names;
}

const QSet<QString>& voidElements()
{
    static const QSet<QString> names = { QStringLiteral("br"), QStringLiteral("hr"), QStringLiteral("img"),
        QStringLiteral("col"), QStringLiteral("wbr") };
    return names;
}

const QSet<QString>& keptAttributes()
{
    static const QSet<QString> names = { QStringLiteral("id"), QStringLiteral("class"),
        QStringLiteral("style"), QStringLiteral("dir"), QStringLiteral("lang"), QStringLiteral("alt"),
        QStringLiteral("title"), QStringLiteral("colspan"), QStringLiteral("rowspan"),
        QStringLiteral("align"), QStringLiteral("valign"), QStringLiteral("start"), QStringLiteral("type"),
        QStringLiteral("value"), QStringLiteral("border"), QStringLiteral("cellpadding"),
        QStringLiteral("cellspacing"), QStringLiteral("name") };
    return names;
}

QString escapeText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else if (c == QLatin1Char('"'))
            out += QStringLiteral("&quot;");
        else
            out += c;
    }
    return out;
}

bool styleHides(const QString& style)
{
    static const QRegularExpression none(
        QStringLiteral("(^|;)\\s*display\\s*:\\s*none\\b"), QRegularExpression::CaseInsensitiveOption);
    return none.match(style).hasMatch();
}

bool styleRightToLeft(const QString& style, bool* set)
{
    static const QRegularExpression dir(
        QStringLiteral("(^|;)\\s*direction\\s*:\\s*(rtl|ltr)\\b"), QRegularExpression::CaseInsensitiveOption);
    const auto m = dir.match(style);
    *set = m.hasMatch();
    return *set && m.captured(2).compare(QLatin1String("rtl"), Qt::CaseInsensitive) == 0;
}

// Removes sizes from an image's style (the loader fits it into the page).
QString withoutSizes(const QString& style)
{
    static const QRegularExpression sizes(
        QStringLiteral("(^|;)\\s*(width|height|max-width|max-height)\\s*:[^;]*"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = style;
    out.replace(sizes, QStringLiteral("\\1"));
    return out;
}

} // namespace

// Simple selectors (tag, .class, #id, tag.class, tag#id) of display:none rules.
struct XhtmlConverter::HiddenRules {
    QSet<QString> tags;
    QSet<QString> classes;
    QSet<QString> ids;
    QSet<QString> tagClasses; // "tag.class"

    void add(const QString& css)
    {
        static const QRegularExpression comments(
            QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption);
        QString text = css;
        text.remove(comments);
        static const QRegularExpression rule(QStringLiteral("([^{}@]+)\\{([^{}]*)\\}"));
        auto it = rule.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            if (!styleHides(m.captured(2).trimmed()))
                continue;
            for (QString selector : m.captured(1).split(QLatin1Char(','))) {
                selector = selector.trimmed();
                static const QRegularExpression simple(
                    QStringLiteral("^([A-Za-z][A-Za-z0-9]*)?(?:([.#])([A-Za-z0-9_-]+))?$"));
                const auto s = simple.match(selector);
                if (!s.hasMatch() || selector.isEmpty())
                    continue;
                const QString tag = s.captured(1).toLower();
                const QString kind = s.captured(2);
                const QString name = s.captured(3);
                if (kind.isEmpty())
                    tags.insert(tag);
                else if (kind == QLatin1String("#"))
                    ids.insert(name);
                else if (tag.isEmpty())
                    classes.insert(name);
                else
                    tagClasses.insert(tag + QLatin1Char('.') + name);
            }
        }
    }

    bool hides(const QString& tag, const QString& id, const QString& classAttr) const
    {
        if (tags.contains(tag) || (!id.isEmpty() && ids.contains(id)))
            return true;
        for (const QString& c : classAttr.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (classes.contains(c) || tagClasses.contains(tag + QLatin1Char('.') + c))
                return true;
        return false;
    }
};

XhtmlConverter::XhtmlConverter(BookResources* resources, QString documentPath)
    : resources_(resources)
    , documentPath_(std::move(documentPath))
{
}

QString XhtmlConverter::processStyleSheet(const QString& css, const QString& sheetPath)
{
    QString out = css;
    // @font-face: register the font under the family it declares.
    static const QRegularExpression fontFace(
        QStringLiteral("@font-face\\s*\\{([^}]*)\\}"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression familyDecl(QStringLiteral("font-family\\s*:\\s*['\"]?([^;'\"]+)['\"]?"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression urlRef(
        QStringLiteral("url\\(\\s*(['\"]?)([^'\")]*)\\1\\s*\\)"), QRegularExpression::CaseInsensitiveOption);
    auto faces = fontFace.globalMatch(out);
    while (faces.hasNext()) {
        const auto face = faces.next();
        const auto fam = familyDecl.match(face.captured(1));
        const auto src = urlRef.match(face.captured(1));
        if (!fam.hasMatch() || !src.hasMatch() || !resources_)
            continue;
        const auto path = BookResources::resolve(src.captured(2), sheetPath);
        if (!path)
            continue;
        const QString registered = resources_->registerFont(*path);
        const QString declared = fam.captured(1).trimmed();
        if (!registered.isEmpty() && registered != declared) {
            fontFamilies_.insert(declared, registered);
            QFont::insertSubstitution(declared, registered);
        }
    }
    out.remove(fontFace);
    // Every other url(): into the container, or nothing.
    QString result;
    qsizetype last = 0;
    auto urls = urlRef.globalMatch(out);
    while (urls.hasNext()) {
        const auto m = urls.next();
        result += out.mid(last, m.capturedStart() - last);
        const auto path = BookResources::resolve(m.captured(2), sheetPath);
        result += path ? QStringLiteral("url(\"%1\")").arg(BookResources::internalUrl(*path))
                       : QStringLiteral("none");
        last = m.capturedEnd();
    }
    result += out.mid(last);
    // @import would reach outside the pass; drop it.
    static const QRegularExpression imports(
        QStringLiteral("@import[^;]*;"), QRegularExpression::CaseInsensitiveOption);
    result.remove(imports);
    return result;
}

ConvertedDocument XhtmlConverter::convert(const QByteArray& xhtml, bool bookRightToLeft)
{
    ConvertedDocument out;
    out.rightToLeft = bookRightToLeft;
    HiddenRules hidden;
    QString styles;

    // First pass: the style sheets (linked and inline), for the hiding rules.
    {
        QXmlStreamReader reader(xhtml);
        while (!reader.atEnd()) {
            reader.readNext();
            if (!reader.isStartElement())
                continue;
            const QString name = reader.name().toString().toLower();
            if (name == QLatin1String("link")) {
                const auto attrs = reader.attributes();
                if (!attrs.value(QStringLiteral("rel"))
                         .toString()
                         .contains(QStringLiteral("stylesheet"), Qt::CaseInsensitive))
                    continue;
                const auto path
                    = BookResources::resolve(attrs.value(QStringLiteral("href")).toString(), documentPath_);
                if (!path || !resources_)
                    continue;
                if (const auto data = resources_->read(*path)) {
                    const QString css = processStyleSheet(QString::fromUtf8(*data), *path);
                    hidden.add(css);
                    styles += css + QLatin1Char('\n');
                }
            } else if (name == QLatin1String("style")) {
                const QString css = processStyleSheet(reader.readElementText(), documentPath_);
                hidden.add(css);
                styles += css + QLatin1Char('\n');
            } else if (name == QLatin1String("body")) {
                break;
            }
        }
    }

    QString html;
    html.reserve(xhtml.size() + 256);
    html += QStringLiteral("<html><head><style>");
    html += QString(styles).replace(QStringLiteral("</"), QStringLiteral("<\\/"));
    html += QStringLiteral("</style></head><body>");

    QXmlStreamReader reader(xhtml);
    bool inBody = false;
    int skipDepth = 0; // > 0 while inside dropped content
    int mathDepth = 0;
    QString mathText;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QString name = reader.name().toString().toLower();
            const auto attrs = reader.attributes();
            if (name == QLatin1String("html")) {
                const QString dir = attrs.value(QStringLiteral("dir")).toString();
                if (!dir.isEmpty())
                    out.rightToLeft = dir.compare(QLatin1String("rtl"), Qt::CaseInsensitive) == 0;
                continue;
            }
            if (name == QLatin1String("body")) {
                inBody = true;
                QString dir = attrs.value(QStringLiteral("dir")).toString();
                bool set = false;
                const bool rtl = styleRightToLeft(attrs.value(QStringLiteral("style")).toString(), &set);
                if (set)
                    out.rightToLeft = rtl;
                else if (!dir.isEmpty())
                    out.rightToLeft = dir.compare(QLatin1String("rtl"), Qt::CaseInsensitive) == 0;
                html += QStringLiteral("<div dir=\"%1\">")
                            .arg(out.rightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr"));
                continue;
            }
            if (!inBody)
                continue;
            if (skipDepth > 0) {
                ++skipDepth;
                continue;
            }
            if (mathDepth > 0) {
                ++mathDepth;
                if (name == QLatin1String("annotation") || name == QLatin1String("annotation-xml"))
                    reader.skipCurrentElement(), --mathDepth;
                continue;
            }
            const QString id = attrs.value(QStringLiteral("id")).toString();
            const QString cls = attrs.value(QStringLiteral("class")).toString();
            const QString style = attrs.value(QStringLiteral("style")).toString();
            if (droppedElements().contains(name) || attrs.hasAttribute(QStringLiteral("hidden"))
                || styleHides(style) || hidden.hides(name, id, cls)) {
                skipDepth = 1;
                continue;
            }
            if (name == QLatin1String("math")) {
                mathDepth = 1;
                mathText.clear();
                continue;
            }
            if (name == QLatin1String("svg")) {
                // Rasterise the subtree; a lone <image> shows that image instead.
                QByteArray svg;
                QXmlStreamWriter writer(&svg);
                writer.writeStartDocument();
                QString imageHref;
                int images = 0;
                int depth = 0;
                do {
                    if (reader.isStartElement()) {
                        ++depth;
                        writer.writeStartElement(reader.namespaceUri().toString(), reader.name().toString());
                        for (const auto& ns : reader.namespaceDeclarations())
                            writer.writeNamespace(ns.namespaceUri().toString(), ns.prefix().toString());
                        for (const auto& a : reader.attributes()) {
                            if (a.name().startsWith(QLatin1String("on")))
                                continue;
                            if (reader.name() == QLatin1String("image")
                                && a.name() == QLatin1String("href")) {
                                imageHref = a.value().toString();
                                ++images;
                                continue;
                            }
                            writer.writeAttribute(
                                a.namespaceUri().toString(), a.name().toString(), a.value().toString());
                        }
                        if (reader.name() == QLatin1String("script")) {
                            reader.skipCurrentElement();
                            writer.writeEndElement();
                            --depth;
                        }
                    } else if (reader.isEndElement()) {
                        --depth;
                        writer.writeEndElement();
                        if (depth == 0)
                            break;
                    } else if (reader.isCharacters()) {
                        writer.writeCharacters(reader.text().toString());
                    }
                    reader.readNext();
                } while (!reader.atEnd());
                writer.writeEndDocument();
                if (images == 1) {
                    if (const auto path = BookResources::resolve(imageHref, documentPath_))
                        html += QStringLiteral("<img src=\"%1\" />")
                                    .arg(escapeText(BookResources::internalUrl(*path)));
                    continue;
                }
                QSvgRenderer renderer(svg);
                if (!renderer.isValid())
                    continue;
                QSize size = renderer.defaultSize();
                if (size.isEmpty())
                    size = QSize(300, 150);
                size = size.boundedTo(QSize(2048, 2048));
                QImage image(size, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                {
                    QPainter painter(&image);
                    renderer.render(&painter);
                }
                const QString key = BookResources::internalUrl(
                    QStringLiteral("%1.inline-%2.png").arg(documentPath_).arg(++inlineCount_));
                out.images.insert(key, image);
                html += QStringLiteral("<img src=\"%1\" />").arg(escapeText(key));
                continue;
            }

            QString tag = blockAliases().contains(name) ? QStringLiteral("div") : name;
            if (name == QLatin1String("rt"))
                tag = QStringLiteral("span");
            html += QLatin1Char('<') + tag;
            if (name == QLatin1String("rt"))
                html += QStringLiteral(" style=\"font-size:small\"");
            bool dirSet = false;
            const bool rtl = styleRightToLeft(style, &dirSet);
            for (const auto& a : attrs) {
                const QString an = a.name().toString().toLower();
                const QString value = a.value().toString();
                if (an == QLatin1String("href")
                    || (an == QLatin1String("src") && tag == QLatin1String("img"))) {
                    const QString v = value.trimmed();
                    const bool external = v.startsWith(QLatin1String("http:"), Qt::CaseInsensitive)
                        || v.startsWith(QLatin1String("https:"), Qt::CaseInsensitive)
                        || v.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
                    if (an == QLatin1String("href") && external) {
                        html += QStringLiteral(" href=\"%1\"").arg(escapeText(v));
                        continue;
                    }
                    if (v.startsWith(QLatin1Char('#')) && an == QLatin1String("href")) {
                        html += QStringLiteral(" href=\"%1\"")
                                    .arg(escapeText(BookResources::internalUrl(documentPath_) + v));
                        continue;
                    }
                    const auto path = BookResources::resolve(v, documentPath_);
                    if (!path)
                        continue;
                    QString url = BookResources::internalUrl(*path);
                    if (tag == QLatin1String("img"))
                        out.altTexts.insert(url, attrs.value(QStringLiteral("alt")).toString());
                    const int hash = v.indexOf(QLatin1Char('#'));
                    if (an == QLatin1String("href") && hash >= 0)
                        url += v.mid(hash);
                    html += QStringLiteral(" %1=\"%2\"").arg(an, escapeText(url));
                    continue;
                }
                if (an == QLatin1String("style")) {
                    QString s = processStyleSheet(value, documentPath_);
                    if (tag == QLatin1String("img"))
                        s = withoutSizes(s);
                    html += QStringLiteral(" style=\"%1\"").arg(escapeText(s));
                    continue;
                }
                if (an == QLatin1String("dir") && dirSet)
                    continue;
                if (!keptAttributes().contains(an))
                    continue;
                html += QStringLiteral(" %1=\"%2\"").arg(an, escapeText(value));
            }
            if (dirSet)
                html
                    += QStringLiteral(" dir=\"%1\"").arg(rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"));
            if (voidElements().contains(name)) {
                html += QStringLiteral(" />");
                reader.skipCurrentElement();
            } else {
                html += QLatin1Char('>');
            }
        } else if (reader.isEndElement()) {
            if (!inBody)
                continue;
            const QString name = reader.name().toString().toLower();
            if (skipDepth > 0) {
                --skipDepth;
                continue;
            }
            if (mathDepth > 0) {
                if (--mathDepth == 0)
                    html += QStringLiteral("<span>%1</span>").arg(escapeText(mathText));
                continue;
            }
            if (name == QLatin1String("body")) {
                html += QStringLiteral("</div>");
                inBody = false;
                continue;
            }
            if (name == QLatin1String("svg") || voidElements().contains(name))
                continue;
            const QString tag = blockAliases().contains(name) ? QStringLiteral("div")
                : name == QLatin1String("rt")                 ? QStringLiteral("span")
                                                              : name;
            html += QStringLiteral("</") + tag + QLatin1Char('>');
        } else if (reader.isCharacters()) {
            if (!inBody || skipDepth > 0)
                continue;
            if (mathDepth > 0) {
                mathText += reader.text().toString().simplified();
                continue;
            }
            html += escapeText(reader.text().toString());
        } else if (reader.isEntityReference()) {
            if (inBody && skipDepth == 0)
                html += escapeText(reader.text().toString());
        }
    }
    if (reader.hasError()) {
        out.wellFormed = false;
        // A lenient fallback: Qt's own HTML reader on the text with every
        // script, object and external reference removed.
        QString text = QString::fromUtf8(xhtml);
        static const QRegularExpression scripts(
            QStringLiteral("<(script|object|embed|iframe|style|head)\\b.*?</\\1\\s*>"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
        text.remove(scripts);
        static const QRegularExpression refs(
            QStringLiteral("\\s(src|href|background)\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]+)"),
            QRegularExpression::CaseInsensitiveOption);
        text.remove(refs);
        static const QRegularExpression events(
            QStringLiteral("\\son[a-z]+\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]+)"),
            QRegularExpression::CaseInsensitiveOption);
        text.remove(events);
        out.html = text;
        return out;
    }
    html += QStringLiteral("</body></html>");
    out.html = html;
    return out;
}

} // namespace engine
