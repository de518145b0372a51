/*
 * Turns CSS text into rules and font faces in one pass from left to right. add() hands the sheet
 * to addText(), which strips comments and then cuts off one statement after another at the next
 * brace or semicolon outside strings and parentheses. The body of an applying @media goes back
 * into addText(), and so does the sheet an @import names, by way of addImport() and the caller's
 * loader. These nested calls append to the same rule list and share one order counter, so imported
 * rules stand where their @import stood. A list of visited paths ends import cycles.
 */
#include "engine/pageview/css/StyleSheet.h"

#include <QRegularExpression>

namespace engine::css {

namespace {

// The index of the quote closing the string whose opening quote is at open
// (a backslash escapes the character after it), or the end of the text.
qsizetype stringEnd(QStringView css, qsizetype open)
{
    // A string left open, or a backslash as the last character, gives the size of the text.
    // Callers that set their loop index to the result then step past the end and stop.
    const QChar quote = css[open];
    for (qsizetype i = open + 1; i < css.size(); ++i) {
        if (css[i] == QLatin1Char('\\'))
            ++i;
        else if (css[i] == quote)
            return i;
    }
    return css.size();
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// The text without comments (strings kept as they are).
QString withoutComments(QStringView css)
{
    QString out;
    out.reserve(css.size());
    for (qsizetype i = 0; i < css.size(); ++i) {
        const QChar c = css[i];
        if (isQuote(c)) {
            const qsizetype end = stringEnd(css, i);
            out += css.mid(i, end - i + 1);
            i = end;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < css.size() && css[i + 1] == QLatin1Char('*')) {
            const qsizetype end = css.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed comment swallows the rest of the sheet.
            if (end < 0)
                break;
            i = end + 1;
            out += QLatin1Char(' ');
            continue;
        }
        out += c;
    }
    return out;
}

// The index of the '}' closing the block whose '{' is at open (or the end).
qsizetype blockEnd(QStringView css, qsizetype open)
{
    // The scan starts on the '{' itself, which brings depth to 1; the brace that brings it back to
    // 0 is the answer. In "{a{b}c}" depth goes 1, 2, 1, 0 and the result is 6.
    int depth = 0;
    for (qsizetype i = open; i < css.size(); ++i) {
        const QChar c = css[i];
        if (isQuote(c))
            i = stringEnd(css, i);
        else if (c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char('}') && --depth == 0)
            return i;
    }
    return css.size();
}

// The first of the characters at or after from outside strings and
// parentheses, or -1.
qsizetype findOutside(QStringView css, qsizetype from, QLatin1String chars)
{
    // A semicolon within parentheses belongs to the value: in "src: url(data:font/woff;base64,AA);
    // color: red" the one found is that after the ')'. A ')' without its '(' leaves the count at
    // 0, since a negative count would hide everything after it.
    int parens = 0;
    for (qsizetype i = from; i < css.size(); ++i) {
        const QChar c = css[i];
        if (isQuote(c))
            i = stringEnd(css, i);
        else if (c == QLatin1Char('('))
            ++parens;
        else if (c == QLatin1Char(')'))
            parens = std::max(0, parens - 1);
        else if (parens == 0 && chars.contains(c))
            return i;
    }
    return -1;
}

// Takes off at most one pair of equal quotes and leaves escapes inside as written. The size check
// keeps a lone quote mark, which is both front and back, as text.
QString unquote(QStringView text)
{
    text = text.trimmed();
    if (text.size() >= 2
        && ((text.front() == QLatin1Char('"') && text.back() == QLatin1Char('"'))
            || (text.front() == QLatin1Char('\'') && text.back() == QLatin1Char('\''))))
        return text.mid(1, text.size() - 2).toString();
    return text.toString();
}

// The references of url(…) and bare strings in a value, in order.
QStringList urlsIn(QStringView value)
{
    // One group for each way to write the address: in double quotes, in single quotes or bare. At
    // most one of them takes part in a match.
    static const QRegularExpression url(
        QStringLiteral("url\\(\\s*(?:\"([^\"]*)\"|'([^']*)'|([^)\\s]*))\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    auto it = url.globalMatch(value);
    while (it.hasNext()) {
        const auto m = it.next();
        // An empty url("") fills no group and adds nothing.
        for (int g = 1; g <= 3; ++g)
            if (m.capturedLength(g) > 0) {
                out.push_back(m.captured(g));
                break;
            }
    }
    return out;
}

} // namespace

// One applying member is enough for the whole list, so "print, screen" applies. Media features are
// not evaluated: "screen and (min-width: 90em)" applies at any width.
bool mediaApplies(QStringView query)
{
    if (query.trimmed().isEmpty())
        return true;
    for (QStringView one : query.split(QLatin1Char(','))) {
        one = one.trimmed();
        bool negated = false;
        if (one.startsWith(QLatin1String("only "), Qt::CaseInsensitive))
            one = one.mid(5).trimmed();
        else if (one.startsWith(QLatin1String("not "), Qt::CaseInsensitive)) {
            negated = true;
            one = one.mid(4).trimmed();
        }
        // The media type; a query of features alone is "all".
        qsizetype end = 0;
        while (end < one.size() && (one[end].isLetterOrNumber() || one[end] == QLatin1Char('-')))
            ++end;
        const QString type = one.left(end).toString().toLower();
        const bool screen = type.isEmpty() || type == QLatin1String("all") || type == QLatin1String("screen");
        // A plain query applies when its type covers the screen, a "not" query when it does not:
        // "not print" has screen false and negated true and applies, "not all" has both true and
        // does not.
        if (screen != negated)
            return true;
    }
    return false;
}

// Repeated properties are all kept in the order written; choosing between them is left to the user
// of the list. The last declaration needs no semicolon.
std::vector<Declaration> StyleSheet::parseDeclarations(QStringView block)
{
    std::vector<Declaration> out;
    qsizetype pos = 0;
    while (pos < block.size()) {
        qsizetype end = findOutside(block, pos, QLatin1String(";"));
        if (end < 0)
            end = block.size();
        const QStringView one = block.mid(pos, end - pos);
        pos = end + 1;
        // The first colon divides name and value, so later ones stay in the value, as in
        // "background: url(data:…)". A piece without a colon, or starting with one, is dropped and
        // reading goes on after its semicolon.
        const qsizetype colon = one.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        Declaration d;
        d.property = one.left(colon).trimmed().toString().toLower();
        QString value = one.mid(colon + 1).trimmed().toString();
        // Matches only at the end of the value and allows spaces after the '!': "red ! important"
        // leaves "red" and sets the flag.
        static const QRegularExpression important(
            QStringLiteral("!\\s*important\\s*$"), QRegularExpression::CaseInsensitiveOption);
        const auto m = important.match(value);
        if (m.hasMatch()) {
            d.important = true;
            value = value.left(m.capturedStart()).trimmed();
        }
        // "color: !important" has an empty value only once the flag is cut off, so this test has
        // to follow that step.
        if (d.property.isEmpty() || value.isEmpty())
            continue;
        d.value = std::move(value);
        out.push_back(std::move(d));
    }
    return out;
}

// The path is noted before reading, so that an imported sheet that imports this one back finds it
// visited. A sheet without a path cannot be noted.
void StyleSheet::add(const QString& css, const QString& path, const ImportLoader& loader)
{
    if (!path.isEmpty() && !visited_.contains(path))
        visited_.push_back(path);
    addText(QStringView(css).left(kMaxSheetLength), path, loader, 0);
}

// Takes the text between "@import" and its semicolon: a url(…) or quoted reference, then an
// optional media list. Without a loader, at the depth limit or in another form it adds nothing.
void StyleSheet::addImport(QStringView rule, const QString& path, const ImportLoader& loader, int depth)
{
    if (!loader || depth >= kMaxImportDepth)
        return;
    QStringView rest = rule.trimmed();
    QString reference;
    const QStringList urls = urlsIn(rest);
    qsizetype mediaStart = 0;
    if (!urls.isEmpty() && rest.startsWith(QLatin1String("url("), Qt::CaseInsensitive)) {
        reference = urls.front();
        mediaStart = rest.indexOf(QLatin1Char(')')) + 1;
    } else if (!rest.isEmpty() && (rest.front() == QLatin1Char('"') || rest.front() == QLatin1Char('\''))) {
        const qsizetype close = rest.indexOf(rest.front(), 1);
        if (close < 0)
            return;
        reference = rest.mid(1, close - 1).toString();
        mediaStart = close + 1;
    } else {
        return;
    }
    // Tested before the loader is called, so a sheet meant for print alone is not fetched.
    if (!mediaApplies(rest.mid(mediaStart)))
        return;
    const auto sheet = loader(reference, path);
    // Only the loader's answer tells the sheet's path, and different references can lead to the
    // same one, so the check cannot come earlier.
    if (!sheet || visited_.contains(sheet->path))
        return;
    // Noted before its text is read: if a.css imports b.css and b.css imports a.css, the inner
    // import ends at the check above.
    visited_.push_back(sheet->path);
    addText(QStringView(sheet->text).left(kMaxSheetLength), sheet->path, loader, depth + 1);
}

// Each turn of the loop handles one statement and must move pos forward, or the loop would not
// end. The bodies given to nested calls are views into the local text and are valid only until
// this call returns.
void StyleSheet::addText(QStringView source, const QString& path, const ImportLoader& loader, int depth)
{
    const QString text = withoutComments(source);
    const QStringView css(text);
    qsizetype pos = 0;
    while (pos < css.size() && static_cast<int>(rules_.size()) < kMaxRules) {
        while (pos < css.size() && (css[pos].isSpace() || css[pos] == QLatin1Char(';')))
            ++pos;
        if (pos >= css.size())
            break;
        // "<!--" and "-->" may wrap a sheet written inside <style>.
        if (css.mid(pos).startsWith(QLatin1String("<!--"))) {
            pos += 4;
            continue;
        }
        if (css.mid(pos).startsWith(QLatin1String("-->"))) {
            pos += 3;
            continue;
        }
        // The character found decides the kind of statement: '{' opens a block, while ';' or '}'
        // ends a statement that has none.
        const qsizetype brace = findOutside(css, pos, QLatin1String("{;}"));
        if (css[pos] == QLatin1Char('@')) {
            qsizetype nameEnd = pos + 1;
            while (
                nameEnd < css.size() && (css[nameEnd].isLetterOrNumber() || css[nameEnd] == QLatin1Char('-')))
                ++nameEnd;
            const QString name = css.mid(pos + 1, nameEnd - pos - 1).toString().toLower();
            if (brace < 0)
                break;
            if (css[brace] != QLatin1Char('{')) {
                // A statement: @import, @charset, @namespace.
                if (name == QLatin1String("import"))
                    addImport(css.mid(nameEnd, brace - nameEnd), path, loader, depth);
                pos = brace + 1;
                continue;
            }
            // A block left open runs to the end of the sheet, so what it holds is still read.
            const qsizetype close = blockEnd(css, brace);
            const QStringView body = css.mid(brace + 1, std::max<qsizetype>(0, close - brace - 1));
            if (name == QLatin1String("media")) {
                // The nested call gets no loader, so an @import inside @media is ignored.
                if (mediaApplies(css.mid(nameEnd, brace - nameEnd)))
                    addText(body, path, {}, depth + 1);
            } else if (name == QLatin1String("font-face")) {
                FontFace face;
                face.sheetPath = path;
                face.declarations = parseDeclarations(body);
                // A later font-family or src replaces an earlier one: of two src lines only the
                // references of the last are kept.
                for (const Declaration& d : face.declarations) {
                    if (d.property == QLatin1String("font-family"))
                        face.family = unquote(d.value);
                    else if (d.property == QLatin1String("src"))
                        face.sources = urlsIn(d.value);
                }
                // A face whose src has no url(), for example only local() names, is left out.
                if (!face.family.isEmpty() && !face.sources.isEmpty())
                    fontFaces_.push_back(std::move(face));
            }
            // @page, @keyframes, @supports and the rest add nothing.
            pos = close + 1;
            continue;
        }
        if (brace < 0)
            break;
        if (css[brace] != QLatin1Char('{')) {
            pos = brace + 1; // a stray statement or '}'
            continue;
        }
        const qsizetype close = blockEnd(css, brace);
        const auto selectors = Selector::parseList(css.mid(pos, brace - pos));
        if (!selectors.empty()) {
            auto declarations
                = parseDeclarations(css.mid(brace + 1, std::max<qsizetype>(0, close - brace - 1)));
            if (!declarations.empty()) {
                // One number per block, not per selector: "h1, h2 { color: red }" adds two rules
                // of equal order, each with its own copy of the declarations.
                const int order = order_++;
                for (const Selector& selector : selectors)
                    rules_.push_back(Rule { selector, declarations, order });
            }
        }
        pos = close + 1;
    }
}

} // namespace engine::css
