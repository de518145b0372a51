/*
 * Draws one tile of the figures grid and turns clicks, taps and the Space key on it into calls on
 * a weakly held delegate. loadView() builds the widget tree and viewDidLoad() gives it its fixed
 * look. configure() then fills in one item and may run again on the same tile, so it sets or
 * resets what the previous item left behind. The layout is computed by hand in layoutCard(), from
 * two heights that configure() derives and from the current size of the root view.
 */
#include "reader/figures/FiguresItemViewController.h"

#include "toolkit/palette/Theme.h"
#include "toolkit/text/ElidingLabel.h"

#include "reader/figures/FiguresStyle.h"
#include "toolkit/views/ButtonTaps.h"

#include <QEvent>
#include <QFontMetrics>

namespace figures {

namespace {

// Gap on each side between the tile's root view and its card. configure() subtracts it as well
// when it measures the chapter title, so the wrapping there matches the real field width.
constexpr int cardInset = 6;
constexpr int buttonSize = 24;

// Lays the card out again whenever it changes size.
class CardLayout : public QObject {
public:
    CardLayout(QObject* parent, std::function<void()> layout)
        : QObject(parent)
        , layout_(std::move(layout))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The widget already has its new size when the filter sees the Resize event, so the
        // callback can read rect(). Show is included because Qt holds back resize events for a
        // widget that is not shown yet.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            layout_();
        // The event is passed on, so the widget still does its own resize and show handling.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> layout_;
};

} // namespace

FiguresItemViewController::FiguresItemViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

// Builds the widgets from back to front: siblings created later lie on top, so the overlay covers
// the picture and the shaded band covers the overlay. The two labels of the band are children of
// shadedView and disappear with it, whatever their own show state is.
void FiguresItemViewController::loadView()
{
    theView = new toolkit::BasicView;
    theView->setObjectName(QStringLiteral("figureTile"));
    theView->resize(int(figureTileWidth), int(figureTileHeight));
    containerView = new toolkit::BasicView(theView);
    figureImageView = new toolkit::DragSourceImageView(containerView);
    imageDescriptionTextField = new toolkit::ElidingLabel(containerView);
    overlayView = new QWidget(containerView);
    // Clicks go through the overlay and the band to the widgets beneath, since both cover parts of
    // the picture.
    overlayView->setAttribute(Qt::WA_TransparentForMouseEvents);
    shadedView = new toolkit::ColorView(containerView);
    shadedView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The veil and its white texts over the picture are the same at night.
    toolkit::ThemeScope::keepDayColors(shadedView);
    chapterTitleTextField = new QLabel(shadedView);
    // A title is shown letter for letter; without this, QLabel would guess the format and could
    // render tags inside it.
    chapterTitleTextField->setTextFormat(Qt::PlainText);
    chapterTitleTextField->setWordWrap(true);
    chapterTitleTextField->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    numberOfFiguresTextField = new QLabel(shadedView);
    numberOfFiguresTextField->setTextFormat(Qt::PlainText);
    numberOfFiguresTextField->setAlignment(Qt::AlignHCenter);
    openViewerButton = new toolkit::BasicButton(containerView);
    openViewerButton->setObjectName(QStringLiteral("openViewerButton"));
    openViewerButton->setFlat(true);
    openViewerButton->setText(QStringLiteral("\u2197"));
    // installEventFilter() does not take ownership, so the filter objects are parented to this
    // controller. They die with it, and the captured this is not used after that.
    containerView->installEventFilter(new CardLayout(this, [this] { layoutCard(); }));
    theView->installEventFilter(new CardLayout(this, [this] { layoutCard(); }));
    setView(theView);
}

// Places all parts of the tile from the root view's size. Setting the card's geometry can send a
// Resize that calls this method again through the filter; the second pass sets the same geometry,
// Qt sends no further resize, and the recursion ends there.
void FiguresItemViewController::layoutCard()
{
    if (!theView || !containerView)
        return;
    // For a figure tile of 151 by 165 the card becomes 139 by 153, and the content area inside its
    // 4-pixel border 131 by 145.
    containerView->setGeometry(theView->rect().adjusted(cardInset, cardInset, -cardInset, -cardInset));
    const QRect card = containerView->rect().adjusted(4, 4, -4, -4);
    const int bottom = int(imageBottomConstraint);
    const QRect picture(card.x(), card.y(), card.width(), card.height() - bottom);
    figureImageView->setGeometry(picture);
    // With a caption, bottom is 20: the picture takes 125 of the 145 rows, 4 to 128, and the
    // caption starts at row 130 with a height of 18. Without one, bottom is 0, the picture fills
    // the content area and the label is hidden.
    imageDescriptionTextField->setGeometry(card.x(), picture.bottom() + 2, card.width(), bottom - 2);
    overlayView->setGeometry(picture);
    const int titleHeight = int(chapterTitleHeightContstraint);
    // The count takes its font's full line: a fixed height cut its lower half.
    const int countHeight = QFontMetrics(numberOfFiguresTextField->font()).height();
    // The 6 extra pixels are the 4 above the title and 2 below the count.
    const int bandHeight = titleHeight + countHeight + 6;
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 that makes band and
    // picture end on the same row. On a chapter tile the picture ends at row 128; a title of 38
    // and a count of 14 give a band of 58, from row 71 to 128.
    shadedView->setGeometry(picture.x(), picture.bottom() - bandHeight + 1, picture.width(), bandHeight);
    chapterTitleTextField->setGeometry(4, 4, picture.width() - 8, titleHeight);
    numberOfFiguresTextField->setGeometry(4, 4 + titleHeight, picture.width() - 8, countHeight);
    openViewerButton->setGeometry(picture.right() - buttonSize - 4, picture.y() + 4, buttonSize, buttonSize);
    openViewerButton->raise();
}

void FiguresItemViewController::viewDidLoad()
{
    theView->setWantsLayer(true);
    theView->setBackgroundColorRole(toolkit::ColorRole::Ground);
    theView->layer()->setBackgroundColorRole(toolkit::ColorRole::Ground);
    shadedView->setWantsLayer(true);
    shadedView->setBackgroundColor(hex("#000000"));
    shadedView->layer()->setBackgroundColor(hex("#000000"));
    shadedView->layer()->setCornerRadius(8);
    // Focus and Space on the root view both come to this controller. The viewer button below
    // reports its Space here too, and onSpace() tells them apart by the sender.
    theView->focusMeDelegate = toolkit::WeakRef<toolkit::FocusMeProtocol>(this);
    theView->keyboardPressedDelegate = toolkit::WeakRef<toolkit::KeyboardPressedProtocol>(this);
    theView->context = std::any();
    containerView->setAcceptsFirst(false);
    openViewerButton->keyboardPressedDelegate = toolkit::WeakRef<toolkit::KeyboardPressedProtocol>(this);
    containerView->setWantsLayer(true);
    containerView->layer()->setBackgroundColorRole(toolkit::ColorRole::Ground);
    containerView->layer()->setCornerRadius(8);
    containerView->layer()->setBorderColorRole(toolkit::ColorRole::Ground);
    containerView->layer()->setBorderWidth(4);
}

void FiguresItemViewController::viewWillDisappear()
{
    // Both pointers are tested because the card does not exist before loadView() has run, and the
    // QPointer turns null once the widget is destroyed.
    if (containerView && containerView->layer())
        containerView->layer()->setBorderColorRole(toolkit::ColorRole::Ground);
}

// Shows one item in the tile, replacing the previous one. Each optional field is handled in both
// directions, shown when present and hidden when absent, because a reused tile may still carry the
// other state.
void FiguresItemViewController::configure(Configuration c)
{
    // Called for its effect: the view has to be loaded before the child widgets are used below.
    view();
    focusMethod_ = std::move(c.focusMethod);
    // Drops the subscriptions of the previous item before new ones are added. Otherwise a late
    // picture could land on the wrong tile, and one tap on the viewer button would be answered
    // once per earlier configure() call.
    disposeBag_ = rx::DisposeBag();
    context_ = c.context;
    delegate_ = c.delegate;
    allowImageCopy_ = c.allowImageCopy;
    figureViewModel_ = c.figureViewModel;

    theView->context = context_;
    openViewerButton->context = context_;

    containerView->setWantsLayer(true);
    containerView->setBackgroundColorRole(toolkit::ColorRole::Ground);
    containerView->layer()->setBackgroundColorRole(toolkit::ColorRole::Ground);
    containerView->layer()->setBorderColorRole(toolkit::ColorRole::Ground);

    // The picture at hand goes in first; the subscription further down replaces it once data
    // arrives that can be decoded.
    figureImageView->setImage(c.image);
    figureImageView->setWantsLayer(true);
    figureImageView->setBackgroundColor(hex("#FFFFFF"));
    figureImageView->setBorderColor(hex("#ECECEC"));
    figureImageView->layer()->setCornerRadius(8);
    figureImageView->layer()->setBackgroundColorRole(toolkit::ColorRole::Ground);
    figureImageView->layer()->setBorderColorRole(toolkit::ColorRole::BandGround);
    figureImageView->layer()->setBorderWidth(1);
    figureImageView->setDragImageDelegate(this);

    // A chapter tile is lower than a figure tile; the grid sets the tiles
    // edge to edge, so a tile taller than its cell runs under the next row.
    theView->resize(int(figureTileWidth), int(c.chapterTitle ? chapterTileHeight : figureTileHeight));
    if (c.chapterTitle) {
        chapterTitleTextField->show();
        styleLabel(chapterTitleTextField, hex("#FFFFFF"), systemFont(16));
        chapterTitleTextField->setText(*c.chapterTitle);
        // At most three lines of the 16-point font at the field's width.
        const QFontMetrics metrics(systemFont(16));
        // Must equal the title width set in layoutCard(): 151 less 12 for the card insets and 16
        // for the content border and field margins gives 123, the same as the 131-pixel picture
        // less 8.
        const int width = std::max(1, int(figureTileWidth) - 2 * cardInset - 16);
        // Wrapped height divided by line height gives the line count, held between 1 and 3. With a
        // line height of 19, a title wrapping to 95 pixels counts 5 lines, is cut to 3 and gets 57
        // pixels; an empty title still gets one line.
        const int lines = std::min(3,
            std::max(1,
                metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, *c.chapterTitle).height()
                    / std::max(1, metrics.height())));
        chapterTitleHeightContstraint = lines * metrics.height();
        chapterTitleTextField->setToolTip(*c.chapterTitle);
        shadedView->layer()->setOpacity(0.7);
        shadedView->show();
    } else {
        shadedView->hide();
        chapterTitleTextField->hide();
        chapterTitleTextField->setToolTip(QString());
    }
    if (c.numberOfFigures) {
        numberOfFiguresTextField->show();
        styleLabel(numberOfFiguresTextField, hex("#FFFFFF"), systemFont(11));
        numberOfFiguresTextField->setText(*c.numberOfFigures);
        numberOfFiguresTextField->setToolTip(*c.numberOfFigures);
    } else {
        numberOfFiguresTextField->hide();
        numberOfFiguresTextField->setToolTip(QString());
    }
    if (c.imageDescription) {
        imageDescriptionTextField->show();
        styleLabel(imageDescriptionTextField, toolkit::ColorRole::StrongText, systemFont(13));
        imageDescriptionTextField->setText(*c.imageDescription);
        // Height of the strip that layoutCard() reserves under the picture for the caption.
        imageBottomConstraint = 20;
        imageDescriptionTextField->setToolTip(*c.imageDescription);
        figureImageView->setToolTip(QString());
    } else {
        imageDescriptionTextField->hide();
        imageBottomConstraint = 0;
        imageDescriptionTextField->setToolTip(QString());
    }
    if (c.imageData) {
        const QPointer<FiguresItemViewController> self(this);
        const std::weak_ptr<FigureViewModel> figure = figureViewModel_;
        // The callback holds only weak references, so a pending load keeps neither the tile nor
        // the figure alive. Missing bytes or data that does not decode leave the current picture
        // in place. If the figure is gone, Qt's own image loading is used instead of the model's
        // decode().
        disposeBag_.add(c.imageData->subscribe([self, figure](const std::optional<QByteArray>& bytes) {
            if (!self || !bytes)
                return;
            auto model = figure.lock();
            QImage image;
            if (model)
                image = model->decode(*bytes);
            else
                image.loadFromData(*bytes);
            if (!image.isNull())
                self->figureImageView->setImage(image);
        }));
    }
    containerView->mouseClickDelegate = toolkit::WeakRef<toolkit::MouseClickProtocol>(this);
    containerView->keyboardPressedDelegate = toolkit::WeakRef<toolkit::KeyboardPressedProtocol>(this);
    containerView->context = context_;
    figureImageView->context = context_;

