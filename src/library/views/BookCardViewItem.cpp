/*
 * Draws and runs the reusable book card of a collection view, and the wrapper item that sizes it.
 * configure() resets what the last book left, fills in texts and tooltips, then binds the new
 * book's cover, progress and state; an item without a model becomes the "All Assignments" card.
 * State changes switch between the cloud, downloading and on-device looks, while hover or focus
 * lays a dark veil with an action button over the cover. Reuse rests on two members: disposeBag_,
 * renewed for each configuration, and the coverRequests_ counter, which voids cover work still
 * under way.
 */
#include "library/views/BookCardViewItem.h"

#include "library/model/DownloadButtonAction.h"
#include "library/views/WindowActivation.h"

#include "library/views/BookCoverCache.h"
#include "library/views/TrackingHelpers.h"

#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/Workers.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

namespace library {

using platform::Accessibility;
using platform::AccessibilityRole;
using platform::localized;
using platform::localizedFormat;
using toolkit::colorFromHexString;

namespace {

// The cover is 200 high in an area of 220, so layOut() leaves ten points clear above and below it.
constexpr int coverWidth = 150;
constexpr int coverHeight = 200;
constexpr int coverAreaHeight = 220;

QFont titleFont()
{
    QFont font = toolkit::systemFont(16);
    font.setWeight(QFont::Medium);
    return font;
}

// The wording on the veil's button changes with the book's state; the font, colour and alignment
// are kept here so that each change sets the same look.
toolkit::AttributedString veilTitle(const QString& text)
{
    toolkit::AttributedString title { text, {} };
    title.attributes.font = toolkit::systemFont(18);
    title.attributes.foregroundColor = colorFromHexString(QStringLiteral("#FFFFFF"));
    title.attributes.alignment = Qt::AlignCenter;
    return title;
}

// focusMethod is given a callable that does nothing rather than left empty, as calling an empty
// std::function throws.
toolkit::KRCollectionViewResponders responder(QWidget* view, std::function<void()> action)
{
    toolkit::KRCollectionViewResponders entry;
    entry.view = view;
    entry.actionMethod = std::move(action);
    entry.focusMethod = [](bool) {};
    return entry;
}

// A flat button with a layer: the veil's button and the card's round ones.
class CardButton : public toolkit::BasicButton {
public:
    // Flat and transparent, so that what shows is the image and title from drawRect() and the
    // layer's border and corners. The layer is asked for here because the card sets those on its
    // buttons without asking again.
    explicit CardButton(QWidget* parent)
        : BasicButton(parent)
    {
        setFlat(true);
        setBackgroundColor(toolkit::transparentColor());
        setBorderColor(toolkit::transparentColor());
        setWantsLayer(true);
    }

protected:
    bool drawsItself() const override { return true; }
    void drawRect(QPainter& painter, const QRectF& rect) override
    {
        // The pressed image is used only while the button is down and only if one was set;
        // otherwise the plain image serves for both.
        const QImage shown = isDown() && !alternateImage().isNull() ? alternateImage() : image();
        if (!shown.isNull()) {
            // Pixels divided by the device pixel ratio give points. Bounding the target by that
            // size means the image can shrink but not grow: 64 pixels at ratio 2 are 32 points,
            // which stay 32 in a 48-point button and become 24 in a 24-point one.
            QSizeF size = QSizeF(shown.size()) / std::max(1.0, shown.devicePixelRatio());
            size.scale(rect.size().boundedTo(size), Qt::KeepAspectRatio);
            painter.drawImage(
                QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size), shown);
        }
        // The title is painted over the image. Attributes that aren't set fall back to the
        // button's own font and to black.
        const toolkit::AttributedString title = attributedTitle();
        if (!title.string.isEmpty()) {
            painter.setFont(title.attributes.font.value_or(font()));
            painter.setPen(title.attributes.foregroundColor.value_or(QColor(Qt::black)));
            painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, title.string);
        }
    }
};

// The card's drop shadow: a light grey shadow two points under the white
// card, blurred by two points, as a drop-shadow effect on the card's box
// draws it.
QGraphicsDropShadowEffect* makeCardShadow(QObject* parent)
{
    auto* shadow = new QGraphicsDropShadowEffect(parent);
    shadow->setColor(colorFromHexString(QStringLiteral("#DADADA")));
    shadow->setOffset(0, 2);
    shadow->setBlurRadius(2);
    return shadow;
}

// The shadow with the white card over it, for a box of a size holding the
// card at a place, drawn once per size by the effect itself. The effect on
// the live box would render the whole card offscreen and blur it at every
// paint: a scrolling grid paints a dozen cards per frame.
QImage shadowPlate(const QSize& box, const QRect& card, qreal ratio)
{
    using Key = std::tuple<int, int, int, int, int, int, qreal>;
    // Shared by the cards and kept while the program runs, without a lock because painting stays
    // on the main thread. The key holds each input of the drawing, the pixel ratio too, so a
    // window moved to a denser screen gets a plate of its own.
    static std::map<Key, QImage> plates;
    const Key key { box.width(), box.height(), card.x(), card.y(), card.width(), card.height(), ratio };
    if (const auto found = plates.find(key); found != plates.end())
        return found->second;
    // The card is rebuilt off screen from bare shapes: a box with the shadow effect, and in it a
    // white rounded view at the place of the live bookView_. The holder is there to be rendered,
    // with the effect on its child. It lives on the stack and deletes its children when the
    // function returns.
    QWidget holder;
    holder.resize(box);
    auto* shadowed = new toolkit::BasicBox(&holder);
    shadowed->setFrameShape(QFrame::NoFrame);
    shadowed->setGeometry(holder.rect());
    shadowed->setWantsLayer(true);
    shadowed->layer()->setCornerRadius(4);
    auto* shape = new toolkit::BasicView(shadowed);
    shape->setGeometry(card);
    shape->setBackgroundColor(colorFromHexString(QStringLiteral("#FFFFFF")));
    shape->setWantsLayer(true);
    shape->layer()->setBackgroundColor(colorFromHexString(QStringLiteral("#FFFFFF")));
    shape->layer()->setCornerRadius(4);
    shadowed->setGraphicsEffect(makeCardShadow(shadowed));
    // A box of 236 by 323 at ratio 2 needs 472 by 646 pixels; setting the ratio on the image lets
    // the drawing go on in points. The fill is needed because a new QImage starts with undefined
    // pixels.
    QImage plate(box * ratio, QImage::Format_ARGB32_Premultiplied);
    plate.setDevicePixelRatio(ratio);
    plate.fill(Qt::transparent);
    // DrawChildren alone leaves out the holder's own background, so the plate stays transparent
    // around the shadow.
    holder.render(&plate, QPoint(), QRegion(), QWidget::DrawChildren);
    // Search cards differ in height by their titles' lines: a few sizes.
    if (plates.size() >= 32)
        plates.clear();
    // A full map is emptied as a whole rather than by age, and sizes still in use are drawn again
    // at their next paint. Callers get a QImage by value, which shares its pixels, so emptying the
    // map doesn't affect one being painted.
    plates.emplace(key, plate);
    return plate;
}

