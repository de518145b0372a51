#pragma once

#include "platform/ViewController.h"
#include "rx/Rx.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/views/AttributedString.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Protocols.h"
#include "toolkit/views/WeakRef.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <optional>

class QAbstractButton;

namespace popups {

// The focusable rows of the side panels: a clickable row view with an inner
// view that carries the rounded background and the focus ring, and a line
// below. A click on the row (after the double-click interval) and Return or
// Space (at key-up) reach the row; Tab and Shift-Tab move the focus on. With
// full keyboard access a 4-point #59A9FF ring fades in on the inner view
// while the row has the focus.
class FocusRingRowController : public platform::ViewController,
                               public toolkit::FocusMeProtocol,
                               public toolkit::MouseClickProtocol,
                               public toolkit::KeyboardPressedProtocol {
    Q_OBJECT
public:
    using FocusMethod = std::function<void()>;

    explicit FocusRingRowController(QObject* parent = nullptr);
    ~FocusRingRowController() override;

    toolkit::BasicView* theView() const { return theView_; }
    toolkit::ColorView* innerView() const { return innerView_; }
    QWidget* bottomLine() const { return bottomLine_; }
    const toolkit::Context& context() const { return context_; }

    // Insets of the inner view from the row's sides, and its height.
    double innerViewLeadingConstraint() const { return innerLeading_; }
    double innerViewTrailingConstraint() const { return innerTrailing_; }
    double innerViewHeightConstraint() const { return innerHeight_; }

    // Gaining the focus runs the focus callback first; the ring follows
    // only with full keyboard access.
    void focusMe(QWidget* sender, const toolkit::Context& context, bool focused) override;

    bool respondsTo(toolkit::MouseClickProtocol::Selector selector) const override
    {
        return selector == toolkit::MouseClickProtocol::Selector::SingleClick;
    }
    bool respondsTo(toolkit::KeyboardPressedProtocol::Selector selector) const override
    {
        return selector == toolkit::KeyboardPressedProtocol::Selector::Space;
    }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The row's own elements inside the inner view, and their places.
    virtual void buildContents(QWidget* inner) = 0;
    virtual void layoutContents() = 0;
    // The inner view's top offset inside the row.
    virtual double innerViewTop() const { return 0; }

    void setInnerViewGeometry(double leading, double trailing, double height);
    void layoutRow();
    void whiteRing();
    // Up and Down move the focus to the row above and below in the same
    // list; true when the key is the row's.
    virtual bool arrowKey(int key);
    QWidget* neighbourRow(bool forward) const;

    QPointer<toolkit::BasicView> theView_;
    QPointer<toolkit::ColorView> innerView_;
    QPointer<QWidget> bottomLine_;
    toolkit::Context context_;
    FocusMethod focusMethod_;

private:
    double innerLeading_ = 0;
    double innerTrailing_ = 0;
    double innerHeight_ = 31;
};

// The style of a one-button row.
enum class OneButtonRowType { flat = 0, inset = 1, menuItem = 2 };

// The most common row of the side panels and popup menus: an optional
// leading number or image button, a main text, an optional trailing image
// button and a line below. The row, both buttons, Return and Space all run
// the owner's action; the row takes the highlight colour under the pointer.
class OneButtonViewController : public FocusRingRowController, public toolkit::TrackingProtocol {
    Q_OBJECT
public:
    using ActionMethod = std::function<void()>;

    explicit OneButtonViewController(QObject* parent = nullptr);

    virtual void setup(const std::optional<toolkit::AttributedString>& leadingNumber,
        const std::optional<QImage>& leadingImage, const std::optional<QString>& leadingToolTip,
        const std::optional<toolkit::AttributedString>& mainText, const std::optional<QString>& mainToolTip,
        const std::optional<QImage>& trailingImage, const std::optional<QString>& trailingToolTip,
        const QColor& highlightColor, OneButtonRowType type, ActionMethod actionMethod,
        FocusMethod focusMethod, const toolkit::Context& context);
    virtual void bindButtons();
    // Left on a row of a level opened from a row above: leaves the level.
    void setLeftMethod(ActionMethod leftMethod) { leftMethod_ = std::move(leftMethod); }

