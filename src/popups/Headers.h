#pragma once

#include "platform/ViewController.h"
#include "rx/Rx.h"
#include "toolkit/views/AttributedString.h"

#include <QColor>
#include <QLabel>
#include <QPointer>

#include <functional>

namespace toolkit {
class BasicButton;
}

namespace popups {

// Whether the keyboard focus is already on the page under a header (past the
// header itself): a header's later focus request then leaves it there.
bool focusIsBelowHeader(const QWidget* header);

// The title row of a side-panel or popup page.
class HeaderViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit HeaderViewController(QObject* parent = nullptr);
    virtual void setup(const toolkit::AttributedString& title, const QString& toolTip);
    QLabel* headerLabel() const { return headerLabel_; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    virtual bool hasBackButton() const { return false; }
    virtual bool hasLineBelow() const { return false; }
    QPointer<QLabel> headerLabel_;
    QPointer<toolkit::BasicButton> backButton_;
    QPointer<QWidget> lineBelow_;
};

// A title row with a back button at the leading side; the owner pops back
// to the previous page in the callback the button runs (on a later turn).
class PopupHeaderViewController : public HeaderViewController {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    explicit PopupHeaderViewController(QObject* parent = nullptr);

    // Gives the back button the focus 1.0 s later, when the view is still in
    // a window.
    virtual void focusBackButtonLater();
    virtual void setup(const toolkit::AttributedString& title, const QString& toolTip,
        const toolkit::AttributedString& backTitle, const QString& backToolTip, const QColor& tintColor,
        Callback ascendMethod);
    virtual void bindBackButton();

    toolkit::BasicButton* headerLeadingButton() const;

protected:
    bool hasBackButton() const override { return true; }
    virtual QString chevronImageName() const { return "chevron_left_small"; }

    Callback ascendMethod_;
    rx::DisposeBag disposeBag_;
};

// The same with the large chevron.
class HeaderWithBackTextViewController : public PopupHeaderViewController {
    Q_OBJECT
public:
    using PopupHeaderViewController::PopupHeaderViewController;

protected:
    QString chevronImageName() const override { return "chevron_left_large"; }
};

// A title row with an image-only back button tinted in the brand's theme
// colour 6A and a line below; the back title serves as tool tip only.
class HeaderWithBackViewController : public PopupHeaderViewController {
    Q_OBJECT
public:
    explicit HeaderWithBackViewController(QObject* parent = nullptr);

    virtual void setup(const QColor& themeColor6A, const toolkit::AttributedString& title,
        const QString& toolTip, const QString& backTitle, Callback actionMethod);

    QWidget* lineBelowHeader() const { return lineBelow_; }

protected:
    bool hasLineBelow() const override { return true; }
    QString chevronImageName() const override { return "chevron_left_large"; }

private:
    using PopupHeaderViewController::setup;
};

} // namespace popups