// A new style sheet restyles the label: a reused card mostly keeps its own.
void setStyleSheetOnce(QLabel* label, const QString& sheet)
{
    if (label->styleSheet() != sheet)
        label->setStyleSheet(sheet);
}

// The round buttons' images and their pressed copies, tinted once.
const std::pair<QImage, QImage>& buttonImages(const QString& name)
{
    // The returned reference stays valid, as std::map doesn't move its entries on insertion and
    // nothing here erases any. configure() relies on this: it still holds the first reference when
    // it looks up the second image.
    static std::map<QString, std::pair<QImage, QImage>> images;
    auto found = images.find(name);
    if (found == images.end()) {
        const QImage image = platform::AssetCatalog::image(name);
        found
            = images
                  .emplace(name,
                      std::pair { image, toolkit::tintedImage(image, QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1)) })
                  .first;
    }
    return found->second;
}

// A cover's bytes decoded and scaled for the card (at twice its size, for
// sharp high-density screens); none when the bytes are not an image. Safe
// on any thread.
std::optional<QImage> scaledCover(const QByteArray& bytes)
{
    // A QImage and not a QPixmap, since this runs on a worker and pixmaps belong to the GUI
    // thread.
    QImage decoded;
    if (!decoded.loadFromData(bytes))
        return std::nullopt;
    // The result fits 300 by 400 pixels with the proportions kept: a scan of 600 by 1000 comes out
    // at 240 by 400. Smaller images are scaled up to the same bounds.
    return decoded.scaled(coverWidth * 2, coverHeight * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The scaled cover as the card shows it, with its blurred copy for the
// cover area. The blur draws through a graphics scene: main thread only.
ImageCacheItem coverImages(const QImage& cover)
{
    // The ratio is set on a copy, which leaves the argument as plain pixels for the blur. At ratio
    // 2, 300 by 400 pixels are shown as 150 by 200 points, the size of the cover view.
    QImage shown = cover;
    shown.setDevicePixelRatio(2);
    const QImage blurred = toolkit::resizedImage(
        toolkit::blurredImage(cover), BookCardViewItem::cardWidth - 20, coverAreaHeight);
    return ImageCacheItem { shown, blurred };
}

} // namespace

// --- BookCardViewItem --------------------------------------------------------

BookCardViewItem::BookCardViewItem(QWidget* parent)
    : KRCollectionViewItem(parent)
{
    setObjectName("bookCard");
    resize(cardWidth, cardHeight);
    outerBox_ = new toolkit::BasicBox(this);
    outerBox_->setObjectName("outerBox");
    outerBox_->setFrameShape(QFrame::NoFrame);
    bookView_ = new toolkit::BasicView(outerBox_);
    bookView_->setObjectName("bookView");
    // Siblings made later lie on top, so the order here is the stacking order: blur, cover, veil,
    // then the buttons and labels. showShadedCover() raises the veil and its buttons again when it
    // shows them.
    coverBlurImageView_ = new toolkit::ImageView(bookView_);
    coverBlurImageView_->setObjectName("coverBlurImageView");
    coverImageView_ = new toolkit::ImageView(bookView_);
    coverImageView_->setObjectName("coverImageView");
    shadedCover_ = new toolkit::ColorView(bookView_);
    shadedCover_->setObjectName("shadedCover");
    shadedCoverButton_ = new CardButton(bookView_);
    shadedCoverButton_->setObjectName("shadedCoverButton");
    downloadButton_ = new toolkit::DownloadProgressButton(bookView_);
    downloadButton_->setObjectName("downloadButton");
    downloadedImage_ = new toolkit::ImageView(bookView_);
    downloadedImage_->setObjectName("downloadedImage");
    downloadedImage_->setImage(platform::AssetCatalog::image(QStringLiteral("downloaded_mark")));
    errorLabel_ = new QLabel(bookView_);
    errorLabel_->setObjectName("errorLabel");
    errorLabel_->setAlignment(Qt::AlignCenter);
    errorLabel_->setStyleSheet(
        QStringLiteral("color: #FFFFFF; background-color: #B00020; border-radius: 4px;"));
    titleLabel_ = new QLabel(bookView_);
    titleLabel_->setObjectName("titleLabel");
    titleLabel_->setWordWrap(true);
    titleLabel_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    authorLabel_ = new QLabel(bookView_);
    authorLabel_->setObjectName("authorLabel");
    authorLabel_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    infoButton_ = new CardButton(bookView_);
    infoButton_->setObjectName("infoButton");
    searchButton_ = new CardButton(bookView_);
    searchButton_->setObjectName("searchButton");
    assignmentButton_ = new CardButton(bookView_);
    assignmentButton_->setObjectName("assignmentButton");
    nonBookButton_ = new CardButton(bookView_);
    nonBookButton_->hide();
    resourcesButton_ = new CardButton(bookView_);
    resourcesButton_->hide();
    // Nothing is shown before configure(); paintEvent() skips the plate too while this view is
    // hidden.
    bookView_->hide();
    // Called by hand, because a widget that isn't on screen yet gets its resize event only when it
    // is shown.
    layOut();
}

BookCardViewItem::~BookCardViewItem() = default;

void BookCardViewItem::resizeEvent(QResizeEvent* event)
{
    KRCollectionViewItem::resizeEvent(event);
    layOut();
}

void BookCardViewItem::paintEvent(QPaintEvent* event)
{
    KRCollectionViewItem::paintEvent(event);
    // A box given an effect of its own draws its own shadow.
    if (outerBox_->isHidden() || outerBox_->graphicsEffect() || !bookView_->isVisibleTo(outerBox_))
        return;
    // Qt paints a parent before its children, so the plate ends up beneath the live views. It is
    // made from their own geometry, which keeps the white shape and its shadow lined up with
    // bookView_.
    QPainter painter(this);
    painter.drawImage(
        outerBox_->pos(), shadowPlate(outerBox_->size(), bookView_->geometry(), devicePixelRatioF()));
}

// Derives the places from the item's size and titleHeight_, so it has to run again when either
// changes. At 236 by 323 the inner box is 216 by 315, the cover starts at x = 33 and the button
// row at y = 275.
void BookCardViewItem::layOut()
{
    const int w = width();
    const int h = height();
    outerBox_->setGeometry(0, 0, w, h);
    const int inner = w - 20;
    bookView_->setGeometry(10, 4, inner, h - 8);
    coverBlurImageView_->setGeometry(0, 0, inner, coverAreaHeight);
    coverImageView_->setGeometry((inner - coverWidth) / 2, 10, coverWidth, coverHeight);
    shadedCover_->setGeometry(0, 0, inner, coverAreaHeight);
    shadedCoverButton_->setGeometry((inner - 170) / 2, coverAreaHeight / 2 - 22, 170, 44);
    downloadButton_->setGeometry(inner / 2 - 24, coverAreaHeight / 2 - 24, 48, 48);
    downloadedImage_->setGeometry(inner - 32, 8, 24, 24);
    errorLabel_->setGeometry((inner - 80) / 2, coverAreaHeight - 30, 80, 22);
    const int titleTop = coverAreaHeight + 8;
    titleLabel_->setGeometry((inner - titleWidth) / 2, titleTop, titleWidth, std::max(titleHeight_, 20));
    // The author hangs from the title, so a longer title pushes it down. QRect's bottom() is the
    // top plus the height less one: a 20-point title at 228 ends at 247 and the author starts at
    // 251.
    authorLabel_->setGeometry((inner - titleWidth) / 2, titleLabel_->geometry().bottom() + 4, titleWidth, 20);
    // Measured from the lower edge, so the buttons stay at the foot of a search card however tall
    // its title makes it.
    const int buttonsTop = bookView_->height() - 40;
    infoButton_->setGeometry(inner / 2 - 60, buttonsTop, 32, 32);
    searchButton_->setGeometry(inner / 2 - 16, buttonsTop, 32, 32);
    assignmentButton_->setGeometry(inner / 2 + 28, buttonsTop, 40, 40);
}

// Reads the model at each call, so the state handlers need no stored copy. A card without a model,
// a model without a book and a book without metadata all give an empty string.
QString BookCardViewItem::title() const
{
    if (!viewModel_ || !viewModel_->book)
        return {};
    const auto metadata = viewModel_->book->metadata();
    return metadata ? metadata->getTitle() : QString();
}

// Wraps the text in a box of the given width and ample height, then rounds the measured height up
// to whole lines. With a line spacing of 20, a height of 41 makes three lines, or 60 points;
// maxLines of 2 cuts that to 40, and 0 sets no limit. The result is at least one line, even for an
// empty title. Both the card and its wrapper size themselves with it, so their widths and limits
// must agree.
int BookCardViewItem::titleHeight(const QString& title, int width, int maxLines)
{
    const QFontMetrics metrics(titleFont());
    const QRect bounds = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, title);
    int lines = std::max(1, static_cast<int>(std::ceil(bounds.height() / double(metrics.lineSpacing()))));
    if (maxLines > 0)
        lines = std::min(lines, maxLines);
    return lines * metrics.lineSpacing();
}

