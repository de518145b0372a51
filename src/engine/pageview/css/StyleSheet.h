#pragma once

// A style sheet read into rules: selectors with their specificity and the
// declarations they set. Comments, @charset, @namespace, @page, @keyframes
// and @supports go; @media keeps the rules of screen and all (never print);
// @import hands its address to the caller, who answers with the text of a
// sheet inside the book or nothing; @font-face is kept for the caller to
// register. Anything the reader does not understand drops only the rule or
// declaration it is in, as a browser would.

#include "engine/pageview/css/Selector.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace engine::css {

struct Declaration {
    QString property; // lower case
    QString value; // as written, trimmed, without !important
    bool important = false;
};

struct Rule {
    Selector selector;
    std::vector<Declaration> declarations;
    int order = 0; // source order across every sheet of a document
};

struct FontFace {
    QString family; // unquoted
    QStringList sources; // the url() references of src, in order
    QString sheetPath; // what the references are relative to
    std::vector<Declaration> declarations;
};

struct ImportedSheet {
    QString text;
    QString path; // the container path the sheet's own references are relative to
};

// Answers the sheet an @import names (reference as written, relative to
// fromPath), or nothing when it is outside the book or unreadable.
using ImportLoader
    = std::function<std::optional<ImportedSheet>(const QString& reference, const QString& fromPath)>;

class StyleSheet {
public:
    // Reads css (relative to path) and appends its rules after those already
    // read. Imports are followed at most kMaxImportDepth deep and a sheet is
    // never read twice into one StyleSheet (import cycles end).
    void add(const QString& css, const QString& path, const ImportLoader& loader = {});

    const std::vector<Rule>& rules() const { return rules_; }
    const std::vector<FontFace>& fontFaces() const { return fontFaces_; }

    static constexpr int kMaxImportDepth = 8;
    // Bounds for hostile sheets: past them the rest of a sheet is ignored.
    static constexpr int kMaxRules = 20000;
    static constexpr qsizetype kMaxSheetLength = 4 * 1024 * 1024;

    // The declarations of a declaration block or a style attribute.
    static std::vector<Declaration> parseDeclarations(QStringView block);

private:
    void addText(QStringView css, const QString& path, const ImportLoader& loader, int depth);
    void addImport(QStringView rule, const QString& path, const ImportLoader& loader, int depth);

    std::vector<Rule> rules_;
    std::vector<FontFace> fontFaces_;
    QStringList visited_;
    int order_ = 0;
};

// Whether a media query list includes the screen (empty, "all", "screen"; not
// "print" nor other devices).
bool mediaApplies(QStringView query);

} // namespace engine::css