    for (QWidget* widget :
        { static_cast<QWidget*>(theView.data()), static_cast<QWidget*>(containerView.data()),
            static_cast<QWidget*>(imageDescriptionTextField.data()),
            static_cast<QWidget*>(numberOfFiguresTextField.data()),
            static_cast<QWidget*>(chapterTitleTextField.data()), overlayView.data(),
            static_cast<QWidget*>(shadedView.data()) })
        widget->setAccessibleName(QString());

    // A tile with a count gets no viewer button. isHidden() is used because it reports the label's
    // own flag; isVisible() would also be false whenever a parent is not shown yet.
    openViewerButton->setHidden(!numberOfFiguresTextField->isHidden());
    const QString openTip = loc("Open image in Figure Viewer");
    openViewerButton->setToolTip(openTip);
    openViewerButton->setAccessibleName(openTip);

    figureImageView->setAccessibleDescription(c.accessibilityHelp);
    figureImageView->setAccessibleName(c.accessibilityLabel);
    // Tab lands on the tile's root view: a screen reader hears there what
    // the picture tells, not an empty pane.
    theView->setAccessibleName(c.accessibilityLabel);
    theView->setAccessibleDescription(c.accessibilityHelp);
    // Needed even when the tile keeps its size: the caption strip and title height may have
    // changed, and no Resize event would announce that.
    layoutCard();
    // Comes after the count label was shown or hidden, since that state decides whether the button
    // is bound.
    bindOpenViewerButton();
}