// Sets the look that doesn't depend on the item, and runs before the item's own settings. The
// order matters: the download button and the last book's error label may be shown here, and both
// kinds of configuration hide them again afterwards.
void BookCardViewItem::setupAppearance()
{
    outerBox_->setWantsLayer(true);
    outerBox_->layer()->setCornerRadius(4);
    bookView_->setBackgroundColor(colorFromHexString(QStringLiteral("#FFFFFF")));
    bookView_->setBorderColor(colorFromHexString(QStringLiteral("#0000FF")));
    bookView_->setWantsLayer(true);
    bookView_->layer()->setBackgroundColor(colorFromHexString(QStringLiteral("#FFFFFF")));
    bookView_->layer()->setBorderColor(colorFromHexString(QStringLiteral("#0000FF")));
    bookView_->layer()->setBorderWidth(focusRing() ? selectedWidth : unselectedWidth);
    bookView_->layer()->setCornerRadius(4);
    downloadButton_->show();
    shadedCoverButton_->setFont(toolkit::systemFont(18));
    shadedCoverButton_->layer()->setBorderColor(colorFromHexString(QStringLiteral("#53A3F9")));
    shadedCoverButton_->layer()->setCornerRadius(4);
    shadedCoverButton_->layer()->setBorderWidth(1);
    coverImageView_->show();
    coverBlurImageView_->show();
    titleLabel_->show();
    Accessibility::setRole(titleLabel_, AccessibilityRole::None);
    errorLabel_->setVisible(inErrorState_);
    shadedCover_->setBackgroundColor(colorFromHexString(QStringLiteral("#000000")));
    shadedCover_->setWantsLayer(true);
    shadedCover_->layer()->setBackgroundColor(colorFromHexString(QStringLiteral("#000000")));
    showShadedCover(false);
}

