#pragma once

#include "toolkit/tables/PanelCellView.h"
#include "toolkit/views/AttributedString.h"

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPointer>

#include <any>
#include <memory>
#include <optional>

namespace shell {
class AppConfiguration;
}

namespace navigation {
class BookmarkMenuCoordinator;
}

namespace toolkit {
class BasicButton;
}

namespace panels {

// The row of a dated-info panel row (the bookmarks): a main text with a
// leading number or image, a date and a time at the right, and a trailing
// button that may replace the date and time while the pointer is over the
// row. Return or Space on a bookmark row opens the bookmark's menu.
class DatedInfoCellView : public toolkit::PanelCellView {
    Q_OBJECT
public:
    static constexpr const char* identifier = "DatedInfoCellView";
    // The user-info key of the hover tracking area.
    static constexpr const char* buttonKey = "button";

    explicit DatedInfoCellView(QWidget* parent = nullptr);
    ~DatedInfoCellView() override;

    struct Values {
        std::optional<toolkit::AttributedString> leadingText;
        std::optional<QImage> leadingImage;
        std::optional<QString> leadingToolTip;
        toolkit::AttributedString mainText;
        std::optional<QString> mainToolTip;
        double hoverDelay = 0;
        double bottomLineIndent = 0;
        std::optional<toolkit::AttributedString> date;
        std::optional<QString> dateToolTip;
        std::optional<toolkit::AttributedString> time;
        std::optional<QString> timeToolTip;
        std::optional<QImage> trailingImage;
        std::optional<QString> trailingImageToolTip;
        bool showOnHover = false;
        std::optional<QColor> highlightColor;
        std::any context;
        std::any delegate;
        std::shared_ptr<shell::AppConfiguration> appConfig;
        bool hasBottomLine = true;
    };

    QPointer<toolkit::BasicButton> leadingButton;
    QPointer<QLabel> mainTextField;
    double mainTextFieldTrailingConstraint = 16;
    double textOnlyLeadingConstraint = 14;
    QPointer<QLabel> dateField;
    QPointer<QLabel> timeField;
    QPointer<toolkit::BasicButton> trailingButton;
    QPointer<QFrame> dividerLine;
    QPointer<QLabel> leadingNumber;
    QPointer<QFrame> bottomLine;
    double bottomLineLeadingConstraint = 0;
    std::unique_ptr<rx::DisposeBag> disposeBag;
    QColor highlightColor { 0xFF, 0xFF, 0xFF };
    bool hasOwnHighlight_ = false;
    bool haveDate = false;
    bool haveTime = false;
    double hoverDelay = 0;
    std::any context;
    std::any delegate;
    std::shared_ptr<shell::AppConfiguration> appConfig;

    virtual void showButton();
    virtual void hideButton();
    virtual void configure(const Values& values);
    virtual void removeButtonTrackingAreas();
    virtual void addButtonTrackingArea();

    // The row's bookmark menu, made on first use.
    navigation::BookmarkMenuCoordinator* bookmarkMenuCoordinator() const { return bookmarkMenu_.get(); }

    bool handleKeyAction(QWidget* window) override;

    // The pointer entered or left a tracking area of the row.
    void mouseEntered(const QVariantMap& userInfo);
    void mouseExited(const QVariantMap& userInfo);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRow();
    void paintBackground(const QColor& color);

    std::shared_ptr<navigation::BookmarkMenuCoordinator> bookmarkMenu_;
};

} // namespace panels
