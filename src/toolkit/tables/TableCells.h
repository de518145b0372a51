#pragma once

#include "toolkit/palette/ColorRole.h"

#ifndef Q_MOC_RUN // moc cannot read the reactive library's concepts
#include "rx/Rx.h"
#endif
#include "toolkit/tables/PanelCellView.h"
#include "toolkit/views/AttributedString.h"
#include "toolkit/views/ClickTiming.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/KeyViewLoop.h"
#include "toolkit/views/Protocols.h"
#include "toolkit/views/ReusePool.h"
#include "toolkit/views/WeakRef.h"

#include <QImage>
#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace toolkit {

class ImageView;
class MySpinner;

// The touch-bar item identifier of the main window's tab scrubber.
const QString& TabScrubberItemIdentifier();

// The base of the rows that take part in keyboard navigation. A click
// reaches the mouse-click delegate 0.5 s after the button went up (a double
// click acts once, at its second release); Return and Space reach the
// keyboard delegate through the table; the row keeps its focusable elements
// in Tab order and moves the focus through them; it shows the focus ring on
// its layer while it has the focus.
class BasicTableCellView : public ColorView, public ReusableView, public PreviousKeyViewOverride {
    Q_OBJECT
public:
    explicit BasicTableCellView(QWidget* parent = nullptr);

    WeakRef<KeyboardPressedProtocol> keyboardPressedDelegate;
    WeakRef<MouseClickProtocol> mouseClickDelegate;
    Context context;
    bool useBasicFocusMe = true;
    std::optional<int> currentResponder;
    // The row's focusable elements in Tab order; none = the row has none.
    std::optional<QList<QPointer<QWidget>>> itemsResponders;
    QPointer<QWidget> myPreviousKeyView;

    virtual void setup(bool useBasicFocusMe, const Context& context,
        WeakRef<KeyboardPressedProtocol> keyboardPressedDelegate,
        WeakRef<MouseClickProtocol> mouseClickDelegate, const QColor& backgroundColor);
    // The same with the background by role: it follows the reading theme.
    void setupOnGround(bool useBasicFocusMe, const Context& context,
        WeakRef<KeyboardPressedProtocol> keyboardPressedDelegate,
        WeakRef<MouseClickProtocol> mouseClickDelegate, ColorRole background);
    // Tells the mouse-click delegate about a single click.
    virtual void takeAction();
    virtual void focusFirstItem();
    // Answers whether the focus moved to another element of the row.
    virtual bool focusNextItem(bool skipFirst);
    virtual bool focusPreviousItem();
    // Asks the keyboard delegate's onSpace; false without one.
    virtual bool sendSpace();
    // Forgets the delegates, the context, the elements and the ring before
    // the table hands the row out again.
    void prepareForReuse() override;

    // Shift-Tab from the row goes to the view the table named (the one
    // before the table), when it named one.
    bool overridesPreviousKeyView() const override { return !myPreviousKeyView.isNull(); }
    QWidget* previousKeyView() const override { return myPreviousKeyView; }
    void setPreviousKeyView(QWidget* view) { myPreviousKeyView = view; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void focusElement(int index);
    int elementCount() const;
};

// A check-box row of the popup menus.
class CheckboxCellView : public BasicTableCellView {
    Q_OBJECT
public:
    explicit CheckboxCellView(QWidget* parent = nullptr);

    QPointer<QCheckBox> checkBoxButton;

    void setup(const QString& title, bool checked, const QString& toolTip,
        WeakRef<MouseClickProtocol> mouseClickDelegate, const Context& context);

private:
    std::unique_ptr<rx::DisposeBag> disposeBag_;
};

// A titled button with a check mark.
class LabelButtonCellView : public ColorView {
    Q_OBJECT
public:
    explicit LabelButtonCellView(QWidget* parent = nullptr);