void BookCardViewItem::configure(const KRSwimLaneDataSourceItem& item)
{
    // Work already handed to a worker shares this counter. Raising it makes the older request
    // numbers stale, so a cover decoded for the previous book is dropped instead of landing on
    // this one.
    ++*coverRequests_;
    query_ = item.query;
    contentSearchresults_ = item.contentSearchresults;
    const auto model = item.viewModel.lock();
    // Cleared first, so that an item without a book or metadata doesn't keep the last book's
    // identifier, under which bindViewModel() would find the wrong cover.
    bookIdentifier_.reset();
    bookVersion_.clear();
    if (model && model->book) {
        if (const auto metadata = model->book->metadata())
            bookIdentifier_ = metadata->getBookIdentifier();
        bookVersion_ = model->book->version();
    }
    setupAppearance();
    bookView_->show();
    bookView_->mouseClickDelegate = static_cast<toolkit::MouseClickProtocol*>(this);
    // The item refers to its model weakly, so an item whose model has gone takes this path as well
    // as one that had none.
    if (!model) {
        configureAllAssignmentsCard(item);
        return;
    }
    viewModel_ = model;
    appConfig_ = item.appConfig;
    viewModel_->setActive(true);
    const QString t = title();
    if (!query_.isEmpty()) {
        // A search card shows the whole title and the author, so its height grows with the title's
        // lines. BookCardWrapperViewItem::configure() makes the same sum to size the item around
        // it; the two must change together.
        height_ = searchCardBaseHeight + titleHeight(t, titleWidth, 0);
        const auto metadata = viewModel_->book->metadata();
        authorLabel_->setText(metadata ? metadata->getAuthor() : QString());
        authorLabelToolTip_ = localizedFormat(QStringLiteral("Author: %@"), authorLabel_->text());
        authorLabel_->setToolTip(authorLabelToolTip_);
        Accessibility::setHelp(authorLabel_, authorLabelToolTip_);
        authorLabel_->setFont(toolkit::systemFont(14));
        setStyleSheetOnce(authorLabel_, QStringLiteral("color: #525252;"));
        authorLabel_->show();
    } else {
        height_ = cardHeight;
        authorLabel_->hide();
    }
    // Replacing the bag ends the last book's subscriptions and the click connections made by
    // bindButtons(). This must come before bindViewModel() and bindButtons(), which fill the new
    // bag.
    disposeBag_ = rx::DisposeBag();
    Accessibility::setLabel(outerBox_, localizedFormat(QStringLiteral("Book card for %@"), t));
    Accessibility::setHelp(outerBox_, QString());
    downloadButton_->stopProgress();
    downloadButton_->hide();
    errorLabel_->hide();
    downloadedImage_->hide();
    Accessibility::setRole(downloadedImage_, AccessibilityRole::None);
    Accessibility::setLabel(downloadedImage_, localized(QStringLiteral("Downloaded Book")));
    // Set before the responders are built and the state is bound, as both read the count to decide
    // whether the assignment button takes part.
    unarchivedAssignmentCount_ = item.unarchivedAssignmentCount;
    assignmentButton_->setHidden(unarchivedAssignmentCount_ == 0);
    nonBookButton_->hide();
    resourcesButton_->hide();
    shadedCoverButton_->hide();
    showShadedCover(false);
    delegate_ = item.delegate;
    // The cover, its blur and the veil are kept from the screen reader as decoration; the outer
    // box and the buttons carry the spoken labels.
    for (QWidget* cover : { static_cast<QWidget*>(coverImageView_),
             static_cast<QWidget*>(coverBlurImageView_), static_cast<QWidget*>(shadedCover_) }) {
        Accessibility::setElement(cover, false);
        Accessibility::setRole(cover, AccessibilityRole::None);
    }
    // Replaces the blue that setupAppearance() set a moment ago; without a configuration the blue
    // stays.
    if (appConfig_)
        bookView_->layer()->setBorderColor(appConfig_->themeColorA(5));

    const auto& info = buttonImages(QStringLiteral("info_circle"));
    infoButton_->setImage(info.first);
    infoButton_->setAlternateImage(info.second);
    infoButton_->setEnabled(true);
    infoButton_->show();
    // The tooltip is stored as well as set, because setToolTips() blanks it while the info panel
    // is open and needs the words to put it back.
    infoButtonToolTip_ = localizedFormat(QStringLiteral("Book information for %@"), t);
    infoButton_->setToolTip(infoButtonToolTip_);
    Accessibility::setLabel(infoButton_, infoButtonToolTip_);
    Accessibility::setHelp(infoButton_, infoButtonToolTip_);
    infoButton_->setAccessibleName(localized(QStringLiteral("Book Information")));
    infoButton_->layer()->setBorderWidth(1);
    const auto& search = buttonImages(QStringLiteral("search_circle"));
    searchButton_->setImage(search.first);
    searchButton_->setAlternateImage(search.second);
    searchButton_->show();
    searchButtonToolTip_ = localizedFormat(QStringLiteral("Search content in %@"), t);
    searchButton_->setToolTip(searchButtonToolTip_);
    Accessibility::setLabel(searchButton_, searchButtonToolTip_);
    Accessibility::setHelp(searchButton_, searchButtonToolTip_);
    searchButton_->setAccessibleName(localized(QStringLiteral("tab_search_title")));
    searchButton_->layer()->setBorderWidth(1);
    toolkit::setMouseOver(assignmentButton_, QString::number(unarchivedAssignmentCount_), Qt::AlignCenter,
        toolkit::systemFont(16), colorFromHexString(QStringLiteral("#FFFFFF")),
        colorFromHexString(QStringLiteral("#684182")), colorFromHexString(QStringLiteral("#FFFFFF")),
        colorFromHexString(QStringLiteral("#5E3C75")), 20);
    assignmentButton_->setAttributedTitle(toolkit::AttributedString {
        QString::number(unarchivedAssignmentCount_),
        { toolkit::systemFont(16), colorFromHexString(QStringLiteral("#FFFFFF")), Qt::AlignCenter, false } });
    assignmentButton_->layer()->setBackgroundColor(colorFromHexString(QStringLiteral("#684182")));
    assignmentButton_->layer()->setCornerRadius(20);
    Accessibility::setLabel(assignmentButton_,
        localizedFormat(QStringLiteral("%d assignments"), QString::number(unarchivedAssignmentCount_)));
    // The error belonged to the last book; the new book's state raises it again if its download
    // failed.
    inErrorState_ = false;
    errorLabel_->setText(localized(QStringLiteral("Error")));

    titleLabel_->setText(t);
    setStyleSheetOnce(titleLabel_, QStringLiteral("color: #000000;"));
    titleLabelToolTip_ = localizedFormat(QStringLiteral("Book Title: %@"), t);
    titleLabel_->setToolTip(titleLabelToolTip_);
    Accessibility::setRole(titleLabel_, AccessibilityRole::None);
    titleLabel_->setFont(titleFont());
    // Two lines at most outside a search, no limit within one. layOut() further down takes the
    // height from here.
    titleHeight_ = titleHeight(t, titleWidth, query_.isEmpty() ? 2 : 0);
    if (query_.isEmpty()) {
        // At most two lines, the last one cut with an ellipsis.
        const QFontMetrics metrics(titleFont());
        // QLabel wraps text but doesn't end a wrapped text with an ellipsis, so the lines are
        // broken by hand. The first line is taken as it is; at the second, all that is left of the
        // title goes to elidedText(), which returns it unchanged if it fits titleWidth. A one-line
        // title leaves the loop when createLine() has no more text to give.
        QString shown;
        QTextLayout layout(t, titleFont());
        layout.beginLayout();
        int lines = 0;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(titleWidth);
            ++lines;
            if (lines == 2) {
                shown += metrics.elidedText(t.mid(line.textStart()), Qt::ElideRight, titleWidth);
                break;
            }
            shown += t.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        titleLabel_->setText(shown);
    }
    const toolkit::AttributedString download = veilTitle(localized(QStringLiteral("Download Book")));
    shadedCoverButton_->setAttributedTitle(download);
    const QString downloadHelp = localizedFormat(QStringLiteral("Download Book %@"), t);
    for (QWidget* button :
        { static_cast<QWidget*>(shadedCoverButton_), static_cast<QWidget*>(downloadButton_) }) {
        Accessibility::setLabel(button, localized(QStringLiteral("Download Book")));
        Accessibility::setHelp(button, downloadHelp);
    }
    // The last cover goes at once, since the new one may come late or not at all. This has to
    // precede bindViewModel(), which shows a cached cover straight away.
    coverImageView_->setImage(QImage());
    coverBlurImageView_->setImage(QImage());
    // Taken as not on the device until showBookOnDevice() says otherwise; until then open() takes
    // the download path.
    bookIsOnDevice_ = false;
    coverImageView_->show();
    coverBlurImageView_->show();
    titleLabel_->show();
    bookView_->layer()->setBorderWidth(0);
    // Needed even if the item keeps its size, as the new title may have another height.
    layOut();
    bindViewModel(viewModel_);
    setupItemsResponders();
    // A reused card may still have its veil up from the last book's hover or focus.
    applyMouseOver(false);
    addHoverTrackingArea(bookView_, this);
    bindButtons();
}

