#include "engine/pageview/XhtmlConverter.h"

#include "engine/books/HtmlTree.h"
#include "engine/pageview/BookResources.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>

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

XhtmlConverter::XhtmlConverter(BookResources* resources, QString documentPath, int font)
    : resources_(resources)
    , documentPath_(std::move(documentPath))
    , font_(font)
{
}

namespace {

const QRegularExpression& fontFaceRule()
{
    static const QRegularExpression rule(
        QStringLiteral("@font-face\\s*\\{([^}]*)\\}"), QRegularExpression::CaseInsensitiveOption);
    return rule;
}

const QRegularExpression& urlReference()
{
    static const QRegularExpression ref(
        QStringLiteral("url\\(\\s*(['\"]?)([^'\")]*)\\1\\s*\\)"), QRegularExpression::CaseInsensitiveOption);
    return ref;
}

QString unquoted(QString family)
{
    family = family.trimmed();
    if (family.size() >= 2
        && ((family.startsWith(QLatin1Char('"')) && family.endsWith(QLatin1Char('"')))
            || (family.startsWith(QLatin1Char('\'')) && family.endsWith(QLatin1Char('\'')))))
        family = family.mid(1, family.size() - 2).trimmed();
    return family;
}

bool monospaced(const QString& family)
{
    const QString f = family.toLower();
    return f == QLatin1String("monospace") || f.contains(QLatin1String("mono"))
        || f.contains(QLatin1String("courier")) || f.contains(QLatin1String("consol"));
}

} // namespace

void XhtmlConverter::registerFontFaces(const QString& css, const QString& sheetPath)
{
    // @font-face: register the font and name it as the book names it.
    static const QRegularExpression familyDecl(
        QStringLiteral("font-family\\s*:\\s*([^;]+)"), QRegularExpression::CaseInsensitiveOption);
    if (!resources_)
        return;
    auto faces = fontFaceRule().globalMatch(css);
    while (faces.hasNext()) {
        const auto face = faces.next();
        const auto fam = familyDecl.match(face.captured(1));
        const auto src = urlReference().match(face.captured(1));
        if (!fam.hasMatch() || !src.hasMatch())
            continue;
        const auto path = BookResources::resolve(src.captured(2), sheetPath);
        if (!path)
            continue;
        const QString registered = resources_->registerFont(*path);
        const QString declared = unquoted(fam.captured(1));
        if (!registered.isEmpty() && !declared.isEmpty())
            fontFamilies_.insert(declared.toLower(), registered);
    }
}

QString XhtmlConverter::rewriteFamilies(const QString& value) const
{
    QStringList families;
    bool mono = false;
    for (const QString& part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString family = unquoted(part);
        family.remove(QRegularExpression(QStringLiteral("\\s*!\\s*important$")));
        if (family.isEmpty())
            continue;
        mono = mono || monospaced(family);
        // Qt looks generic names up as families; name the faces they mean.
        const QString generic = family.toLower();
        if (generic == QLatin1String("monospace"))
            family = QStringLiteral("DejaVu Sans Mono");
        else if (generic == QLatin1String("serif"))
            family = QStringLiteral("DejaVu Serif");
        else if (generic == QLatin1String("sans-serif"))
            family = QStringLiteral("DejaVu Sans");
        families.push_back(fontFamilies_.value(generic, family));
    }
    if (font_ > 0 && !mono)
        families = fontFamiliesFor(font_);
    else
        for (const QString& fallback : fallbackFontFamilies())
            if (!families.contains(fallback, Qt::CaseInsensitive))
                families.push_back(fallback);
    QStringList quoted;
    for (const QString& family : families)
        quoted.push_back(QLatin1Char('"') + family + QLatin1Char('"'));
    return quoted.join(QStringLiteral(", "));
}

