#pragma once

// The small objects the page view and the application exchange: the reader
// delegate (placeholders while a page loads), appearance colours, the menu
// location of a selection with its interaction delegate, and the string task
// delegate of getSelectionTextAsync.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

// Asked whenever the page view shows a loading page (held weakly).
class KRBookReaderDelegate {
public:
    virtual ~KRBookReaderDelegate() = default;
    virtual std::optional<QImage> placeholderImage() = 0;
    virtual QColor placeholderBackgroundColor() = 0;
};

// Colours the application gives the page view (customizeAppearance).
// Keys: 0 page background, 1 text, 2 link, 3 selection, 4 search match.
class KRAppearance {
public:
    static constexpr std::int32_t kPageBackground = 0;
    static constexpr std::int32_t kText = 1;
    static constexpr std::int32_t kLink = 2;
    static constexpr std::int32_t kSelection = 3;
    static constexpr std::int32_t kSearchMatch = 4;

    // `setColor:forKey:` with a colour text ("#rrggbb"); an unreadable text
    // removes the key's colour.
    void setColor(const QString& color, std::int32_t key);
    std::optional<QColor> color(std::int32_t key) const;

private:
    std::map<std::int32_t, QColor> colors_;
};

// Receives the menu of a selection or a clicked highlight or image: hidden
// while the user drags or scrolls, shown again at the new rectangle, dismissed
// when the selection goes.
class KRMenuInteractionDelegate {
public:
    virtual ~KRMenuInteractionDelegate() = default;
    virtual void hideMenuForInteraction() = 0;
    // In the coordinates of KRPopupMenuLocation::view().
    virtual void showMenu(double x, double y, double width, double height) = 0;
    virtual void dismissMenu() = 0;
};

// Where a menu belongs: a rectangle in the page view's widget.
class KRPopupMenuLocation {
public:
    virtual ~KRPopupMenuLocation() = default;
    // In view() coordinates.
    virtual QRect rect() const = 0;
    virtual QWidget* view() const = 0;
    // True while the selection is visible (the menu may follow it).
    virtual bool mayMove() const = 0;
    // After registration the page view calls showMenu on the next main-loop
    // turn (held weakly).
    virtual void setMenuInteractionDelegate(std::weak_ptr<KRMenuInteractionDelegate> delegate) = 0;
    // Drops the delegate.
    virtual void release() = 0;
};

// The result object of a task: noError() is true on success.
class KRTaskResult {
public:
    KRTaskResult() = default;
    explicit KRTaskResult(QString error)
        : error_(std::move(error))
    {
    }
    bool noError() const { return error_.isEmpty(); }
    const QString& errorText() const { return error_; }

private:
    QString error_;
};

// Called exactly once, later, on the main thread.
class KRTaskDelegateForString {
public:
    virtual ~KRTaskDelegateForString() = default;
    virtual void onComplete(const QString& text, const KRTaskResult& error) = 0;
};