// A null viewModel_ is what marks this card: open(), setFocusRing() and applyMouseOver() go by it.
// The same widget may have shown a book before, so the book's subscriptions, search results and
// buttons are all put away here.
void BookCardViewItem::configureAllAssignmentsCard(const KRSwimLaneDataSourceItem& item)
{
    height_ = cardHeight;
    authorLabel_->hide();
    contentSearchresults_.reset();
    viewModel_.reset();
    disposeBag_ = rx::DisposeBag();
    for (QWidget* w : { static_cast<QWidget*>(errorLabel_), static_cast<QWidget*>(downloadedImage_),
             static_cast<QWidget*>(downloadButton_), static_cast<QWidget*>(assignmentButton_),
             static_cast<QWidget*>(nonBookButton_), static_cast<QWidget*>(resourcesButton_),
             static_cast<QWidget*>(shadedCoverButton_) })
        w->hide();
    showShadedCover(false);
    delegate_ = item.delegate;
    Accessibility::setRole(titleLabel_, AccessibilityRole::Button);
    Accessibility::setHelp(titleLabel_, localized(QStringLiteral("Show all assignments")));
    Accessibility::setLabel(titleLabel_, QStringLiteral("All Assignments"));
    const QPointer<BookCardViewItem> self(this);
    // With the buttons hidden, the whole white box is the one part that can be focused, and open()
    // takes it to the list of all assignments.
    setItemsResponders(std::vector<toolkit::KRCollectionViewResponders> { responder(bookView_, [self] {
        if (self)
            self->open();
    }) });
    currentResponder.reset();
    for (QWidget* cover : { static_cast<QWidget*>(coverImageView_),
             static_cast<QWidget*>(coverBlurImageView_), static_cast<QWidget*>(shadedCover_) }) {
        Accessibility::setElement(cover, false);
        Accessibility::setRole(cover, AccessibilityRole::None);
    }
    appConfig_ = item.appConfig;
    if (appConfig_)
        bookView_->layer()->setBorderColor(appConfig_->themeColorA(5));
    searchButton_->hide();
    infoButton_->hide();
    inErrorState_ = false;
    titleLabel_->setText(localized(QStringLiteral("All Assignments")));
    setStyleSheetOnce(titleLabel_, QStringLiteral("color: #684182;"));
    titleLabel_->setFont(toolkit::systemFont(18));
    titleLabelToolTip_ = localized(QStringLiteral("Show all assignments"));
    titleLabel_->setToolTip(titleLabelToolTip_);
    titleHeight_ = titleHeight(titleLabel_->text(), titleWidth, 2);
    Accessibility::setLabel(outerBox_, localized(QStringLiteral("All Assignments")));
    Accessibility::setHelp(outerBox_, QString());
    // The picture comes from the program's assets, so no cover is requested and the blur behind it
    // is emptied and hidden.
    coverBlurImageView_->setImage(QImage());
    coverImageView_->setImage(platform::AssetCatalog::image(QStringLiteral("AllAssignmentsCover")));
    bookIsOnDevice_ = false;
    coverImageView_->show();
    coverBlurImageView_->hide();
    titleLabel_->show();
    bookView_->layer()->setBorderWidth(0);
    layOut();
}

void BookCardViewItem::showCover(const QImage& image, const QImage& blurred)
{
    coverImageView_->setImage(image);
    coverBlurImageView_->setImage(blurred);
}

