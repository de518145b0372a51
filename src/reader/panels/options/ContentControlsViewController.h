#pragma once

#include "platform/ViewController.h"
#include "reader/core/model/ReaderPageView.h"
#ifndef Q_MOC_RUN
#include "rx/Rx.h"
#endif
#include "toolkit/views/WeakRef.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

namespace shell {
class AppConfiguration;
}

namespace toolkit {
class BasicButton;
class ImageOnlyStateButton;
class MySegmentedButton;
class TextStateButton;
} // namespace toolkit

namespace reader {
class ReaderCoordinatorProtocol;
class ReaderViewModel;
} // namespace reader

namespace options {

// The "View Options" popup of a book with the publisher's content controls:
// four text sizes, seven fonts, the reading modes Day, Night, Sepia and
// Cyan, three margins, three line heights, continuous scrolling, fast
// highlighting and a reset to the publisher's format. It stores nothing: each
// choice goes to the book's reader view model or to the reader coordinator,
// and each filling shows what the reader view model has stored.
class ContentControlsViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr int textSize1 = 4;
    static constexpr int textSize2 = 6;
    static constexpr int textSize3 = 8;
    static constexpr int textSize4 = 10;

    explicit ContentControlsViewController(QObject* parent = nullptr);
    ~ContentControlsViewController() override;

    QPointer<QLabel> textSizeLabel;
    QPointer<toolkit::MySegmentedButton> textSize1Button;
    QPointer<toolkit::MySegmentedButton> textSize2Button;
    QPointer<toolkit::MySegmentedButton> textSize3Button;
    QPointer<toolkit::MySegmentedButton> textSize4Button;
    QPointer<QLabel> fontLabel;
    QPointer<QComboBox> fontPopUp;
    QPointer<QLabel> modeLabel;
    QPointer<toolkit::TextStateButton> modeDefaultButton;
    QPointer<toolkit::TextStateButton> modeNightButton;
    QPointer<toolkit::TextStateButton> modeSepiaButton;
    QPointer<toolkit::TextStateButton> modeCyanButton;
    QPointer<QLabel> marginLabel;
    QPointer<QLabel> lineHeightLabel;
    QPointer<toolkit::ImageOnlyStateButton> marginButton1;
    QPointer<toolkit::ImageOnlyStateButton> marginButton2;
    QPointer<toolkit::ImageOnlyStateButton> marginButton3;
    QPointer<toolkit::ImageOnlyStateButton> lineHeightButton3;
    QPointer<toolkit::ImageOnlyStateButton> lineHeightButton2;
    QPointer<toolkit::ImageOnlyStateButton> lineHeightButton1;
    QPointer<QFrame> bottomLine;
    QPointer<QLabel> resetLabel;
    QPointer<toolkit::BasicButton> resetButton;
    QPointer<QFrame> textSizeRadioGroup;
    QPointer<QFrame> modeRadioGroup;
    QPointer<QFrame> marginRadioGroup;
    QPointer<QFrame> lineHeightRadioGroup;
    QPointer<QFrame> lineBelowReset;
    QPointer<QCheckBox> continuousScrollButton;
    QPointer<QFrame> lineBelowContinuousScroll;
    double fastHighlightingTopConstraint = 56;
    QPointer<QCheckBox> fastHighlightingButton;
    double resetButtonBottomConstraint = 93;

    QColor color6A { 0x00, 0x7F, 0xAD };
    std::weak_ptr<reader::ReaderViewModel> readerViewModel;
    std::unique_ptr<rx::DisposeBag> disposeBag;
    rx::DisposeBag uiDisposeBag;
    std::weak_ptr<reader::ReaderPageView> bookVC;
    toolkit::WeakRef<reader::ReaderCoordinatorProtocol> readerCoordDelegate;
    const rx::PublishSubject<rx::Unit> _resetToDefault;
    const rx::BehaviorRelay<int> ccMode { 0 };
    const rx::BehaviorRelay<int> ccTextSize { 0 };
    const rx::BehaviorRelay<float> ccMargin { 0 };
    const rx::BehaviorRelay<float> ccLineHeight { 0 };
    // (item, section) of the last chosen font.
    const rx::BehaviorRelay<std::pair<int, int>> selectedFontPath { std::pair<int, int> { -1, -1 } };
    bool ccModeNeedBind = true;
    bool ccTextSizeNeedBind = true;
    bool ccMarginNeedBind = true;
    bool ccLineHeightNeedBind = true;
    bool fontPathNeedBind = true;

    // Fills the popup for one showing.
    void populate(const std::shared_ptr<shell::AppConfiguration>& appConfig,
        const std::shared_ptr<reader::ReaderViewModel>& readerViewModel,
        const std::shared_ptr<reader::ReaderPageView>& bookVC,
        toolkit::WeakRef<reader::ReaderCoordinatorProtocol> readerCoordDelegate);

    virtual void textSizeAction(QObject* sender);
    virtual void modeAction(QObject* sender);
    virtual void marginAction(QObject* sender);
    virtual void lineHeightAction(QObject* sender);
    virtual void configureControls();
    virtual void bindResetButton();
    virtual void bindFontSelection();
    virtual void bindViewModel();
    virtual void refreshControls();
    virtual void updateTextSizeAccessibility();
    virtual void updateFontAccessibility();
    virtual void updateModeAccessibility();
    virtual void updateMarginAccessibility();
    virtual void updateLineHeightAccessibility();

    // The rows' buttons in order.
    std::vector<toolkit::MySegmentedButton*> textSizeButtons() const;
    std::vector<toolkit::TextStateButton*> modeButtons() const;
    std::vector<toolkit::ImageOnlyStateButton*> marginButtons() const;
    std::vector<toolkit::ImageOnlyStateButton*> lineHeightButtons() const;
    // The accessibility frame of a control after the popup appeared (screen
    // coordinates), or an empty rectangle.
    QRect accessibilityFrame(const QWidget* control) const;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;

private:
    void fontChosen();
    void contentControlsChanged();
    void layoutControls();
    bool continuousScrollingAvailable() const;
    bool bookIsSideLoaded() const;
    bool hasPageView() const;

    std::vector<std::pair<const QWidget*, QRect>> accessibilityFrames_;
};

} // namespace options
