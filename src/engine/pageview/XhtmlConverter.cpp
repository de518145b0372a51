/*
 * Turns the bytes of one XHTML document into a ConvertedDocument. convert parses the tree, gathers
 * the style sheets, registers the declared fonts and works out the direction, in that order,
 * because the later steps read what the earlier ones stored. The parsed content is read-only once
 * it is handed out, and writeInto passes it to writeDocument, so one conversion can be written
 * again for another page width.
 */
#include "engine/pageview/XhtmlConverter.h"

#include "engine/books/HtmlTree.h"
#include "engine/pageview/BookResources.h"
#include "engine/pageview/DocumentWriter.h"
#include "engine/pageview/css/Cascade.h"

#include <QTextDocument>

namespace engine {

XhtmlConverter::XhtmlConverter(BookResources* resources, QString documentPath, int font)
    : resources_(resources)
    , documentPath_(std::move(documentPath))
    , font_(font)
{
}

void ConvertedDocument::writeInto(QTextDocument& document, double pageWidth)
{
    // Both flags describe a single write, so they start from false each time; a value left from an
    // earlier page width would otherwise carry over.
    dependsOnWidth = false;
    hasGeneratedText = false;
    if (content)
        writeDocument(*content, *this, document, pageWidth);
    else
        document.clear();
}

ConvertedDocument XhtmlConverter::convert(const QByteArray& xhtml, bool bookRightToLeft)
{
    ConvertedDocument out;
    out.rightToLeft = bookRightToLeft;
    auto content = std::make_shared<StyledContent>(HtmlTree::parse(xhtml));
    out.wellFormed = content->tree.reading() == HtmlTree::Reading::Xml;
    content->documentPath = documentPath_;
    content->font = font_;
    content->language = resources_ ? resources_->language() : QString();
    const HtmlTree& tree = content->tree;

    // The sheets in document order: linked ones (inside the container only)
    // and <style> elements; @import follows inside the container too.
    const css::ImportLoader loader
        = [this](const QString& reference, const QString& fromPath) -> std::optional<css::ImportedSheet> {
        // No container, a reference that does not resolve and a file that cannot be read all give
        // nullopt; the link loop then skips that sheet and goes on.
        if (!resources_)
            return std::nullopt;
        const auto path = BookResources::resolve(reference, fromPath);
        if (!path)
            return std::nullopt;
        const auto data = resources_->read(*path);
        if (!data)
            return std::nullopt;
        return css::ImportedSheet { QString::fromUtf8(*data), *path };
    };
    for (int i = 0; i < tree.size(); ++i) {
        const HtmlNode& node = tree.node(i);
        // A style element inside inline SVG is in another namespace and adds nothing to the sheet.
        if (!node.isElement() || node.ns != HtmlNamespace::Html)
            continue;
        if (node.name == QLatin1String("link")) {
            const QStringList rel
                = node.attribute(u"rel").toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // rel is a list of words: "Alternate StyleSheet" becomes alternate and stylesheet, and
            // is skipped.
            if (!rel.contains(QStringLiteral("stylesheet")) || rel.contains(QStringLiteral("alternate"))
                || !css::mediaApplies(node.attribute(u"media")))
                continue;
            const QString href = node.attribute(u"href");
            if (auto sheet = loader(href, documentPath_))
                content->sheet.add(sheet->text, sheet->path, loader);
        } else if (node.name == QLatin1String("style")) {
            if (css::mediaApplies(node.attribute(u"media")))
                content->sheet.add(tree.textContent(node), documentPath_, loader);
        }
    }
    // The book's own faces, registered before any family is resolved.
    if (resources_) {
        for (const css::FontFace& face : content->sheet.fontFaces()) {
            const QString declared = face.family.toLower();
            if (content->embeddedFamilies.contains(declared))
                continue;
            for (const QString& source : face.sources) {
                // Sources are tried in order until one registers, each relative to the sheet that
                // declares the face.
                const auto path = BookResources::resolve(source, face.sheetPath);
                if (!path)
                    continue;
                const QString registered = resources_->registerFont(*path);
                if (!registered.isEmpty()) {
                    content->embeddedFamilies.insert(declared, registered);
                    break;
                }
            }
        }
    }

    // The direction of the whole document: the root's and the body's.
    const HtmlNode* html = tree.find(u"html");
    const HtmlNode* body = tree.find(u"body");
    if (html || body) {
        // The cascade takes up the rules in its constructor, so the sheets must be complete by
        // now.
        const css::Cascade cascade(tree, content->sheet, content->language);
        std::optional<css::ComputedStyle> htmlStyle;
        if (html)
            htmlStyle = cascade.styleOf(tree.indexOf(*html), nullptr);
        css::Direction direction = htmlStyle ? htmlStyle->direction : css::Direction::Unset;
        if (body) {
            const auto bodyStyle = cascade.styleOf(tree.indexOf(*body), htmlStyle ? &*htmlStyle : nullptr);
            // The body's style starts from the root's, so an rtl set on html alone arrives here
            // too. Unset at the end keeps the book's direction.
            direction = bodyStyle.direction;
        }
        if (direction != css::Direction::Unset)
            out.rightToLeft = direction == css::Direction::RightToLeft;
    }
    out.content = std::move(content);
    return out;
}

} // namespace engine