// Subscribes the card to the model's cover, progress, announcements and state. The subscriptions
// go into disposeBag_, so the next configuration ends them, and the callbacks hold the card
// through a QPointer, as it may be destroyed while a value waits for the main scheduler.
void BookCardViewItem::bindViewModel(const std::shared_ptr<BookViewModel>& model)
{
    const QPointer<BookCardViewItem> self(this);
    // Without an identifier there is no key for the cache, and the cover stays blank.
    if (bookIdentifier_) {
        // Copied for the callbacks, since the members change when the card is reused and a late
        // cover must still be filed under the book it belongs to.
        const QString identifier = *bookIdentifier_;
        const QString version = bookVersion_;
        // A hit shows the finished pair at once, with no subscription, decoding or blur. The
        // version is part of the lookup, so a book's new version isn't given the cover stored for
        // the old one.
        if (const auto cached = BookCoverCache::shared().find(identifier, version)) {
            showCover(cached->image, cached->blurredImage);
        } else {
            // A fetch is started only if the model has no bytes yet; the cover is taken from the
            // subscription below in both cases.
            if (!model->_coverImageData.value())
                model->coverImageAction().execute();
            model->_coverImageData.asObservable()
                .observeOn(rx::MainScheduler::instance())
                .subscribe([self, identifier, version](const std::optional<QByteArray>& data) {
                    if (!self || !data)
                        return;
                    // Decoded and scaled on a worker: a scrolling grid brings
                    // a row of new covers at once. The card may show another
                    // book by the time they come back.
                    const auto requests = self->coverRequests_;
                    // The worker compares this number with the shared counter, without going
                    // through the card, which belongs to the main thread. If the counter stood at
                    // 7 here and configure() has since made it 8, the work is abandoned.
                    const std::uint64_t request = *requests;
                    platform::startWorker([self, identifier, version, requests, request, bytes = *data] {
                        // A card scrolled out and reused by then wants
                        // another cover: a fast scroll would queue them all.
                        if (*requests != request)
                            return;
                        auto cover = scaledCover(bytes);
                        // The blur, the cache and the widgets are for the main thread, so the
                        // decoded image is handed back there. On the worker, self is only carried
                        // along.
                        platform::mainAsync(
                            [self, identifier, version, requests, request, cover = std::move(cover)] {
                                // Asked a second time, because the card may have been reused or
                                // destroyed during the decoding or while this call waited its
                                // turn.
                                if (!self || *requests != request)
                                    return;
                                if (cover) {
                                    const ImageCacheItem images = coverImages(*cover);
                                    BookCoverCache::shared().insert(identifier, version, images);
                                    self->showCover(images.image, images.blurredImage);
                                    return;
                                }
                                // Undecodable bytes give the library's default cover or, if none
                                // is set, the missing_image asset. It isn't put into the cache, so
                                // a later configuration tries the book's own cover again.
                                const QImage fallback
                                    = self->appConfig_ && !self->appConfig_->libraryDefaultBookCover.isNull()
                                    ? self->appConfig_->libraryDefaultBookCover
                                    : platform::AssetCatalog::image(QStringLiteral("missing_image"));
                                self->showCover(fallback, fallback);
                            });
                    });
                })
                .disposed(disposeBag_);
        }
    }
    model->_downloadProgress.asObservable()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](float value) {
            if (!self)
                return;
            // Progress means that the download is moving, so an error shown by an earlier attempt
            // is taken down with it.
            self->downloadButton_->setProgress(value);
            self->errorLabel_->hide();
            self->inErrorState_ = false;
        })
        .disposed(disposeBag_);
    // The announced value isn't used; its arrival clears the error just as progress does.
    model->_downloadProgressAnnouncement.asObservable()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](float) {
            if (!self)
                return;
            self->errorLabel_->hide();
            self->inErrorState_ = false;
        })
        .disposed(disposeBag_);
    // Held weakly, so that a subscription to the model's own observable doesn't keep the model
    // alive.
    const std::weak_ptr<BookViewModel> weakModel = model;
    // undetermined is dropped before the comparison, so on device, undetermined, on device counts
    // as one state and is handled once. While a book is undetermined, the card keeps the look it
    // had.
    model->_downloadState.asObservable()
        .filter([](DownloadState state) { return state != DownloadState::undetermined; })
        .distinctUntilChanged()
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self, weakModel](DownloadState state) {
            auto model = weakModel.lock();
            if (!self || !model)
                return;
            switch (state) {
            case DownloadState::bookInCloud:
                // The order matters here and for bookOnDevice: hideDownloadInProgress() returns
                // early when the download button is hidden, and the call after it hides that
                // button. The other way round, the cover and buttons would stay hidden.
                self->hideDownloadInProgress();
                self->showBookInCloud();
                break;
            case DownloadState::downloadPending:
                self->showDownloadInProgress();
                self->downloadButton_->setProgress(0);
                break;
            case DownloadState::downloadActive:
                self->showDownloadInProgress();
                // A card scrolled into view during a download picks up the last known progress,
                // where a pending one starts from zero.
                self->downloadButton_->setProgress(model->lastDownloadProgress);
                break;
            case DownloadState::downloadError:
                self->hideDownloadInProgress();
                // Only the error mark is added. bookIsOnDevice_ and the button texts stay as they
                // were, so open() does what it would have done before the attempt.
                self->inErrorState_ = true;
                self->errorLabel_->show();
                break;
            case DownloadState::bookOnDevice:
                self->hideDownloadInProgress();
                self->showBookOnDevice();
                break;
            // Filtered out above; listed so that the switch names each state.
            case DownloadState::undetermined:
                break;
            }
        })
        .disposed(disposeBag_);
}

// Serves a new book and also one that has just been removed from the device, so the flag, texts
// and tooltips are all set back to downloading.
void BookCardViewItem::showBookInCloud()
{
    inErrorState_ = false;
    errorLabel_->hide();
    downloadButton_->stopProgress();
    downloadButton_->hide();
    setupItemsResponders();
    downloadedImage_->hide();
    bookIsOnDevice_ = false;
    const QString t = title();
    Accessibility::setLabel(outerBox_, localizedFormat(QStringLiteral("Book card for %@"), t));
    Accessibility::setHelp(outerBox_, QString());
    shadedCoverButton_->setAttributedTitle(veilTitle(localized(QStringLiteral("Download Book"))));
    const QString help = localizedFormat(QStringLiteral("Download Book %@"), t);
    for (QWidget* button :
        { static_cast<QWidget*>(shadedCoverButton_), static_cast<QWidget*>(downloadButton_) }) {
        Accessibility::setLabel(button, localized(QStringLiteral("Download Book")));
        Accessibility::setHelp(button, help);
    }
    shadedCoverButtonToolTip_ = help;
    downloadButtonToolTip_ = help;
    shadedCoverButton_->setToolTip(help);
    downloadButton_->setToolTip(help);
}

// Sets the flag that sends open() to the coordinator's openBookOnDevice() and changes the wording
// from downloading to opening.
void BookCardViewItem::showBookOnDevice()
{
    downloadButton_->hide();
    downloadedImage_->show();
    setupItemsResponders();
    errorLabel_->hide();
    bookIsOnDevice_ = true;
    const QString t = title();
    Accessibility::setLabel(
        outerBox_, localizedFormat(QStringLiteral("Book card for downloaded book: %@"), t));
    shadedCoverButton_->setAttributedTitle(veilTitle(localized(QStringLiteral("Open book"))));
    const QString help = localizedFormat(QStringLiteral("Open book %@"), t);
    for (QWidget* button :
        { static_cast<QWidget*>(shadedCoverButton_), static_cast<QWidget*>(downloadButton_) }) {
        Accessibility::setLabel(button, localized(QStringLiteral("Open book")));
        Accessibility::setHelp(button, help);
    }
    shadedCoverButtonToolTip_ = help;
    shadedCoverButton_->setToolTip(help);
}

