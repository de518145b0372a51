/*
 * Shows a centred picture, title, instructions and button in a panel row, each of them optional.
 * configure stores the contents and picks two vertical offsets according to which parts are
 * present. layoutRow then turns the offsets, the image size and the wrapped text heights into
 * geometry, so it has to run after them. A resize repeats only the layout, from the values the
 * last configure left behind.
 */
#include "reader/panels/NullScreenCellView.h"

#include "platform/accessibility/Accessibility.h"
#include "reader/panels/PanelRowSupport.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/images/ImageViews.h"
#include "toolkit/palette/FontPalette.h"

#include <algorithm>

namespace panels {

namespace {

constexpr int imageTop = 40;
constexpr int maximumImageSide = 160;
constexpr int textMargin = 24;
constexpr int buttonHeight = 32;

} // namespace

NullScreenCellView::NullScreenCellView(QWidget* parent)
    : PanelCellView(parent)
    , instructionsTextField(makeRowLabel(this))
    , nullImageView(new toolkit::ImageView(this))
    , titleTextField(makeRowLabel(this))
    , nullActionButton(new toolkit::BasicButton(this))
    , disposeBag(std::make_unique<rx::DisposeBag>())
{
    for (QLabel* label : { titleTextField.data(), instructionsTextField.data() }) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    nullActionButton->hide();
    resize(336, int(nullScreenHeight));
}

NullScreenCellView::~NullScreenCellView() = default;

void NullScreenCellView::configure(const std::optional<QImage>& image,
    const std::optional<QString>& imageToolTip, const std::optional<toolkit::AttributedString>& title,
    const std::optional<toolkit::AttributedString>& instructions, const std::optional<QColor>& background,
    const std::optional<QString>& buttonTitle, const std::shared_ptr<shell::AppConfiguration>& appConfig)
{
    // Assigning a new bag destroys the old one together with what it held for the row's previous
    // contents.
    disposeBag = std::make_unique<rx::DisposeBag>();
    if (image) {
        nullImageView->setImage(*image);
        if (imageToolTip)
            setToolTipAndHelp(nullImageView, *imageToolTip);
    } else {
        nullImageView->setImage(QImage());
    }
    // The offset is the distance from the image's bottom to the instructions. The title starts 20
    // below the image, so 65 leaves it 45, and without a title the instructions move up to 35.
    if (title) {
        showText(titleTextField, *title);
        titleTextField->setToolTip(title->string);
        titleTextField->show();
        instructionConstraint = 65;
    } else {
        titleTextField->hide();
        instructionConstraint = 35;
    }
    if (instructions) {
        showText(instructionsTextField, *instructions);
        instructionsTextField->setToolTip(instructions->string);
        instructionsTextField->show();
    } else {
        instructionsTextField->hide();
    }
    // The colours have to be set before setMouseOver reads them below. Without a configuration the
    // row keeps the colours it has, at first the defaults from the header.
    if (appConfig) {
        buttonNormalColor = appConfig->themeColorA(6);
        buttonHightlightColor = appConfig->themeColorA(8);
    }
    if (buttonTitle) {
        toolkit::setMouseOver(nullActionButton, *buttonTitle, Qt::AlignHCenter, toolkit::boldSystemFont18(),
            RowColors::white, buttonNormalColor, RowColors::white, buttonHightlightColor, 4);
        platform::Accessibility::setLabel(nullActionButton, *buttonTitle);
        nullActionButton->setToolTip(*buttonTitle);
        nullActionButton->show();
        // layoutRow uses half of this value as the gap above the button: 70 gives 35.
        instructionBottomConstraint = 70;
    } else {
        nullActionButton->hide();
        instructionBottomConstraint = 2;
    }
    paintRowBackground(this, background);
    layoutRow();
    update();
}

void NullScreenCellView::resizeEvent(QResizeEvent* event)
{
    PanelCellView::resizeEvent(event);
    layoutRow();
}

void NullScreenCellView::layoutRow()
{
    const int w = width();
    QSize imageSize = nullImageView->image().isNull() ? QSize(0, 0) : nullImageView->image().size();
    // Limits each side to 160 and keeps the proportions without enlarging. A 320 x 200 image
    // becomes 160 x 100, a 100 x 80 one stays as it is, and a null image takes 0 x 0, so the texts
    // move up.
    imageSize.scale(std::min(imageSize.width(), maximumImageSide),
        std::min(imageSize.height(), maximumImageSide), Qt::KeepAspectRatio);
    nullImageView->setGeometry((w - imageSize.width()) / 2, imageTop, imageSize.width(), imageSize.height());
    const int below = imageTop + imageSize.height();
    const int textWidth = std::max(0, w - 2 * textMargin);
    titleTextField->setGeometry(textMargin, below + 20, textWidth, titleTextField->heightForWidth(textWidth));
    // Counted from the image and not from the title's height. With an image 100 high, below is
    // 140, the title starts at 160 and the instructions at 205, or at 175 without a title.
    const int instructionsY = below + qRound(instructionConstraint);
    instructionsTextField->setGeometry(
        textMargin, instructionsY, textWidth, std::max(0, instructionsTextField->heightForWidth(textWidth)));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to reach the first row
    // below the text.
    const int buttonY
        = instructionsTextField->geometry().bottom() + 1 + qRound(instructionBottomConstraint) / 2;
    // The button is inset twice as far as the texts: in a row 336 wide it starts at 48 and is 240
    // wide, while the texts are 288 wide. The lower bound of 0 keeps a very narrow row from giving
    // a negative width.
    nullActionButton->setGeometry(textMargin * 2, buttonY, std::max(0, w - 4 * textMargin), buttonHeight);
}

} // namespace panels