void FiguresItemViewController::bindOpenViewerButton()
{
    if (!numberOfFiguresTextField->isHidden())
        return;
    const QPointer<FiguresItemViewController> self(this);
    // The delegate is looked up at the moment of the tap, so a tap after the coordinator is gone
    // does nothing.
    disposeBag_.add(toolkit::taps(openViewerButton).subscribe([self](rx::Unit) {
        if (!self)
            return;
        if (auto delegate = self->delegate_.lock())
            delegate->openFigureViewer(self->figureViewModel_);
    }));
}

void FiguresItemViewController::focusMe(QWidget*, const toolkit::Context&, bool focused)
{
    if (focused && focusMethod_)
        focusMethod_();
}

void FiguresItemViewController::onSingleClick(QWidget*, const toolkit::Context& context)
{
    if (auto delegate = delegate_.lock())
        delegate->handleItemAction(context);
}

// Opens the stored figure, whereas a single click hands on the context of the clicked view.
void FiguresItemViewController::onDoubleClick(QWidget*, const toolkit::Context&)
{
    if (auto delegate = delegate_.lock())
        delegate->openFigureViewer(figureViewModel_);
}

bool FiguresItemViewController::onSpace(QWidget* sender, const toolkit::Context& context)
{
    auto delegate = delegate_.lock();
    if (!delegate)
        return true;
    // Space on the viewer button opens the viewer, and on the tile it acts like a single click.
    // The button's context is the tile's own, set in configure(). The key counts as handled even
    // when there is no delegate left.
    if (qobject_cast<toolkit::BasicButton*>(sender))
        delegate->openFigureViewer(context);
    else
        delegate->handleItemAction(context);
    return true;
}

} // namespace figures
