#pragma once

// The round swatch every highlighter screen draws, and the plain colour names.

#include "engine/session/KRAppConfig.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>

class KRHighlighter;

namespace highlighters {

// A 35 x 35 swatch: an optional 1-point ring, the outer disc, the inner disc
// (a 1-point rim of the outer colour stays visible), then the sharing mark
// and the X when asked for.
QImage highlighterSwatch(
    const std::optional<QColor>& ring, const QColor& outer, const QColor& inner, bool withX, bool shared);

// The swatch of one highlighter: its dark colour outside, its light colour
// inside, the sharing mark when it is public.
QImage highlighterSwatch(const std::shared_ptr<KRHighlighter>& highlighter);

// "Pink" … "Brown" for 0–9; "Pink" for any other number.
QString plainColorName(KRHighlighterColorEnum color);
// The plain name of a light colour text, compared exactly ("#" and case
// included); "Yellow" for any other text.
QString plainColorName(const QString& hex);

} // namespace highlighters
