#pragma once

// Highlighters: the named colours a user highlights with. One object per GUID
// for the whole session (the store interns them), so object equality and GUID
// equality agree. Setters return nothing; changes reach the application
// through KRHighlighterStore::observeHighlighters().

#include "engine/session/KRAppConfig.h"

#include <QString>

#include <memory>

namespace engine {
class HighlightStore;
}

class KRHighlighter : public std::enable_shared_from_this<KRHighlighter> {
public:
    QString getGUID() const { return guid_; }
    // May be "".
    QString getLabel() const;
    // "#rrggbb".
    QString getHexColor() const;
    QString getDarkHexColor() const;
    KRHighlighterColorEnum getColor() const;
    bool isActive() const;
    void makeActive();
    // Someone else's shared highlighter (read-only).
    bool isSubscribed() const;
    // An own highlighter made public.
    bool isShared() const;
    void setShared(bool shared);
    // 0–9; other values are ignored.
    void setColor(KRHighlighterColorEnum color);
    void setLabel(const QString& label);
    // Moves every highlight to target, then deletes this highlighter.
    void mergeInto(const std::shared_ptr<KRHighlighter>& target);
    // `delete`: removes the highlighter and its highlights.
    void remove();

    // Equality by GUID.
    bool isEqual(const KRHighlighter& other) const { return guid_ == other.guid_; }

    // Whether the highlighter still exists in its store.
    bool exists() const;

    KRHighlighter(std::weak_ptr<engine::HighlightStore> store, QString guid);

private:
    std::weak_ptr<engine::HighlightStore> store_;
    QString guid_;
};
