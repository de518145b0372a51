#pragma once

#include "platform/ViewController.h"
#include "popups/PopupsProtocols.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>

namespace toolkit {
class ColorView;
}

namespace popups {

// The frame the presenter puts around the content of modal and nonModal
// popup windows: a 23-point title row, a line, and the content below. It
// passes the presenter on to the content and, when shown, moves the focus
// into the content or, with a screen reader running, announces the window.
// The window manager draws no frame around such a window, so the title row
// is its only title and carries the window's close button when it has one.
class TitlebarViewController : public platform::ViewController, public PopupsViewController {
    Q_OBJECT
public:
    static constexpr int titleRowHeight = 23;

    explicit TitlebarViewController(QObject* parent = nullptr);
    ~TitlebarViewController() override;

    // Called once by the presenter before the window shows.
    void configure(const QString& title, platform::ViewController* viewController);
    void setDelegate(PopupsProtocol* presenter) override;

    QLabel* titleLabel() const { return titleLabel_; }
    // The window's close button in the title row; hidden until the presenter
    // shows a closable window.
    QAbstractButton* closeButton() const { return closeButton_; }
    void setCloseButtonShown(bool shown);
    QWidget* contentsView() const { return contentsView_; }
    QWidget* lineBelowTitle() const { return lineBelowTitle_; }
    platform::ViewController* viewController() const { return viewController_; }
    QString subViewTitle() const { return subViewTitle_; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;

private:
    void fitToContent();
    void passPresenterOn();

    QPointer<QLabel> titleLabel_;
    QPointer<QAbstractButton> closeButton_;
    QPointer<QWidget> contentsView_;
    QPointer<QWidget> lineBelowTitle_;
    QPointer<QObject> delegate_;
    PopupsProtocol* delegateProtocol_ = nullptr;
    QPointer<platform::ViewController> viewController_;
    QString subViewTitle_;
};

} // namespace popups
