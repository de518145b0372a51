/*
 * Stores appearance colours by key; a key whose last text did not parse has no entry, so color()
 * returns nothing for it.
 */
#include "engine/pageview/KRBookReaderDelegate.h"

void KRAppearance::setColor(const QString& color, std::int32_t key)
{
    const QColor parsed = QColor::fromString(color.trimmed());
    if (parsed.isValid())
        colors_[key] = parsed;
    else
        colors_.erase(key);
}

std::optional<QColor> KRAppearance::color(std::int32_t key) const
{
    const auto it = colors_.find(key);
    if (it == colors_.end())
        return std::nullopt;
    return it->second;
}