    // Clicks and keys of the row.
    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;
    bool onSpace(QWidget* sender, const toolkit::Context& context) override;

    // The pointer over the row.
    void onMouseEntered(QWidget* view) override;
    void onMouseExited(QWidget* view, bool atRightWindowEdge) override;

    toolkit::BasicButton* leadingButton() const { return leadingButton_; }
    toolkit::BasicButton* trailingButton() const { return trailingButton_; }
    QLabel* mainTextField() const { return mainTextField_; }
    QLabel* leadingNumber() const { return leadingNumber_; }
    QColor highlightColor() const { return highlightColor_; }
    OneButtonRowType type() const { return type_; }

    double mainTextLeadingConstraint() const { return mainTextLeading_; }
    double mainTextTrailingConstraint() const { return mainTextTrailing_; }
    double mainTextTopConstraint() const { return mainTextTop_; }
    double trailingButtonTrailingConstraint() const { return trailingButtonTrailing_; }

protected:
    void buildContents(QWidget* inner) override;
    void layoutContents() override;
    double innerViewTop() const override;
    bool arrowKey(int key) override;

private:
    QPointer<toolkit::BasicButton> leadingButton_;
    QPointer<QLabel> mainTextField_;
    QPointer<toolkit::BasicButton> trailingButton_;
    QPointer<QLabel> leadingNumber_;
    rx::DisposeBag disposeBag_;
    ActionMethod actionMethod_;
    ActionMethod leftMethod_;
    QColor highlightColor_ { 0xEA, 0xF7, 0xFC };
    OneButtonRowType type_ = OneButtonRowType::flat;
    double mainTextLeading_ = 8;
    double mainTextTrailing_ = 16;
    double mainTextTop_ = 0;
    double trailingButtonTrailing_ = 8;
};

// A focusable row for an on/off choice: an optional leading image, a main
// text and a trailing toggle whose image shows the state. The row (click,
// Return, Space) runs the view action; the toggle runs the button action.
// The toggle's tool tip and accessibility help speak the state.
class StateButtonViewController : public FocusRingRowController {
    Q_OBJECT
public:
    // (context, the trailing button)
    using RowAction = std::function<void(const toolkit::Context&, QAbstractButton*)>;

    explicit StateButtonViewController(QObject* parent = nullptr);

    virtual void setup(const std::optional<QImage>& leadingImage,
        const std::optional<toolkit::AttributedString>& mainText, const std::optional<QString>& toolTip,
        std::optional<bool> state, const std::optional<QImage>& selectedImage,
        const std::optional<QString>& baseToolTip, const std::optional<QImage>& image,
        std::optional<bool> enabled, const toolkit::Context& context, RowAction viewActionMethod,
        RowAction buttonActionMethod, FocusMethod focusMethod);
    virtual void bindTrailingButton();
    // The state phrase from the base tool tip and the toggle's state now.
    virtual void updateSelectionToolTip();

    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;
    bool onSpace(QWidget* sender, const toolkit::Context& context) override;

