#pragma once

#include <QFont>
#include <QString>

namespace toolkit {

// Rich text wrapped at the width, cut after its last whole line that fits
// in maxLines, with "…" at the end of that line. Text that fits comes back
// as it was. Laid out as a label lays out rich text (no document margin).
QString elideRichTextToLines(const QString& html, const QFont& font, int width, int maxLines);

} // namespace toolkit
