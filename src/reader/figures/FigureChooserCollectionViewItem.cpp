/*
 * Shows one figure as a picker tile that can be set up again for another figure. setup() clears
 * what the last figure left, stores the new one and calls configure(), which writes the texts,
 * listens for the thumbnail and then starts its load. updateSelection() switches the check mark,
 * and the texts follow that mark. A click goes out through the mouse click delegate with the
 * tile's view and index path.
 */
#include "reader/figures/FigureChooserCollectionViewItem.h"

#include "platform/assets/AssetCatalog.h"
#include "reader/figures/FiguresStyle.h"
#include "toolkit/views/ButtonTaps.h"
#include "toolkit/views/ColorView.h"

#include <QPixmap>

namespace figures {

FigureChooserCollectionViewItem::FigureChooserCollectionViewItem(QObject* parent)
    : platform::ViewController(parent)
{
}

FigureChooserCollectionViewItem::~FigureChooserCollectionViewItem()
{
    // This subscription is kept outside disposeBag, so it is ended by hand.
    if (thumbImageDisposable)
        thumbImageDisposable->dispose();
}

void FigureChooserCollectionViewItem::loadView()
{
    auto* root = new toolkit::ColorView;
    root->setObjectName(QStringLiteral("figureChooserItem"));
    root->resize(side, side);
    figureButton = new toolkit::BasicButton(root);
    figureButton->setObjectName(QStringLiteral("figureButton"));
    figureButton->setFlat(true);
    // With side 84 the button spans 2 to 82 both ways and its icon size is 72; the check mark
    // starts at x 62 and, 20 wide, ends at the button's right edge.
    figureButton->setGeometry(2, 2, side - 4, side - 4);
    figureButton->setIconSize(QSize(side - 12, side - 12));
    checkmarkImageView = new toolkit::ImageView(root);
    checkmarkImageView->setObjectName(QStringLiteral("checkmark"));
    checkmarkImageView->setGeometry(side - 22, 2, 20, 20);
    checkmarkImageView->hide();
    setView(root);
}

void FigureChooserCollectionViewItem::viewDidLoad()
{
    auto* root = static_cast<toolkit::ColorView*>(view());
    root->setWantsLayer(true);
    root->setBackgroundColorRole(toolkit::ColorRole::Ground, hex("#FFFFFF"));
    root->layer()->setBackgroundColorRole(toolkit::ColorRole::Ground, hex("#FFFFFF"));
    root->layer()->setBorderWidth(1);
    root->layer()->setCornerRadius(4);
    checkmarkImageView->setImage(platform::AssetCatalog::image(QStringLiteral("checkmark_filled_blue")));
}

void FigureChooserCollectionViewItem::updateTexts()
{
    // isHidden() reads the mark's own flag, so the state comes out right even while the tile is
    // not on screen.
    const QString format
        = checkmarkImageView->isHidden() ? loc("Figure: %@, not selected") : loc("Figure: %@, selected");
    const QString text = QString(format).replace(QStringLiteral("%@"), captionTitle);
    figureButton->setToolTip(text);
    figureButton->setAccessibleName(text);
}

void FigureChooserCollectionViewItem::setup(std::shared_ptr<FigureViewModel> figure,
    const toolkit::IndexPath& path, std::shared_ptr<toolkit::MouseClickProtocol> clicks,
    const toolkit::WeakRef<toolkit::KeyboardPressedProtocol>& keys,
    const toolkit::WeakRef<toolkit::FocusMeProtocol>& focus)
{
    // The button and check mark used below exist only once loadView() has run.
    view();
    static_cast<toolkit::ColorView*>(view())->layer()->setBorderColorRole(
        toolkit::ColorRole::Separator, hex("#DADADA"));
    figureViewModel = std::move(figure);
    figureButton->setIcon(QIcon());
    loadedImage = QImage();
    indexPath = path;
    mouseClickDelegate = std::move(clicks);
    checkmarkImageView->hide();
    figureButton->focusMeDelegate = focus;
    figureButton->keyboardPressedDelegate = keys;
    figureButton->context = path;
    // Dropping the old bag ends the previous figure's click and load subscriptions; otherwise a
    // reused tile would report one click several times.
    disposeBag = rx::DisposeBag();
    if (thumbImageDisposable)
        thumbImageDisposable->dispose();
    thumbImageDisposable.reset();
    configure();
}

void FigureChooserCollectionViewItem::configure()
{
    view();
    if (!figureViewModel)
        return;
    captionTitle = figureViewModel->captionTitle();
    updateTexts();
    checkmarkImageView->setAccessibleName(QString());
    thumbnailViewModel = figureViewModel->thumbnailViewModel();
    thumbnailViewModel->setActive(true);
    if (thumbImageDisposable)
        thumbImageDisposable->dispose();
    // The callbacks can run after the tile is deleted; the guarded pointer is null by then.
    const QPointer<FigureChooserCollectionViewItem> self(this);
    // The thumbnail comes from whichever load of the figure ends next: the
    // action runs one load at a time and refuses another meanwhile, so a
    // tile shown again while an earlier showing's load still runs waits for
    // that one.
    thumbImageDisposable = thumbnailViewModel->loadThumbnailAction.elements().subscribe(
        [self](const std::shared_ptr<KRImage>& image) {
            if (!self || !image)
                return;
            // Decoding into a local image leaves loadedImage and the icon untouched when the data
            // cannot be read.
            QImage decoded;
            if (!decoded.loadFromData(image->getPNGData()) || decoded.isNull())
                return;
            self->loadedImage = decoded;
            self->figureButton->setIcon(QPixmap::fromImage(decoded));
        });
    // Started after the subscription above, so an image delivered at once is not missed. The
    // result is ignored here, and a failed or refused load is swallowed, leaving the button
    // without a new icon.
    disposeBag.add(thumbnailViewModel->loadThumbnailAction.execute().subscribe(
        [](const std::shared_ptr<KRImage>&) {}, [](const rx::Error&) {}));
    disposeBag.add(toolkit::taps(figureButton).subscribe([self](rx::Unit) {
        if (!self)
            return;
        // The copied pointer keeps the delegate alive during the call, even if the click sets this
        // tile up anew.
        if (auto delegate = self->mouseClickDelegate;
            delegate && delegate->respondsTo(toolkit::MouseClickProtocol::Selector::SingleClick))
            delegate->onSingleClick(self->view(), self->indexPath);
    }));
}

void FigureChooserCollectionViewItem::updateSelection(bool selected)
{
    view();
    // The mark changes first because updateTexts() reads the chosen state from it.
    checkmarkImageView->setHidden(!selected);
    updateTexts();
}

} // namespace figures
