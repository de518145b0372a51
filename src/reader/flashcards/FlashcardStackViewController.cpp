/*
 * Stacks item controllers' views in a vertical scroll area, and builds the centred picture, title
 * and instructions of an empty page. loadView makes each widget tree, and setItems and the text
 * methods ask for view() first so that the tree exists. The stack is replaced as a whole, and its
 * guarded pointers read null once an item is deleted elsewhere. The empty page stores no label
 * pointers: its texts are set and read through labels found by object name.
 */
#include "reader/flashcards/FlashcardStackViewController.h"

#include "platform/assets/AssetCatalog.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace flashcards {

FlashcardStackViewController::FlashcardStackViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("ScrollingStackViewController"));
}

void FlashcardStackViewController::loadView()
{
    scrollView = new QScrollArea();
    scrollView->setObjectName(QStringLiteral("stackScrollView"));
    scrollView->setWidgetResizable(true);
    scrollView->setFrameShape(QFrame::NoFrame);
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document_ = new QWidget();
    document_->setObjectName(QStringLiteral("stackDocument"));
    layout_ = new QVBoxLayout(document_);
    layout_->setContentsMargins(0, 6, 0, 6);
    layout_->setSpacing(0);
    // The stretch takes the spare height, so a short stack sits at the top. setItems keeps it
    // last.
    layout_->addStretch(1);
    scrollView->setWidget(document_);
    setView(scrollView);
}

void FlashcardStackViewController::setItems(const std::vector<platform::ViewController*>& items)
{
    view();
    // Old views are unparented as well as hidden, since a widget left under document_ is deleted
    // together with it. A controller that is already gone reads null and is skipped.
    for (const auto& old : items_)
        if (old && old->isViewLoaded()) {
            layout_->removeWidget(old->view());
            old->view()->hide();
            old->view()->setParent(nullptr);
        }
    items_.clear();
    int index = 0;
    // index counts only the views put in, so nulls leave no gap: for {a, null, b} the views go to
    // 0 and 1, and the stretch ends up at 2.
    for (auto* item : items) {
        if (!item)
            continue;
        items_.emplace_back(item);
        QWidget* v = item->view();
        v->setParent(document_);
        layout_->insertWidget(index++, v);
        v->show();
    }
}

void FlashcardStackViewController::scrollToItem(platform::ViewController* item)
{
    if (item && item->isViewLoaded())
        scrollView->ensureWidgetVisible(item->view());
}

FlashcardsNullScreenViewController::FlashcardsNullScreenViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("NullScreenViewController"));
}

void FlashcardsNullScreenViewController::loadView()
{
    auto* root = new QWidget();
    root->setObjectName(QStringLiteral("flashcardsNullScreen"));
    auto* layout = new QVBoxLayout(root);
    // One part of the spare height goes above and two below, so 300 spare pixels split into 100
    // and 200.
    layout->addStretch(1);
    auto* image = new QLabel(root);
    image->setPixmap(
        QPixmap::fromImage(platform::AssetCatalog::image(QStringLiteral("flashcard-empty-state"))));
    image->setAlignment(Qt::AlignCenter);
    layout->addWidget(image);
    auto* title = new QLabel(root);
    title->setObjectName(QStringLiteral("nullTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(20);
    title->setFont(bold);
    title->setStyleSheet(QStringLiteral("color: #1C1C1C"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    layout->addWidget(title);
    auto* instructions = new QLabel(root);
    instructions->setObjectName(QStringLiteral("nullInstructions"));
    QFont f = instructions->font();
    f.setPointSizeF(16);
    instructions->setFont(f);
    instructions->setStyleSheet(QStringLiteral("color: #1C1C1C"));
    instructions->setAlignment(Qt::AlignCenter);
    instructions->setWordWrap(true);
    layout->addWidget(instructions);
    layout->addStretch(2);
    setView(root);
}

void FlashcardsNullScreenViewController::setup(const QString& title, const QString& instructions)
{
    // The names must stay the same as in loadView, or findChild finds no label.
    view()->findChild<QLabel*>(QStringLiteral("nullTitle"))->setText(title);
    view()->findChild<QLabel*>(QStringLiteral("nullTitle"))->setToolTip(title);
    view()->findChild<QLabel*>(QStringLiteral("nullInstructions"))->setText(instructions);
}

QString FlashcardsNullScreenViewController::titleText() const
{
    // The cast is needed because view() may have to build the widgets first.
    return const_cast<FlashcardsNullScreenViewController*>(this)
        ->view()
        ->findChild<QLabel*>(QStringLiteral("nullTitle"))
        ->text();
}

QString FlashcardsNullScreenViewController::instructionsText() const
{
    return const_cast<FlashcardsNullScreenViewController*>(this)
        ->view()
        ->findChild<QLabel*>(QStringLiteral("nullInstructions"))
        ->text();
}

} // namespace flashcards