namespace {

// True if the view or a widget inside it has the keyboard focus; focusWidget() is null when no
// widget of the program has it.
bool hasFocusWithin(const QWidget* view)
{
    const QWidget* focused = QApplication::focusWidget();
    return focused && (focused == view || view->isAncestorOf(focused));
}

} // namespace

// Puts the progress button over the veil in place of the cover and the other buttons, with the
// blurred copy still showing behind. It can run twice in a row, as pending turns into active.
void BookCardViewItem::showDownloadInProgress()
{
    errorLabel_->hide();
    downloadButton_->setLineWidths(4, 4);
    downloadButton_->show();
    downloadButton_->raise();
    // The list shrinks to the download button, as the other entries point to buttons that are
    // about to be hidden.
    setupDownloadItemsResponders();
    // The focus stays on the card: on its download button, rather than
    // passing along the window's chain as its button hides.
    if (hasFocusWithin(this) && !downloadButton_->hasFocus())
        downloadButton_->setFocus(Qt::OtherFocusReason);
    for (QWidget* w : { static_cast<QWidget*>(assignmentButton_), static_cast<QWidget*>(coverImageView_),
             static_cast<QWidget*>(searchButton_), static_cast<QWidget*>(infoButton_),
             static_cast<QWidget*>(shadedCoverButton_) })
        w->hide();
    showShadedCover(true);
}

void BookCardViewItem::hideDownloadInProgress()
{
    // A card that isn't downloading has nothing to undo. isHidden() tests the button's own flag,
    // so it answers rightly even when the card is off screen, where isVisible() would be false.
    if (downloadButton_->isHidden())
        return;
    // Noted now, because hiding the button takes its focus away. The focus goes to the info
    // button, which is visible again by then.
    const bool focused = downloadButton_->hasFocus();
    setupItemsResponders();
    assignmentButton_->setHidden(unarchivedAssignmentCount_ == 0);
    coverImageView_->show();
    searchButton_->show();
    infoButton_->show();
    if (focused)
        infoButton_->setFocus(Qt::OtherFocusReason);
    downloadButton_->hide();
    // Must follow the hiding of the download button, since applyMouseOver() leaves the veil alone
    // while that button shows. It applies the hover recorded during the download.
    applyMouseOver(mouseOver_);
}

// Hover and keyboard focus share this path. The wish is recorded before the early return, so a
// mouse that comes or goes during a download is remembered for hideDownloadInProgress().
// mouseOverByMouse_ is cleared on each call; onMouseEntered() sets it afterwards.
void BookCardViewItem::applyMouseOver(bool on)
{
    mouseOverByMouse_ = false;
    mouseOver_ = on;
    if (!downloadButton_->isHidden())
        return;
    if (!on) {
        downloadedImage_->setVisible(bookIsOnDevice_);
        shadedCoverButton_->hide();
        showShadedCover(false);
        return;
    }
    // The downloaded mark gives way to the veil's button. The assignments card has no model and
    // gets neither veil nor button.
    downloadedImage_->hide();
    shadedCoverButton_->setVisible(viewModel_ != nullptr);
    shadedCoverButton_->raise();
    showShadedCover(viewModel_ != nullptr);
}

void BookCardViewItem::showShadedCover(bool shown)
{
    // The veil darkens what is under it; the blurred copy shows through.
    shadedCover_->layer()->setOpacity(shown ? 0.65 : 0);
    shadedCover_->layer()->setHidden(!shown);
    shadedCover_->setVisible(shown);
    if (shown) {
        // Raised in this order, the veil covers the cover and the blur while both buttons stay
        // above it and can be clicked.
        shadedCover_->raise();
        shadedCoverButton_->raise();
        downloadButton_->raise();
    }
}

// Lists the parts that can take the focus: info, search, the veil's button and, from one
// assignment up, the assignment button. Info, search and assignments click the real button, so
// focus and mouse share the actions wired in bindButtons().
void BookCardViewItem::setupItemsResponders()
{
    const QPointer<BookCardViewItem> self(this);
    std::vector<toolkit::KRCollectionViewResponders> list;
    list.push_back(responder(infoButton_, [self] { self ? self->infoButton_->click() : void(); }));
    list.push_back(responder(searchButton_, [self] { self ? self->searchButton_->click() : void(); }));
    list.push_back(responder(shadedCoverButton_, [self] { self ? self->open() : void(); }));
    if (unarchivedAssignmentCount_ >= 1)
        list.push_back(
            responder(assignmentButton_, [self] { self ? self->assignmentButton_->click() : void(); }));
    setItemsResponders(list);
    // It was chosen from the list just replaced, so it is cleared along with it.
    currentResponder.reset();
}

void BookCardViewItem::setupDownloadItemsResponders()
{
    const QPointer<BookCardViewItem> self(this);
    setItemsResponders(std::vector<toolkit::KRCollectionViewResponders> {
        responder(downloadButton_, [self] { self ? self->open() : void(); }) });
    currentResponder.reset();
}

// Does nothing on the assignments card or once the coordinator has gone. The sender is the button
// that was clicked, passed on to the coordinator.
void BookCardViewItem::showInfoPanel(const QString& segment, QWidget* sender)
{
    auto coordinator = delegate_.lock();
    if (!viewModel_ || !coordinator)
        return;
    coordinator->showInfoPanel(viewModel_, segment, nullptr, QString(), sender);
}

void BookCardViewItem::setToolTips(bool shown)
{
    titleLabel_->setToolTip(shown ? titleLabelToolTip_ : QString());
    authorLabel_->setToolTip(shown ? authorLabelToolTip_ : QString());
    infoButton_->setToolTip(shown ? infoButtonToolTip_ : QString());
    searchButton_->setToolTip(shown ? searchButtonToolTip_ : QString());
    shadedCoverButton_->setToolTip(shown ? shadedCoverButtonToolTip_ : QString());
    downloadButton_->setToolTip(shown ? downloadButtonToolTip_ : QString());
}