QString XhtmlConverter::rewriteDeclarations(const QString& declarations) const
{
    // font-family values name what Qt knows; a font shorthand gets the
    // rewritten family after it (the shorthand's own family would win
    // otherwise).
    static const QRegularExpression family(
        QStringLiteral("(^|[;{\\s])font-family\\s*:\\s*([^;}]*)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression shorthand(
        QStringLiteral("(^|[;{\\s])font\\s*:\\s*([^;}]*)"), QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    auto it = family.globalMatch(declarations);
    while (it.hasNext()) {
        const auto m = it.next();
        out += declarations.mid(last, m.capturedStart(2) - last);
        out += rewriteFamilies(m.captured(2));
        last = m.capturedEnd(2);
    }
    out += declarations.mid(last);
    const auto font = shorthand.match(out);
    if (font.hasMatch()) {
        // The family list follows the size ("12px/1.2 Serif Name, serif").
        static const QRegularExpression size(
            QStringLiteral("(?:^|\\s)(?:[\\d.]+(?:px|pt|em|rem|ex|%)|xx-small|x-small|small|medium|large|x-"
                           "large|xx-large|smaller|"
                           "larger)(?:\\s*/\\s*[^\\s]+)?\\s+(.+)$"),
            QRegularExpression::CaseInsensitiveOption);
        const auto families = size.match(font.captured(2).trimmed());
        if (families.hasMatch() || font_ > 0) {
            const QString list = rewriteFamilies(families.hasMatch() ? families.captured(1) : QString());
            QString tail = QStringLiteral(";font-family:") + list;
            out.insert(font.capturedEnd(2), tail);
        }
    }
    return out;
}

QString XhtmlConverter::processStyleSheet(const QString& css, const QString& sheetPath)
{
    registerFontFaces(css, sheetPath);
    QString out = css;
    out.remove(fontFaceRule());
    static const QRegularExpression block(QStringLiteral("\\{([^{}]*)\\}"));
    if (css.contains(QLatin1Char('{'))) {
        QString rewritten;
        qsizetype last = 0;
        auto blocks = block.globalMatch(out);
        while (blocks.hasNext()) {
            const auto m = blocks.next();
            rewritten += out.mid(last, m.capturedStart(1) - last);
            rewritten += rewriteDeclarations(m.captured(1));
            last = m.capturedEnd(1);
        }
        rewritten += out.mid(last);
        out = rewritten;
    } else {
        out = rewriteDeclarations(out); // a style attribute
    }
    const QRegularExpression& urlRef = urlReference();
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

namespace {

// Writes an SVG subtree back as a document QSvgRenderer reads.
class SvgWriter : public HtmlVisitor {
public:
    bool enterElement(const HtmlNode& element) override
    {
        if (element.is(u"script") || element.name.startsWith(QLatin1String("on")))
            return false;
        if (element.is(u"image")) {
            ++images;
            imageHref = element.attribute(u"xlink:href");
            if (imageHref.isEmpty())
                imageHref = element.attribute(u"href");
        }
        out += QLatin1Char('<') + element.name;
        if (first) {
            out += QStringLiteral(
                " xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"");
            first = false;
        }
        for (const auto& a : element.attributes) {
            if (a.name.startsWith(QLatin1String("on")) || a.name == QLatin1String("xmlns")
                || a.name.startsWith(QLatin1String("xmlns:")) || a.name.endsWith(QLatin1String("href")))
                continue;
            out += QStringLiteral(" %1=\"%2\"").arg(a.name, escapeText(a.value));
        }
        out += QLatin1Char('>');
        return true;
    }
    void leaveElement(const HtmlNode& element) override
    {
        if (element.is(u"script"))
            return;
        out += QStringLiteral("</") + element.name + QLatin1Char('>');
    }
    void text(const HtmlNode& node) override { out += escapeText(node.text); }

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
    void text(const HtmlNode& node) override { out += node.text.simplified(); }
    QString out;
};

} // namespace

struct XhtmlConverter::Emitter : public HtmlVisitor {
    XhtmlConverter* self;
    const HtmlTree* tree;
    const HiddenRules* hidden;
    ConvertedDocument* out;
    QString html;
    bool inBody = false;
    std::vector<bool> opened; // per entered element: whether a tag was written

    bool enterElement(const HtmlNode& element) override
    {
        const QString& name = element.name;
        if (element.ns == HtmlNamespace::Html && name == QLatin1String("html")) {
            const QString dir = element.attribute(u"dir");
            if (!dir.isEmpty())
                out->rightToLeft = dir.compare(QLatin1String("rtl"), Qt::CaseInsensitive) == 0;
            opened.push_back(false);
            return true;
        }
        if (element.ns == HtmlNamespace::Html && name == QLatin1String("head")) {
            opened.push_back(false);
            return false;
        }
        if (element.ns == HtmlNamespace::Html && name == QLatin1String("body")) {
            inBody = true;
            bool set = false;
            const bool rtl = styleRightToLeft(element.attribute(u"style"), &set);
            const QString dir = element.attribute(u"dir");
            if (set)
                out->rightToLeft = rtl;
            else if (!dir.isEmpty())
                out->rightToLeft = dir.compare(QLatin1String("rtl"), Qt::CaseInsensitive) == 0;
            html += QStringLiteral("<div dir=\"%1\">")
                        .arg(out->rightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr"));
            opened.push_back(true);
            return true;
        }
        const QString id = element.attribute(u"id");
        const QString cls = element.attribute(u"class");
        const QString style = element.attribute(u"style");
        if ((element.ns == HtmlNamespace::Html && droppedElements().contains(name))
            || element.hasAttribute(u"hidden") || styleHides(style) || hidden->hides(name, id, cls)) {
            opened.push_back(false);
            return false;
        }
        if (element.ns == HtmlNamespace::MathMl || name == QLatin1String("math")) {
            MathText math;
            tree->walk(element, math);
            html += QStringLiteral("<span>%1</span>").arg(escapeText(math.out));
            opened.push_back(false);
            return false;
        }
        if (element.ns == HtmlNamespace::Svg || name == QLatin1String("svg")) {
            SvgWriter writer;
            tree->walk(element, writer);
            opened.push_back(false);
            if (writer.images == 1) {
                if (const auto path = BookResources::resolve(writer.imageHref, self->documentPath_)) {
                    const QString url = BookResources::internalUrl(*path);
                    html += QStringLiteral("<img src=\"%1\" />").arg(escapeText(url));
                }
                return false;
            }
            QSvgRenderer renderer(writer.out.toUtf8());
            if (!renderer.isValid())
                return false;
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
                QStringLiteral("%1.inline-%2.png").arg(self->documentPath_).arg(++self->inlineCount_));
            out->images.insert(key, image);
            html += QStringLiteral("<img src=\"%1\" />").arg(escapeText(key));
            return false;
        }
        if (element.ns == HtmlNamespace::Other) {
            opened.push_back(false);
            return true;
        }

        QString tag = blockAliases().contains(name) ? QStringLiteral("div") : name;
        if (name == QLatin1String("rt"))
            tag = QStringLiteral("span");
        html += QLatin1Char('<') + tag;
        if (name == QLatin1String("rt"))
            html += QStringLiteral(" style=\"font-size:small\"");
        bool dirSet = false;
        const bool rtl = styleRightToLeft(style, &dirSet);
        for (const auto& a : element.attributes) {
            const QString an = a.name.toLower();
            const QString& value = a.value;
            if (an == QLatin1String("href") || (an == QLatin1String("src") && tag == QLatin1String("img"))) {
                const QString v = value.trimmed();
                const bool external = v.startsWith(QLatin1String("http:"), Qt::CaseInsensitive)
                    || v.startsWith(QLatin1String("https:"), Qt::CaseInsensitive)
                    || v.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
                if (an == QLatin1String("href") && external) {
                    html += QStringLiteral(" href=\"%1\"").arg(escapeText(v));
                    continue;
                }
                if (an == QLatin1String("href") && v.startsWith(QLatin1Char('#'))) {
                    html += QStringLiteral(" href=\"%1\"")
                                .arg(escapeText(BookResources::internalUrl(self->documentPath_) + v));
                    continue;
                }
                const auto path = BookResources::resolve(v, self->documentPath_);
                if (!path)
                    continue;
                QString url = BookResources::internalUrl(*path);
                if (tag == QLatin1String("img"))
                    out->altTexts.insert(url, element.attribute(u"alt"));
                const int hash = static_cast<int>(v.indexOf(QLatin1Char('#')));
                if (an == QLatin1String("href") && hash >= 0)
                    url += v.mid(hash);
                html += QStringLiteral(" %1=\"%2\"").arg(an, escapeText(url));
                continue;
            }
            if (an == QLatin1String("style")) {
                QString st = self->processStyleSheet(value, self->documentPath_);
                if (tag == QLatin1String("img"))
                    st = withoutSizes(st);
                html += QStringLiteral(" style=\"%1\"").arg(escapeText(st));
                continue;
            }
            if (an == QLatin1String("dir") && dirSet)
                continue;
            if (!keptAttributes().contains(an))
                continue;
            html += QStringLiteral(" %1=\"%2\"").arg(an, escapeText(value));
        }
        if (dirSet)
            html += QStringLiteral(" dir=\"%1\"").arg(rtl ? QStringLiteral("rtl") : QStringLiteral("ltr"));
        if (voidElements().contains(name)) {
            html += QStringLiteral(" />");
            opened.push_back(false);
            return false;
        }
        html += QLatin1Char('>');
        opened.push_back(true);
        return true;
    }

    void leaveElement(const HtmlNode& element) override
    {
        const bool wasOpened = !opened.empty() && opened.back();
        if (!opened.empty())
            opened.pop_back();
        if (!wasOpened)
            return;
        if (element.ns == HtmlNamespace::Html && element.name == QLatin1String("body")) {
            html += QStringLiteral("</div>");
            inBody = false;
            return;
        }
        const QString tag = blockAliases().contains(element.name) ? QStringLiteral("div")
            : element.name == QLatin1String("rt")                 ? QStringLiteral("span")
                                                                  : element.name;
        html += QStringLiteral("</") + tag + QLatin1Char('>');
    }

    void text(const HtmlNode& node) override
    {
        if (inBody)
            html += escapeText(node.text);
    }
};

ConvertedDocument XhtmlConverter::convert(const QByteArray& xhtml, bool bookRightToLeft)
{
    ConvertedDocument out;
    out.rightToLeft = bookRightToLeft;
    const HtmlTree tree = HtmlTree::parse(xhtml);
    out.wellFormed = tree.reading() == HtmlTree::Reading::Xml;

    // The style sheets, linked and inline, for the hiding rules and the page;
    // every sheet's fonts are registered before any family is rewritten.
    HiddenRules hidden;
    std::vector<std::pair<QString, QString>> sheets; // text, path
    for (int i = 0; i < tree.size(); ++i) {
        const HtmlNode& node = tree.node(i);
        if (!node.isElement() || node.ns != HtmlNamespace::Html)
            continue;
        if (node.name == QLatin1String("link")) {
            if (!node.attribute(u"rel").contains(QStringLiteral("stylesheet"), Qt::CaseInsensitive)
                || !resources_)
                continue;
            const auto path = BookResources::resolve(node.attribute(u"href"), documentPath_);
            if (!path)
                continue;
            if (const auto data = resources_->read(*path))
                sheets.emplace_back(QString::fromUtf8(*data), *path);
        } else if (node.name == QLatin1String("style")) {
            sheets.emplace_back(tree.textContent(node), documentPath_);
        }
    }
    for (const auto& [css, path] : sheets)
        registerFontFaces(css, path);
    QString styles;
    for (const auto& [css, path] : sheets) {
        const QString processed = processStyleSheet(css, path);
        hidden.add(processed);
        styles += processed + QLatin1Char('\n');
    }

    Emitter emitter;
    emitter.self = this;
    emitter.tree = &tree;
    emitter.hidden = &hidden;
    emitter.out = &out;
    emitter.html.reserve(xhtml.size() + 256);
    emitter.html += QStringLiteral("<html><head><style>");
    emitter.html += QString(styles).replace(QStringLiteral("</"), QStringLiteral("<\\/"));
    emitter.html += QStringLiteral("</style></head><body>");
    const bool hasBody = tree.find(u"body") != nullptr;
    if (!hasBody) {
        emitter.inBody = true;
        emitter.html += QStringLiteral("<div>");
    }
    tree.walk(emitter);
    if (!hasBody)
        emitter.html += QStringLiteral("</div>");
    emitter.html += QStringLiteral("</body></html>");
    out.html = std::move(emitter.html);
    return out;
}

} // namespace engine
