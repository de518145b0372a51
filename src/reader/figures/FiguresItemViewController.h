/*
 * Declares the controller for one tile and the Configuration that describes its content. An owner
 * creates the controller and calls configure() for each item to show; the optional fields decide
 * which parts appear. User actions go back out through the delegate and focusMethod, while the
 * input protocols it implements are called by the tile's own widgets.
 */
#pragma once

#ifndef Q_MOC_RUN
#include "platform/ViewController.h"
#include "reader/figures/FiguresCoordinatorProtocol.h"
#include "reader/figures/model/FigureListViewModel.h"
#include "rx/Rx.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/images/DragSourceImageView.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/WeakRef.h"
#endif

#include <QLabel>
#include <QPointer>

#include <functional>
#include <optional>

namespace figures {

// One tile of the figures panel: a figure on a white card with its caption
// and an open-in-viewer button, or a chapter's first figure under a dark
// band with the chapter title and its figure count.
class FiguresItemViewController : public platform::ViewController,
                                  public toolkit::DragImageProtocol,
                                  public toolkit::FocusMeProtocol,
                                  public toolkit::MouseClickProtocol,
                                  public toolkit::KeyboardPressedProtocol {
    Q_OBJECT
public:
    static constexpr double figureTileWidth = 151;
    static constexpr double figureTileHeight = 165;
    // Lower than a figure tile by 20, the height of the caption strip, so both kinds leave the
    // same 125 rows for the picture when a chapter tile has no caption.
    static constexpr double chapterTileHeight = 145;

    explicit FiguresItemViewController(QObject* parent = nullptr);

    struct Configuration {
        std::shared_ptr<FigureViewModel> figureViewModel;
        QImage image;
        // May deliver the picture's bytes later; an empty value is ignored and image stays on
        // show.
        std::optional<rx::Observable<std::optional<QByteArray>>> imageData;
        std::optional<QString> chapterTitle;
        // Its presence also hides the viewer button. The text sits in the dark band, so it is seen
        // only together with a chapterTitle.
        std::optional<QString> numberOfFigures;
        std::optional<QString> imageDescription;
        std::any context;
        // Held weakly: once the coordinator is gone, clicks and keys have no effect.
        toolkit::WeakRef<FiguresCoordinatorProtocol> delegate;
        QString accessibilityLabel;
        QString accessibilityHelp;
        bool allowImageCopy = false;
        std::function<void()> focusMethod;
    };
    void configure(Configuration configuration);

    // The widgets are null until the view is loaded, and the QPointers turn null again when Qt
    // deletes them.
    QPointer<toolkit::BasicView> theView;
    QPointer<toolkit::DragSourceImageView> figureImageView;
    QPointer<toolkit::BasicView> containerView;
    // Pixels kept free below the picture, 20 with a caption and 0 without. It takes effect at the
    // next layoutCard().
    double imageBottomConstraint = 0;
    QPointer<QLabel> imageDescriptionTextField;
    QPointer<QLabel> numberOfFiguresTextField;
    QPointer<QLabel> chapterTitleTextField;
    QPointer<QWidget> overlayView;
    QPointer<toolkit::ColorView> shadedView;
    // Title height in pixels, one to three text lines. It keeps its last value on a tile without a
    // chapter title, where the band is hidden.
    double chapterTitleHeightContstraint = 0;
    QPointer<toolkit::BasicButton> openViewerButton;

    const std::any& context() const { return context_; }
    const std::shared_ptr<FigureViewModel>& figureViewModel() const { return figureViewModel_; }
    bool allowImageCopy() const { return allowImageCopy_; }

    // DragImageProtocol
    bool canCopyImage() override { return allowImageCopy_; }
    // FocusMeProtocol
    void focusMe(QWidget* sender, const toolkit::Context& context, bool focused) override;
    // MouseClickProtocol
    bool respondsTo(MouseClickProtocol::Selector selector) const override
    {
        // Right clicks are declined here; the other selectors are accepted.
        return selector != MouseClickProtocol::Selector::RightClick;
    }
    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;
    void onDoubleClick(QWidget* sender, const toolkit::Context& context) override;
    // KeyboardPressedProtocol
    bool respondsTo(KeyboardPressedProtocol::Selector selector) const override
    {
        return selector == KeyboardPressedProtocol::Selector::Space;
    }
    bool onSpace(QWidget* sender, const toolkit::Context& context) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear() override;

private:
    void bindOpenViewerButton();
    void layoutCard();

    std::function<void()> focusMethod_;
    // Holds the picture and button subscriptions of the current item; configure() replaces it each
    // time.
    rx::DisposeBag disposeBag_;
    // The same value is set on the root view, card, picture and viewer button, so an action
    // carries it whichever of them was hit.
    std::any context_;
    toolkit::WeakRef<FiguresCoordinatorProtocol> delegate_;
    bool allowImageCopy_ = false;
    std::shared_ptr<FigureViewModel> figureViewModel_;
};

} // namespace figures