void BookCardViewItem::bindButtons()
{
    // The connections live as long as this configuration.
    auto connectClick = [this](QPushButton* button, std::function<void()> action) {
        // The bag holds a disposable that cuts the connection at the next configuration. Without
        // it each reuse would add one more connection, and a single click would run its action
        // several times.
        auto connection = connect(button, &QPushButton::clicked, this, [action](bool) { action(); });
        rx::Disposable([connection] { QObject::disconnect(connection); }).disposed(disposeBag_);
    };
    const QPointer<BookCardViewItem> self(this);
    connectClick(downloadButton_, [self] { self ? self->downloadButtonAction() : void(); });
    connectClick(shadedCoverButton_, [self] { self ? self->open() : void(); });
    connectClick(infoButton_, [self] {
        if (self)
            self->showInfoPanel(localized(QStringLiteral("Details")), self->infoButton_);
    });
    connectClick(searchButton_, [self] {
        if (!self)
            return;
        auto coordinator = self->delegate_.lock();
        if (!self->viewModel_ || !coordinator)
            return;
        const auto& results = self->contentSearchresults_;
        // A content search hit brings its own model and results for the panel; otherwise the panel
        // gets the card's model and the query alone.
        if (results && results->bookViewModel)
            coordinator->showInfoPanel(
                results->bookViewModel, QString(), results, self->query_, self->searchButton_);
        else
            coordinator->showInfoPanel(
                self->viewModel_, QString(), nullptr, self->query_, self->searchButton_);
    });
    connectClick(assignmentButton_, [self] {
        if (self)
            self->showInfoPanel(localized(QStringLiteral("Assignments")), self->assignmentButton_);
    });
    // Tooltips are blanked while the info panel is shown and come back when it closes. Without a
    // coordinator, or without an observable from it, they simply stay on.
    if (auto coordinator = delegate_.lock()) {
        if (auto shown = coordinator->infoPanelShown()) {
            shown->observeOn(rx::MainScheduler::instance())
                .subscribe([self](bool panelShown) {
                    if (self)
                        self->setToolTips(!panelShown);
                })
                .disposed(disposeBag_);
        }
    }
}

// The common action of a click on the card, the veil's button and the focus entries. Without a
// model it shows all assignments; a book that isn't on the device goes through the download
// action, and one that is there is opened.
void BookCardViewItem::open()
{
    if (!viewModel_) {
        if (auto coordinator = delegate_.lock())
            coordinator->showAllAssignments();
        return;
    }
    if (!bookIsOnDevice_) {
        downloadButtonAction();
        return;
    }
    if (auto coordinator = delegate_.lock())
        coordinator->openBookOnDevice(viewModel_);
}

void BookCardViewItem::downloadButtonAction()
{
    // When the helper returns true the download look is removed at once, without waiting for the
    // model's state to change.
    if (performDownloadButtonAction(viewModel_, bookIsOnDevice_, delegate_.lock()))
        hideDownloadInProgress();
}

// On a book card focus looks like hover, with the veil and its button. The assignments card has no
// veil, so its border widens instead.
void BookCardViewItem::setFocusRing(bool on)
{
    KRCollectionViewItem::setFocusRing(on);
    if (viewModel_) {
        applyMouseOver(on);
        return;
    }
    bookView_->layer()->setBorderColor(
        appConfig_ ? appConfig_->themeColorA(5) : colorFromHexString(QStringLiteral("#0000FF")));
    bookView_->layer()->setBorderWidth(on ? selectedWidth : unselectedWidth);
}

void BookCardViewItem::onSingleClick(QWidget*, const toolkit::Context&)
{
    open();
}

void BookCardViewItem::onMouseEntered(QWidget*)
{
    // While the info panel is open, the pointer passing over the cards raises no veils.
    auto coordinator = delegate_.lock();
    if (coordinator && coordinator->isInfoPanelShowing())
        return;
    // The veil may already be up through the keyboard focus, and then the mouse isn't credited
    // with it. The flag is set after applyMouseOver() because that call clears it.
    const bool was = mouseOver_;
    applyMouseOver(true);
    if (!was)
        mouseOverByMouse_ = true;
}

void BookCardViewItem::onMouseExited(QWidget*, bool)
{
    // With VoiceOver on, a veil raised by focus stays when the pointer leaves, so the focused
    // button doesn't vanish. A veil raised by the mouse goes.
    if (delegate_.lock() && platform::Accessibility::isVoiceOverEnabled() && !mouseOverByMouse_)
        return;
    applyMouseOver(false);
}

// --- BookCardWrapperViewItem ---------------------------------------------------

BookCardWrapperViewItem::BookCardWrapperViewItem(QWidget* parent)
    : KRCollectionViewItem(parent)
    , card_(new BookCardViewItem(this))
{
    setObjectName("bookCardWrapper");
    toolkit::setReuseIdentifier(this, reuseIdentifier);
    resize(BookCardViewItem::cardWidth, BookCardViewItem::cardHeight);
}

void BookCardWrapperViewItem::configure(const KRSwimLaneDataSourceItem& item)
{
    int height = BookCardViewItem::cardHeight;
    if (!item.query.isEmpty()) {
        const auto model = item.viewModel.lock();
        // Without a model the word is only measured, which gives the height of a single line.
        const QString title = model ? model->title() : QStringLiteral("placeholder");
        height = BookCardViewItem::searchCardBaseHeight
            + BookCardViewItem::titleHeight(title, BookCardViewItem::titleWidth, 0);
    }
    resize(BookCardViewItem::cardWidth, height);
    card_->setGeometry(0, 0, BookCardViewItem::cardWidth, height);
    card_->configure(item);
    // Copied after the card's configure(), which builds the list; the wrapper is the item the
    // collection view deals with.
    setItemsResponders(card_->itemsResponders());
    currentResponder.reset();
}

void BookCardWrapperViewItem::setFocusRing(bool on)
{
    // The wrapper's own ring stays off whatever is asked, as the card inside shows the focus with
    // its veil or border.
    KRCollectionViewItem::setFocusRing(false);
    card_->setFocusRing(on);
}

void BookCardWrapperViewItem::focusCoverButton()
{
    // Comes before setFocus(): on a book card that isn't downloading, this raises the veil and
    // shows the cover button, which couldn't take the focus while hidden.
    setFocusRing(true);
    // A window of the program that has the keys (the download-complete
    // popup) keeps them: the card takes the focus of its own window, which
    // it has once that window is active again.
    if (mayActivateWindow(window()))
        window()->activateWindow();
    card_->shadedCoverButton()->setFocus(Qt::OtherFocusReason);
}

void BookCardWrapperViewItem::prepareForReuse()
{
    KRCollectionViewItem::prepareForReuse();
    // Takes down the veil or border, so that the next item shown here doesn't start out looking
    // focused.
    card_->setFocusRing(false);
}

} // namespace library
