#pragma once

#ifndef Q_MOC_RUN
#include "platform/ViewController.h"
#include "reader/figures/model/FigureListViewModel.h"
#include "rx/Rx.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/collections/CollectionView.h"
#include "toolkit/images/ImageViews.h"
#include "toolkit/views/Protocols.h"
#endif

#include <QPointer>

#include <memory>
#include <optional>

namespace figures {

// One tile of the flashcard figure picker: the figure's thumbnail on a
// button, a check mark while it is the chosen one, and the caption title and
// chosen state in the button's tool tip and accessibility label.
class FigureChooserCollectionViewItem : public platform::ViewController {
    Q_OBJECT
public:
    explicit FigureChooserCollectionViewItem(QObject* parent = nullptr);
    ~FigureChooserCollectionViewItem() override;

    QPointer<toolkit::BasicButton> figureButton;
    QPointer<toolkit::ImageView> checkmarkImageView;
    std::shared_ptr<FigureViewModel> figureViewModel;
    rx::DisposeBag disposeBag;
    std::optional<rx::Disposable> thumbImageDisposable;
    QString captionTitle;
    std::shared_ptr<toolkit::MouseClickProtocol> mouseClickDelegate;
    toolkit::IndexPath indexPath { -1, -1 };
    std::shared_ptr<FigureThumbnailViewModel> thumbnailViewModel;
    // The thumbnail the button shows; null while it loads.
    QImage loadedImage;

    static constexpr int side = 84;

    // The picker's set-up of the tile for a figure at a place, then
    // configure(): no image, no check mark, new bindings.
    void setup(std::shared_ptr<FigureViewModel> figure, const toolkit::IndexPath& indexPath,
        std::shared_ptr<toolkit::MouseClickProtocol> mouseClickDelegate,
        const toolkit::WeakRef<toolkit::KeyboardPressedProtocol>& keyboardPressedDelegate,
        const toolkit::WeakRef<toolkit::FocusMeProtocol>& focusMeDelegate);
    // Fills the tile from figureViewModel; nothing without one.
    virtual void configure();
    virtual void updateSelection(bool selected);

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void updateTexts();
};

} // namespace figures
