/*
 * Builds the rows of a book info panel: a fact table, an address box with a copy button, and bars
 * with one or two buttons. Each class makes its widgets in loadView and fills them when
 * configured, which asks for view() first because the widget pointers are null until loadView has
 * run. Configuring again keeps the widgets and replaces their texts and callbacks. Clicks run a
 * stored callback or go to the weakly held coordinator. Focus comes back through focusMe, which
 * passes on the gain of focus but not its loss.
 */
#include "library/info/InfoPanelItems.h"

#include "library/info/InfoPanelStyle.h"

#include "engine/books/KRBook.h"
#include "platform/Localization.h"
#include "toolkit/buttons/MouseOver.h"

#include <QFrame>
#include <QLabel>
#include <QLocale>

namespace library {

using info::boldFont;
using info::hex;
using info::setStyledText;
using platform::localized;

// With English texts and an English default locale, 0 gives "0 results" and 1234 gives "1,234
// results". A translation must keep the %@ mark, or the number does not appear.
QString info::resultCountText(int count)
{
    if (count == 1)
        return localized(QStringLiteral("1 Result"));
    const QString number = QLocale().toString(count);
    if (number.isEmpty())
        return QString();
    return localized(QStringLiteral("%@ results")).replace(QStringLiteral("%@"), number);
}

namespace {

toolkit::BasicView* makeInnerBox(QWidget* parent)
{
    auto* inner = new toolkit::BasicView(parent);
    inner->setAcceptsFirst(false);
    inner->setWantsLayer(true);
    inner->setBorderColor(hex("#DADADA"));
    inner->setStyleSheet(QString());
    return inner;
}

// Shared by the one-button and two-button rows so that both react to the mouse alike. The tool tip
// repeats the title for a button too narrow to show it whole.
void styleButton(toolkit::BasicButton* button, const QString& title, const QColor& textColor,
    const QColor& mouseOverColor, const QFont& font, const QImage& image)
{
    toolkit::setMouseOverTitle(button, title, font, textColor, mouseOverColor, Qt::AlignCenter,
        toolkit::MouseMode::textColorOnMouseOver);
    button->setImage(image);
    button->setToolTip(title);
}

} // namespace

// --- facts ------------------------------------------------------------------

InfoPanelFixedItem::InfoPanelFixedItem()
{
    setIdentifier(QStringLiteral("InfoPanelFixedItem"));
}

// Lays out all four rows once and hides them; configure then only fills and shows labels, and does
// not make or move any.
void InfoPanelFixedItem::loadView()
{
    theView_ = new toolkit::BasicView;
    theView_->setObjectName(QStringLiteral("InfoPanelFixedItem"));
    theView_->setWantsLayer(true);
    theView_->setBackgroundColor(hex("#FFFFFF"));
    // Made before the labels because Qt stacks later siblings on top; made after them, the box
    // would cover the text.
    innerView_ = makeInnerBox(theView_);
    // Row k owns slots 2k and 2k + 1, title first: k = 2 fills slots 4 and 5, named item3Title and
    // item3Details.
    for (int k = 0; k < 4; ++k) {
        auto* title = new QLabel(theView_);
        auto* details = new QLabel(theView_);
        title->setObjectName(QStringLiteral("item%1Title").arg(k + 1));
        details->setObjectName(QStringLiteral("item%1Details").arg(k + 1));
        textFields_[static_cast<std::size_t>(2 * k)] = title;
        textFields_[static_cast<std::size_t>(2 * k + 1)] = details;
    }
    // Even slots form the left column, odd slots the right. Slot 5 is in row 2, so it lands at x
    // 140, y 9 + 2 * 28 = 65.
    for (int i = 0; i < 8; ++i) {
        const int row = i / 2;
        textFields_[static_cast<std::size_t>(i)]->setGeometry(
            i % 2 == 0 ? 18 : 140, firstRowTop + row * rowHeight, i % 2 == 0 ? 118 : 200, 20);
        textFields_[static_cast<std::size_t>(i)]->hide();
    }
    theView_->resize(368, 18);
    innerView_->setGeometry(theView_->rect());
    setView(theView_);
}

// An unknown kind gives an empty string, which makes configure leave out the Format row.
QString InfoPanelFixedItem::formatText(int contentKind)
{
    switch (contentKind) {
    case 0:
        return QStringLiteral("PDF");
    case 1:
        return QStringLiteral("EPUB");
    case 2:
        return localized(QStringLiteral("Other"));
    case 3:
        return localized(QStringLiteral("Deprecated"));
    default:
        return QString();
    }
}

QString InfoPanelFixedItem::publisherTitle()
{
    return localized(QStringLiteral("Publisher"));
}

// Fills slots n and n + 1 and moves n on by 2, so a fact that the caller skips leaves no gap. n
// must be even, or titles and values change columns. The title is passed untranslated and
// localised here; the value is shown as given.
void InfoPanelFixedItem::showRow(int& n, const QString& title, const QString& value)
{
    if (n >= 8)
        return;
    auto* titleField = textFields_[static_cast<std::size_t>(n)].data();
    auto* valueField = textFields_[static_cast<std::size_t>(n + 1)].data();
    setStyledText(titleField, localized(title), boldFont(14), hex("#000000"));
    setStyledText(valueField, value, toolkit::systemFont(14), hex("#1C1C1C"));
    // The field is 200 wide and does not wrap, so the tool tip carries a value that is cut off.
    valueField->setToolTip(value);
    titleField->show();
    valueField->show();
    n += 2;
}

void InfoPanelFixedItem::configure(
    const std::shared_ptr<BookViewModel>& book, std::function<void()> focusMethod)
{
    view();
    focusMethod_ = std::move(focusMethod);
    // Hidden first, since a book with fewer facts than the previous one would otherwise leave old
    // rows standing.
    for (auto& field : textFields_) {
        field->hide();
        field->setToolTip(QString());
    }
    int n = 0;
    // A null book, a view model without a book and missing metadata are all accepted. The format
    // depends on the book alone, so its row can appear without metadata.
    const auto bookProtocol = book ? book->book : nullptr;
    const auto metadata = bookProtocol ? bookProtocol->metadata() : std::nullopt;
    if (metadata && !metadata->getPublisher().isEmpty())
        showRow(n, QStringLiteral("Publisher"), metadata->getPublisher());
    const QString format = bookProtocol ? formatText(bookProtocol->contentKind()) : QString();
    if (!format.isEmpty())
        showRow(n, QStringLiteral("Format"), format);
    if (metadata && !metadata->getPublicationDate().isEmpty())
        showRow(n, QStringLiteral("Published"), metadata->getPublicationDate());
    if (bookProtocol && !bookProtocol->isSideLoaded() && metadata && !metadata->getBookIdentifier().isEmpty())
        showRow(n, QStringLiteral("QZID"), metadata->getBookIdentifier());
    // QRect::bottom() is top + height - 1, hence the + 1. With four rows the last field starts at
    // 9 + 3 * 28 = 93 and ends at 113, so the item is 131 high; one row gives 29 + 18 = 47 and
    // none gives 18.
    const int h = n > 0 ? textFields_[static_cast<std::size_t>(n - 1)]->geometry().bottom() + 1 : 0;
    height_ = h + 18;
    theView_->setFixedHeight(height_);
    innerView_->setGeometry(0, 0, theView_->width(), height_);
    theView_->focusMeDelegate.set(this);
    innerView_->focusMeDelegate.set(this);
}

// isHidden reports the label's own state, so the result holds even while the panel is off screen,
// when isVisible would be false for every label.
QStringList InfoPanelFixedItem::shownTexts() const
{
    QStringList texts;
    for (const auto& field : textFields_)
        if (field && !field->isHidden())
            texts << field->text();
    return texts;
}

void InfoPanelFixedItem::focusMe(QWidget*, const toolkit::Context&, bool focused)
{
    if (focused && focusMethod_)
        focusMethod_();
}

// --- copy link --------------------------------------------------------------

InfoPanelCopyItem::InfoPanelCopyItem()
{
    setIdentifier(QStringLiteral("InfoPanelCopyItem"));
}

// The box is 80 - 16 = 64 high, with 8 free above and below. Inside it the text (48 from y 8) and
// the button (32 from y 16) are both centred vertically.
void InfoPanelCopyItem::loadView()
{
    theView_ = new toolkit::BasicView;
    theView_->setObjectName(QStringLiteral("InfoPanelCopyItem"));
    theView_->setWantsLayer(true);
    theView_->setBackgroundColor(hex("#F6F6F6"));
    theView_->setFixedHeight(height);
    theView_->resize(368, height);
    innerView_ = makeInnerBox(theView_);
    innerView_->setBackgroundColor(hex("#FFFFFF"));
    innerView_->setGeometry(0, 8, 368, height - 16);
    textField_ = new QLabel(innerView_);
    textField_->setObjectName(QStringLiteral("bookUrl"));
    textField_->setGeometry(12, 8, 270, 48);
    textField_->setWordWrap(true);
    auto* divider = new QFrame(innerView_);
    divider->setFrameShape(QFrame::VLine);
    divider->setGeometry(290, 8, 1, 48);
    actionButton_ = new toolkit::BasicButton(innerView_);
    actionButton_->setObjectName(QStringLiteral("copyUrlButton"));
    actionButton_->setFlat(true);
    actionButton_->setGeometry(296, 16, 64, 32);
    connect(actionButton_, &QPushButton::clicked, this, [this] { copyBookURL(); });
    setView(theView_);
}

void InfoPanelCopyItem::configure(const std::shared_ptr<BookViewModel>& book,
    const std::weak_ptr<LibraryCoordinatorProtocol>& delegate, std::function<void()> focusMethod)
{
    view();
    delegate_ = delegate;
    bookViewModel_ = book;
    focusMethod_ = std::move(focusMethod);
    theView_->focusMeDelegate.set(this);
    theView_->setAcceptsFirst(false);
    innerView_->setAcceptsFirst(false);
    const auto engineBook = book ? book->krBook() : nullptr;
    setStyledText(textField_, engineBook ? engineBook->getBookUrl() : QString(), toolkit::systemFont(14),
        hex("#1C1C1C"));
    textField_->setToolTip(textField_->text());
    actionButton_->setAttributedTitle(
        { localized(QStringLiteral("Copy")), { toolkit::systemFont(14), hex("#006C94"), {}, false } });
    actionButton_->setText(localized(QStringLiteral("Copy")));
    actionButton_->focusMeDelegate.set(this);
}

// Hands over the view model and not the label's text, so what is copied is up to the coordinator.
void InfoPanelCopyItem::copyBookURL()
{
    auto delegate = delegate_.lock();
    if (!delegate || !bookViewModel_)
        return;
    delegate->copyURL(bookViewModel_);
}

QString InfoPanelCopyItem::urlText() const
{
    return textField_ ? textField_->text() : QString();
}

void InfoPanelCopyItem::focusMe(QWidget*, const toolkit::Context&, bool focused)
{
    if (focused && focusMethod_)
        focusMethod_();
}

// --- one button -------------------------------------------------------------

InfoPanelButtonItem::InfoPanelButtonItem()
{
    setIdentifier(QStringLiteral("InfoPanelButtonItem"));
}

void InfoPanelButtonItem::loadView()
{
    theView_ = new toolkit::BasicView;
    theView_->setObjectName(QStringLiteral("InfoPanelButtonItem"));
    theView_->setWantsLayer(true);
    theView_->setFixedHeight(height);
    theView_->resize(368, height);
    auto* topLine = new QFrame(theView_);
    topLine->setFrameShape(QFrame::HLine);
    topLine->setGeometry(0, 0, 368, 1);
    actionButton_ = new toolkit::BasicButton(theView_);
    actionButton_->setObjectName(QStringLiteral("actionButton"));
    actionButton_->setFlat(true);
    actionButton_->setGeometry(84, 12, 200, 32);
    // Reads actionMethod_ at the moment of the click, so a later configure changes the action
    // without a second connection. The test is needed because calling an empty std::function
    // throws.
    connect(actionButton_, &QPushButton::clicked, this, [this] {
        if (actionMethod_)
            actionMethod_();
    });
    setView(theView_);
}

void InfoPanelButtonItem::configure(const QString& title, const QColor& textColor,
    const QColor& mouseOverColor, const QFont& font, const QImage& image, std::function<void()> actionMethod,
    std::function<void()> focusMethod)
{
    view();
    styleButton(actionButton_, title, textColor, mouseOverColor, font, image);
    actionMethod_ = std::move(actionMethod);
    focusMethod_ = std::move(focusMethod);
    theView_->focusMeDelegate.set(this);
    actionButton_->focusMeDelegate.set(this);
}

void InfoPanelButtonItem::focusMe(QWidget*, const toolkit::Context&, bool focused)
{
    if (focused && focusMethod_)
        focusMethod_();
}

// --- two buttons ------------------------------------------------------------

InfoPanelTwoButtonItem::InfoPanelTwoButtonItem()
{
    setIdentifier(QStringLiteral("InfoPanelTwoButtonItem"));
}

// The buttons share the 368 width: the first takes 0 to 190, then comes a gap of 4, and the second
// runs from 194 to 368.
void InfoPanelTwoButtonItem::loadView()
{
    theView_ = new toolkit::BasicView;
    theView_->setObjectName(QStringLiteral("InfoPanelTwoButtonItem"));
    theView_->setWantsLayer(true);
    theView_->setBackgroundColor(hex("#F6F6F6"));
    theView_->setAcceptsFirst(false);
    theView_->setFixedHeight(height);
    theView_->resize(368, height);
    firstButton_ = new toolkit::BasicButton(theView_);
    firstButton_->setObjectName(QStringLiteral("firstButton"));
    secondButton_ = new toolkit::BasicButton(theView_);
    secondButton_->setObjectName(QStringLiteral("secondButton"));
    firstButton_->setFlat(true);
    secondButton_->setFlat(true);
    firstButton_->setGeometry(0, 12, 190, 32);
    secondButton_->setGeometry(194, 12, 174, 32);
    connect(firstButton_, &QPushButton::clicked, this, [this] {
        if (firstButtonMethod_)
            firstButtonMethod_();
    });
    connect(secondButton_, &QPushButton::clicked, this, [this] {
        if (secondButtonMethod_)
            secondButtonMethod_();
    });
    setView(theView_);
}

// Also sets the focus callback for both buttons. configureSecondButton leaves it alone, so the two
// can be called in either order.
void InfoPanelTwoButtonItem::configureFirstButton(const QString& title, const QColor& textColor,
    const QColor& mouseOverColor, const QFont& font, const QImage& image, std::function<void()> action,
    std::function<void(toolkit::BasicButton*)> focusMethod)
{
    view();
    styleButton(firstButton_, title, textColor, mouseOverColor, font, image);
    firstButton_->setAccessibleName(title);
    firstButtonMethod_ = std::move(action);
    focusMethod_ = std::move(focusMethod);
    firstButton_->focusMeDelegate.set(this);
}

// Focus on this button is reported through the callback given to configureFirstButton and is
// dropped while there is none.
void InfoPanelTwoButtonItem::configureSecondButton(const QString& title, const QColor& textColor,
    const QColor& mouseOverColor, const QFont& font, const QImage& image, std::function<void()> action)
{
    view();
    styleButton(secondButton_, title, textColor, mouseOverColor, font, image);
    secondButton_->setAccessibleName(title);
    secondButtonMethod_ = std::move(action);
    secondButton_->focusMeDelegate.set(this);
}

// qobject_cast gives null for a null sender or another widget type; such a focus change is
// ignored, so the callback gets a non-null button.
void InfoPanelTwoButtonItem::focusMe(QWidget* sender, const toolkit::Context&, bool focused)
{
    if (!focused || !focusMethod_)
        return;
    if (auto* button = qobject_cast<toolkit::BasicButton*>(sender))
        focusMethod_(button);
}

} // namespace library
