#pragma once

#include "platform/Geometry.h"
#include "platform/MainClock.h"
#include "platform/ViewController.h"
#include "rx/Rx.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/images/ImageViews.h"
#include "toolkit/views/AttributedString.h"
#include "toolkit/views/ColorView.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QVariantAnimation;

namespace shell {
class AppConfiguration;
}

namespace popups {

class Popups;

// What a toast needs of a book: the library's book view model offers it.
class ToastBookProtocol {
public:
    virtual ~ToastBookProtocol() = default;
    virtual void setActive(bool active) = 0;
    // The cover image bytes once loaded; empty before.
    virtual rx::BehaviorRelay<std::optional<QByteArray>> coverImageData() const = 0;
    // Starts loading the cover; it arrives in coverImageData().
    virtual void loadCoverImage() = 0;
};

// The small spinning indicator of a toast.
class ToastSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ToastSpinner(QWidget* parent = nullptr);
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QVariantAnimation> rotation_;
    double angle_ = 0;
};

// A small notice at the top-right corner of the main window: an image (or a
// book's cover), a line of text or a header and description, an optional
// spinner and up to two buttons whose clicks run the caller's action and
// close the notice. An auto-closing toast goes after 10 s. One toast at a
// time: each new one replaces the one shown. The controller is made once by
// its owner, who keeps it, and reused for every toast.
class PopupToastViewController : public platform::ViewController {
    Q_OBJECT
public:
    using ButtonAction = std::function<void(const std::shared_ptr<ToastBookProtocol>&)>;

    static constexpr double defaultLabelWidth = 204;
    static constexpr double imageInset = 10;
    static constexpr double autoCloseInterval = 10.0;
    static constexpr double oneButtonWidth = 60;
    static constexpr double twoButtonWidth = 120;
    static constexpr double secondButtonHeight = 40;
    static constexpr double secondButtonMargin = 60;
    static constexpr double toastHeight = 80;
    static constexpr double imageWidth = 60;

    explicit PopupToastViewController(QObject* parent = nullptr);
    ~PopupToastViewController() override;

    // Fills the toast, replaces any toast shown before and shows it.
    virtual void showToast(const std::optional<QString>& text, std::optional<double> labelWidth,
        const std::optional<toolkit::AttributedString>& header,
        const std::optional<toolkit::AttributedString>& description, bool autoClose,
        const std::optional<QString>& button1Title, const std::optional<QString>& button2Title,
        const std::optional<QImage>& image, const std::optional<QColor>& imageBackgroundColor,
        std::shared_ptr<ToastBookProtocol> bookViewModel, const shell::AppConfiguration* configuration,
        bool showSpinner, ButtonAction button1Action, ButtonAction button2Action);
    // Places the current toast at the top-right corner of the application's
    // window.
    virtual void positionToast();
    // Shows the book's cover once it is loaded.
    virtual void bindCoverImage();
    // Closes the current toast (the timer and the owner call it).
    void closePopup();

    // Where a toast of the given size goes: its origin (bottom-left, desktop
    // coordinates) so that its top-right corner sits the inset inside the
    // top-right corner of the area.
    platform::Point toastOrigin(const platform::Rect& area, const platform::Size& toast) const;
    // The area a toast is placed in: the part of the application's window
    // on its screen, else the main screen's visible frame; none without
    // either.
    static std::optional<platform::Rect> placementArea();

    Popups* currentPopup() const { return currentPopup_.get(); }
    toolkit::ColorImageView* image() const { return image_; }
    QLabel* label() const { return label_; }
    QLabel* headerLabel() const { return headerLabel_; }
    QLabel* descriptionLabel() const { return descriptionLabel_; }
    toolkit::BasicButton* button1() const { return button1_; }
    toolkit::BasicButton* button2() const { return button2_; }
    QWidget* buttonVerticalDividerLine() const { return buttonVerticalDividerLine_; }
    QWidget* buttonDividerLine() const { return buttonDividerLine_; }
    ToastSpinner* workingSpinner() const { return workingSpinner_; }
    const std::shared_ptr<ToastBookProtocol>& bookViewModel() const { return bookViewModel_; }

    double imageLeadingConstraint() const { return imageLeading_; }
    double imageTopConstraint() const { return imageTop_; }
    double imageBottomConstraint() const { return imageBottom_; }
    double labelWidthConstraint() const { return labelWidth_; }
    double button1BottomConstraint() const { return button1Bottom_; }
    double button1WidthConstraint() const { return button1Width_; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void layoutToast();
    void bindButton(QAbstractButton* button, ButtonAction action);
    void dropPresenter();

    QPointer<toolkit::ColorView> root_;
    QPointer<toolkit::ColorImageView> image_;
    QPointer<QLabel> label_;
    QPointer<toolkit::BasicButton> button1_;
    QPointer<toolkit::BasicButton> button2_;
    QPointer<QWidget> buttonVerticalDividerLine_;
    QPointer<QWidget> buttonDividerLine_;
    QPointer<ToastSpinner> workingSpinner_;
    QPointer<QLabel> headerLabel_;
    QPointer<QLabel> descriptionLabel_;

    std::unique_ptr<Popups> currentPopup_;
    rx::DisposeBag disposeBag_;
    std::optional<platform::MainClock::TimerId> timer_;
    std::shared_ptr<ToastBookProtocol> bookViewModel_;

    double imageLeading_ = imageInset;
    double imageTop_ = imageInset;
    double imageBottom_ = imageInset;
    double labelWidth_ = defaultLabelWidth;
    double button1Bottom_ = 0;
    double button1Width_ = oneButtonWidth;
};

} // namespace popups