    QPointer<QPushButton> labelButton;
    QPointer<ImageView> checkBoxImage;
    WeakRef<MouseClickProtocol> mouseClickDelegate;
    Context context;

    void setup(const QString& title, bool checked, bool greyed, const QString& toolTip,
        WeakRef<MouseClickProtocol> mouseClickDelegate, const Context& context);

private:
    std::unique_ptr<rx::DisposeBag> disposeBag_;
};

// The layout constants of the side-panel rows, kept so owners and tests can
// read them.
struct PanelRowInsets {
    double mainTextLeading = 0;
    double bottomLineLeading = 0;
};

// A side-panel row with a leading image button, a text and a trailing toggle.
class StateButtonCellView : public PanelCellView {
    Q_OBJECT
public:
    explicit StateButtonCellView(QWidget* parent = nullptr);

    QPointer<QPushButton> leadingButton;
    QPointer<QLabel> mainTextField;
    QPointer<QPushButton> trailingButton;
    QPointer<QFrame> bottomLine;
    PanelRowInsets insets;

    void setup(const std::optional<QColor>& backgroundColor, const std::optional<AttributedString>& text,
        std::optional<bool> state, const std::optional<QImage>& leadingImage,
        const std::optional<QString>& leadingToolTip, double textLeading, double lineLeading,
        const std::optional<QImage>& trailingAlternateImage, const std::optional<QString>& trailingToolTip,
        const std::optional<QImage>& trailingImage, std::optional<bool> enabled, bool showBottomLine);

    QImage trailingImage() const { return trailingImage_; }
    QImage trailingAlternateImage() const { return trailingAlternateImage_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<rx::DisposeBag> disposeBag_;
    QImage trailingImage_;
    QImage trailingAlternateImage_;
};

// A side-panel row that shows one text and activates its panel's selected
// row when pressed.
class TextOnlyCellView : public PanelCellView {
    Q_OBJECT
public:
    // Rows lower than this show one line, truncated at the tail.
    static constexpr double wrappingRowHeight = 55;

    explicit TextOnlyCellView(QWidget* parent = nullptr);

    QPointer<QLabel> mainTextField;
    QPointer<QFrame> bottomLine;
    PanelRowInsets insets;
    // Held weakly: the panel owns the table that owns this row.
    WeakRef<PanelRowActivator> panelViewController;

    void setup(const std::optional<AttributedString>& text, const std::optional<QColor>& backgroundColor,
        bool showBottomLine, WeakRef<PanelRowActivator> panelViewController, double rowHeight,
        double textLeading, double lineLeading);
    bool truncatesTail() const { return truncatesTail_; }
    // Rich text wrapped in the row; the last line that fits whole ends in
    // "…" when there is more.
    void setWrappedRichText(const QString& html);
    // How many times the wrapped rich text has been laid out to fit the row
    // (each a whole layout of the text).
    int wrappedTextLayouts() const { return wrappedTextLayouts_; }

    bool handleKeyAction(QWidget* window = nullptr) override;
    bool accessibilityPerformPress() { return handleKeyAction(nullptr); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitWrappedRichText();
    bool truncatesTail_ = false;
    QString wrappedRichText_;
    int wrappedTextLayouts_ = 0;
    // The label's width and lines the wrapped text was last fitted to.
    QSize fittedTo_;
};

// A loading row with a spinner.
class LoadingScreenCellView : public PanelCellView {
    Q_OBJECT
public:
    explicit LoadingScreenCellView(QWidget* parent = nullptr);
    ~LoadingScreenCellView() override;

    QPointer<ImageView> loadingImageView;
    std::unique_ptr<MySpinner> spinner;

protected:
    void hideEvent(QHideEvent* event) override;
};

// Shared by the side-panel rows: the bottom line look (cloud4Color, one
// point high, at the leading inset) or hidden.
void configureBottomLine(QFrame* line, bool show, double lineLeading, PanelRowInsets& insets);

} // namespace toolkit
