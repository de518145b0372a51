/*
 * Shows a centred picture with a title and instructions beneath it. loadView builds the labels and
 * gives the two text labels object names; setup and the text getters find them again by those
 * names, as the class keeps no pointers to them. Each of these goes through view(), so none needs
 * the caller to load the view first.
 */
#include "reader/flashcards/FlashcardsNullScreenViewController.h"

#include "toolkit/palette/Theme.h"

#include "platform/assets/AssetCatalog.h"

#include <QLabel>
#include <QVBoxLayout>

namespace flashcards {

FlashcardsNullScreenViewController::FlashcardsNullScreenViewController(QObject* parent)
    : platform::ViewController(parent)
{
    // This identifier is shorter than the class name, so a lookup by identifier has to use this
    // exact string.
    setIdentifier(QStringLiteral("NullScreenViewController"));
}

void FlashcardsNullScreenViewController::loadView()
{
    auto* root = new QWidget();
    root->setObjectName(QStringLiteral("flashcardsNullScreen"));
    auto* layout = new QVBoxLayout(root);
    // The stretches of 1 above and 2 below place the content above the middle: of 300 spare
    // pixels, 100 go on top and 200 underneath.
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
    toolkit::setThemedStyleSheet(title, QStringLiteral("color: {Text}"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    layout->addWidget(title);
    auto* instructions = new QLabel(root);
    instructions->setObjectName(QStringLiteral("nullInstructions"));
    QFont f = instructions->font();
    f.setPointSizeF(16);
    instructions->setFont(f);
    toolkit::setThemedStyleSheet(instructions, QStringLiteral("color: {Text}"));
    instructions->setAlignment(Qt::AlignCenter);
    instructions->setWordWrap(true);
    layout->addWidget(instructions);
    layout->addStretch(2);
    setView(root);
}

// The names must match those set in loadView, because findChild returns null for an unknown name
// and the result is used unchecked.
void FlashcardsNullScreenViewController::setup(const QString& title, const QString& instructions)
{
    view()->findChild<QLabel*>(QStringLiteral("nullTitle"))->setText(title);
    view()->findChild<QLabel*>(QStringLiteral("nullTitle"))->setToolTip(title);
    view()->findChild<QLabel*>(QStringLiteral("nullInstructions"))->setText(instructions);
}

// view() is not const, hence the cast. Before setup has run, the result is an empty string.
QString FlashcardsNullScreenViewController::titleText() const
{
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