    QLabel* leadingImage() const { return leadingImage_; }
    QLabel* mainTextField() const { return mainTextField_; }
    toolkit::BasicButton* trailingButton() const { return trailingButton_; }
    QString baseToolTip() const { return baseToolTip_; }
    double mainTextFieldLeadingConstraint() const { return mainTextLeading_; }

protected:
    void buildContents(QWidget* inner) override;
    void layoutContents() override;

private:
    QPointer<QLabel> leadingImage_;
    QPointer<QLabel> mainTextField_;
    QPointer<toolkit::BasicButton> trailingButton_;
    rx::DisposeBag disposeBag_;
    RowAction viewActionMethod_;
    RowAction buttonActionMethod_;
    QString baseToolTip_;
    double mainTextLeading_ = 8;
};

// One entry of a popup menu: a full-width row holding one focusable button,
// an optional line below and the highlight colour under the pointer. A
// press runs the action with the entry's context on a later turn.
class SingleButtonViewController : public platform::ViewController,
                                   public toolkit::TrackingProtocol,
                                   public toolkit::FocusMeProtocol {
    Q_OBJECT
public:
    using ActionMethod = std::function<void(const toolkit::Context&)>;
    using FocusMethod = std::function<void()>;

    static constexpr double defaultButtonWidth = 161;
    static constexpr double defaultButtonHeight = 30;

    explicit SingleButtonViewController(QObject* parent = nullptr);
    ~SingleButtonViewController() override;

    void setup(const QString& title, const QColor& textColor, const QColor& highlightColor, const QFont& font,
        const toolkit::Context& context, double leading, bool showBottomLine,
        const std::optional<QSizeF>& size, ActionMethod actionMethod, FocusMethod focusMethod);
    virtual void bindButton();
    // With full keyboard access on now: the button takes the focus 1.0 s
    // later, when the entry is still shown.
    virtual void focusButtonLater();

    void focusMe(QWidget* sender, const toolkit::Context& context, bool focused) override;
    void onMouseEntered(QWidget* view) override;
    void onMouseExited(QWidget* view, bool atRightWindowEdge) override;

    toolkit::BasicView* theView() const { return theView_; }
    toolkit::BasicButton* theButton() const { return theButton_; }
    QWidget* bottomLine() const { return bottomLine_; }
    QColor buttonHightlightColor() const { return buttonHightlightColor_; }
    double theButtonLeadingConstraint() const { return leading_; }
    double theButtonWidthConstraint() const { return buttonWidth_; }
    double theButtonHeightConstraint() const { return buttonHeight_; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void layoutEntry();

    QPointer<toolkit::BasicView> theView_;
    QPointer<toolkit::BasicButton> theButton_;
    QPointer<QWidget> bottomLine_;
    rx::DisposeBag disposeBag_;
    ActionMethod actionMethod_;
    FocusMethod focusMethod_;
    toolkit::Context context_;
    QColor buttonHightlightColor_ { 0xEA, 0xF7, 0xFC };
    double leading_ = 16;
    double buttonWidth_ = defaultButtonWidth;
    double buttonHeight_ = defaultButtonHeight;
};

// A small popup card: an optional grey title strip above one mouse-over
// button whose press goes to a mouse-click delegate (held weakly) with no
// context.
class SimpleButtonViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr double titleStripHeight = 25;
    static constexpr double cardWidth = 200;

    explicit SimpleButtonViewController(QObject* parent = nullptr);

    void setup(const QColor& highlightColor, toolkit::WeakRef<toolkit::MouseClickProtocol> mouseClickDelegate,
        const QString& buttonTitle, const std::optional<QString>& title);
    virtual void bindActionButton();
    // The button takes the focus 1.0 s later, when the card is still shown.
    virtual void focusButtonLater();

    toolkit::BasicView* theView() const { return theView_; }
    toolkit::BasicButton* actionButton() const { return actionButton_; }
    QLabel* titleLabel() const { return titleLabel_; }
    toolkit::ColorView* titleView() const { return titleView_; }
    double titleViewHeightConstraint() const { return titleHeight_; }
    QColor buttonHightlightColor() const { return buttonHightlightColor_; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void layoutCard();

    QPointer<toolkit::BasicView> theView_;
    QPointer<toolkit::BasicButton> actionButton_;
    QPointer<QLabel> titleLabel_;
    QPointer<toolkit::ColorView> titleView_;
    double titleHeight_ = 0;
    QColor buttonHightlightColor_ { 0xEA, 0xF7, 0xFC };
    toolkit::WeakRef<toolkit::MouseClickProtocol> mouseClickDelegate_;
    rx::DisposeBag disposeBag_;
};

} // namespace popups
