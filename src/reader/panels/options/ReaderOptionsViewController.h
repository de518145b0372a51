#pragma once

#include "platform/ViewController.h"
#include "popups/PopupsProtocols.h"
#include "reader/core/model/ReaderPageView.h"
#ifndef Q_MOC_RUN
#include "rx/Rx.h"
#endif
#include "toolkit/views/WeakRef.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>

#include <memory>

namespace toolkit {
class BasicButton;
class CustomSlider;
} // namespace toolkit

namespace reader {
class ReaderCoordinatorProtocol;
class ReaderViewModel;
} // namespace reader

namespace options {

// The display options of a book without the publisher's content controls:
// fit width, fit height or zoom (with a slider and smaller and larger
// buttons), text size, facing pages, continuous scroll and fast
// highlighting. It reads the page view through the reader view model and
// hands every change to the reader coordinator or the reader view model; it
// stores nothing.
class ReaderOptionsViewController : public platform::ViewController, public popups::PopupsViewController {
    Q_OBJECT
public:
    // The popup opens again this long after a facing-pages change.
    static constexpr double reopenDelay = 0.5;
    // The zoom slider works in hundredths of the scale.
    static constexpr double zoomSliderResolution = 100;

    explicit ReaderOptionsViewController(QObject* parent = nullptr);
    ~ReaderOptionsViewController() override;

    QPointer<QLabel> pageViewLabel;
    QPointer<QFrame> pageViewBox;
    double pageViewBoxHeightConstraint = 120;
    QPointer<QRadioButton> fitWidthButton;
    double fitHeightTopConstraint = 63;
    QPointer<QRadioButton> fitHeightButton;
    double pageZoomTopConstraint = 93;
    QPointer<QRadioButton> zoomButton;
    QPointer<toolkit::BasicButton> pageZoomSmallerButton;
    QPointer<toolkit::BasicButton> pageZoomLargerButton;
    QPointer<toolkit::CustomSlider> pageZoomSlider;
    double textSizeTopConstraint = 130;
    QPointer<QLabel> textSizeLabel;
    QPointer<toolkit::BasicButton> fontSizeSmallerButton;
    QPointer<toolkit::BasicButton> fontSizeLargerButton;
    QPointer<toolkit::CustomSlider> fontSizeSlider;
    QPointer<QWidget> textSizeView;
    double facingPagesTopConstraint = 200;
    QPointer<QCheckBox> facingPagesButton;
    double continuousScrollTopConstraint = 230;
    QPointer<QCheckBox> continuousScrollButton;
    double fastHighlightsTopConstraint = 269;
    QPointer<QLabel> settingsLabel;
    QPointer<QFrame> lineAboveFastHighlights;
    QPointer<QCheckBox> fastHighlightingButton;

    std::weak_ptr<reader::ReaderViewModel> readerViewModel;
    std::unique_ptr<rx::DisposeBag> disposeBag;
    toolkit::WeakRef<popups::PopupsProtocol> delegate;
    std::weak_ptr<reader::ReaderPageView> bookVC;
    toolkit::WeakRef<reader::ReaderCoordinatorProtocol> readerCoordDelegate;
    bool savedFitWidth = false;
    bool savedFixHieght = false;
    bool savedScale = false;
    double savedScaleValue = -1.0;

    // What the reader coordinator does at every showing, after loading the
    // view: hands over itself and the page view, refreshes and lays out the
    // popup for the page view, and binds the controls.
    void populate(toolkit::WeakRef<reader::ReaderCoordinatorProtocol> coordinator,
        const std::shared_ptr<reader::ReaderPageView>& pageView);

    void setDelegate(popups::PopupsProtocol* presenter) override;

    virtual void radioButton(QObject* sender);
    virtual void updateRadioAccessibility();
    virtual void bindViewModel();
    virtual void refreshStates();
    virtual void saveViewStates();
    virtual void restoreViewStates();
    virtual void layoutForBook();
    virtual void layoutOptions();
    virtual void updateEnabledStates();

    // The text slider's step (at least 1) and the zoom slider's.
    int textStep() const { return textStep_; }
    double zoomStep() const { return zoomStep_; }
    double zoomValue() const;
    void setZoomValue(double scale);

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<reader::ReaderPageView> pageView() const;
    std::shared_ptr<reader::ReaderViewModel> model() const { return readerViewModel.lock(); }
    bool bookIsSideLoaded() const;
    int bookContentKind() const;
    void layoutRows();
    void setTextSizeFromSlider();
    void stepZoom(int direction);
    void stepText(int direction);
    void facingPagesChanged();
    void continuousScrollChanged();

    int textStep_ = 1;
    double zoomStep_ = 0;
    bool settingSliders_ = false;
};

} // namespace options
