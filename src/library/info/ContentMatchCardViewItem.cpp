/*
 * Builds one card from nested plain views and keeps its geometry and border in step with size,
 * load state and focus. The constructor makes the child widgets and a first layout, while colours,
 * layers and shadow wait for viewDidLoad, which the show event calls. Later border changes go
 * through setFocusRing to updateBorder. Clicks on the card's views and on the cover button both
 * end in openInfoPanel.
 */
#include "library/info/ContentMatchCardViewItem.h"

#include "library/info/InfoPanelStyle.h"

#include "toolkit/views/Layer.h"

#include <QGraphicsDropShadowEffect>
#include <QResizeEvent>
#include <QShowEvent>

namespace library {

using info::hex;

ContentMatchCardViewItem::ContentMatchCardViewItem(QWidget* parent)
    : toolkit::KRCollectionViewItem(parent)
    , color4A(hex("#00A7DB"))
    , color6A(hex("#007FAD"))
{
    setObjectName(QStringLiteral("ContentMatchCardViewItem"));
    resize(cardWidth, cardHeight);
    theView_ = new toolkit::BasicView(this);
    theView_->setObjectName(QStringLiteral("contentMatchCard"));
    theView_->setAcceptsFirst(false);
    // The outer view and the border view both name the card as their click delegate, so either one
    // reports to onSingleClick.
    theView_->mouseClickDelegate.set(this);
    borderView_ = new toolkit::BasicView(theView_);
    borderView_->setObjectName(QStringLiteral("contentMatchCardBorder"));
    borderView_->setAcceptsFirst(false);
    borderView_->mouseClickDelegate.set(this);
    bookView_ = new QWidget(borderView_);
    bookView_->setObjectName(QStringLiteral("bookView"));
    coverButton_ = new QPushButton(bookView_);
    coverButton_->setObjectName(QStringLiteral("coverButton"));
    coverButton_->setFlat(true);
    titleLabel_ = new QLabel(borderView_);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setWordWrap(true);
    resultsLabel_ = new QLabel(borderView_);
    resultsLabel_->setObjectName(QStringLiteral("resultsLabel"));
    connect(coverButton_, &QPushButton::clicked, this, [this] { openInfoPanel(); });
    layOut();
}

ContentMatchCardViewItem::~ContentMatchCardViewItem() = default;

void ContentMatchCardViewItem::viewDidLoad()
{
    // A show event calls this again each time, so the flag keeps a later show from building
    // another shadow and putting the border back to the selection's look.
    if (loaded_)
        return;
    loaded_ = true;
    // The insets start at 8; the layOut call further down puts the 0 into effect.
    borderInsets_ = { 0, 0, 0, 0 };
    theView_->setBackgroundColor(hex("#FFFFFF"));
    theView_->setBorderColor(hex("#FFFFFF"));
    theView_->setWantsLayer(true);
    if (auto* layer = theView_->layer()) {
        layer->setBorderWidth(0);
        layer->setCornerRadius(4);
    }
    borderView_->setBackgroundColor(hex("#FFFFFF"));
    borderView_->setWantsLayer(true);
    if (auto* layer = borderView_->layer()) {
        layer->setBorderWidth(selected_ ? selectedWidth : unselectedWidth);
        layer->setBorderColor(selected_ ? hex("#0000FF") : color4A);
        layer->setCornerRadius(4);
    }
    // The shadow: #DADADA, 2 points below, blur 2.
    dropShadow = new QGraphicsDropShadowEffect(this);
    dropShadow->setColor(hex("#DADADA"));
    dropShadow->setOffset(0, 2);
    dropShadow->setBlurRadius(2);
    theView_->setGraphicsEffect(dropShadow);
    layOut();
    update();
}

void ContentMatchCardViewItem::updateBorder()
{
    if (!borderView_)
        return;
    borderView_->setWantsLayer(true);
    if (auto* layer = borderView_->layer()) {
        layer->setBorderWidth(focusRing() ? selectedWidth : unselectedWidth);
        layer->setBorderColor(focusRing() ? hex("#0000FF") : color4A);
    }
    borderView_->update();
}

void ContentMatchCardViewItem::setFocusRing(bool on)
{
    // The card's own border is its ring.
    toolkit::KRCollectionViewItem::setFocusRing(on);
    // Comes after the base call because updateBorder reads focusRing() to pick width and colour.
    updateBorder();
}

void ContentMatchCardViewItem::openInfoPanel()
{
    // The delegate is held weakly, so a coordinator that has gone turns the click into nothing.
    auto coordinator = delegate.lock();
    if (!results || !coordinator)
        return;
    coordinator->showInfoPanel(results->bookViewModel, QString(), results, query, coverButton_);
}

void ContentMatchCardViewItem::onSingleClick(QWidget*, const toolkit::Context&)
{
    openInfoPanel();
}

void ContentMatchCardViewItem::showEvent(QShowEvent* event)
{
    viewDidLoad();
    toolkit::KRCollectionViewItem::showEvent(event);
}

void ContentMatchCardViewItem::resizeEvent(QResizeEvent* event)
{
    layOut();
    toolkit::KRCollectionViewItem::resizeEvent(event);
}

void ContentMatchCardViewItem::layOut()
{
    // A resize that arrives before theView_ exists is ignored; the constructor ends with its own
    // layOut.
    if (!theView_)
        return;
    // The card leaves room for its shadow.
    theView_->setGeometry(rect().adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin));
    const auto [top, left, right, bottom] = borderInsets_;
    const QSize card = theView_->size();
    borderView_->setGeometry(
        left, top, std::max(0, card.width() - left - right), std::max(0, card.height() - top - bottom));
    // At the default width of 236 the card is 236 - 8 = 228 wide, and so is the border view once
    // the insets are 0. The texts start at 88 and are 228 - 100 = 128 wide, so they end at 216, 12
    // short of the edge.
    const int inner = borderView_->width();
    bookView_->setGeometry(12, 12, 64, 78);
    coverButton_->setGeometry(0, 0, 64, 78);
    coverButton_->setIconSize(QSize(64, 78));
    titleLabel_->setGeometry(88, 12, std::max(0, inner - 100), 52);
    resultsLabel_->setGeometry(88, 70, std::max(0, inner - 100), 20);
}

} // namespace library
