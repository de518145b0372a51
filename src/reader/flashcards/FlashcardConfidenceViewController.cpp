/*
 * Lays out three rows of icon, caption and number on a dark panel, then fills in the counts on
 * request. The widgets are built through one shared row builder and handed to the base class as
 * the view. The counts come later: configure asks for the view first, so that the labels exist,
 * and writes the same three values to the number labels and to the accessibility texts of the
 * captions.
 */
#include "reader/flashcards/FlashcardConfidenceViewController.h"

#include "platform/Localization.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/images/ImageHelpers.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>

namespace flashcards {

using platform::Accessibility;
using platform::AccessibilityRole;

FlashcardConfidenceViewController::FlashcardConfidenceViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("FlashcardConfidenceViewController"));
}

void FlashcardConfidenceViewController::loadView()
{
    auto* root = new QFrame;
    root->setObjectName(QStringLiteral("confidencePopover"));
    // The selector names this frame by its object name, because a plain QFrame rule would also
    // match the labels inside, which are QFrames themselves.
    root->setStyleSheet(QStringLiteral("#confidencePopover { background: %1; border-radius: 4px; }")
                            .arg(QLatin1String(backgroundColor)));
    auto* grid = new QGridLayout(root);
    grid->setContentsMargins(12, 10, 14, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    const QImage icon = platform::AssetCatalog::image(QStringLiteral("Highlight-Unselected"));
    int row = 0;
    // Fills the three member pointers passed by reference and moves the shared row counter on, so
    // the order of the calls below is the order on screen. The name becomes the prefix of the
    // object names: "wrong" gives wrongImage, wrongLabel and wrongNumberLabel.
    auto addRow = [&](QPointer<QLabel>& image, QPointer<QLabel>& caption, QPointer<QLabel>& number,
                      const char* name, const char* color, const char* text) {
        image = new QLabel(root);
        image->setObjectName(QStringLiteral("%1Image").arg(QLatin1String(name)));
        // Without the catalogue image the label stays empty, but its fixed size still holds the
        // column, so the captions keep their place.
        if (!icon.isNull())
            image->setPixmap(
                QPixmap::fromImage(toolkit::tintedImage(icon, QColor(QLatin1String(color)))
                                       .scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        image->setFixedSize(16, 16);
        caption = new QLabel(platform::localized(QLatin1String(text)), root);
        caption->setObjectName(QStringLiteral("%1Label").arg(QLatin1String(name)));
        caption->setStyleSheet(QStringLiteral("color: #FFFFFF"));
        number = new QLabel(root);
        number->setObjectName(QStringLiteral("%1NumberLabel").arg(QLatin1String(name)));
        number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Digits on the dark panel: light, or they could not be read.
        number->setStyleSheet(QStringLiteral("color: #FFFFFF"));
        // A screen reader announces the captions only.
        Accessibility::setRole(image, AccessibilityRole::None);
        Accessibility::setRole(number, AccessibilityRole::None);
        grid->addWidget(image, row, 0, Qt::AlignVCenter);
        grid->addWidget(caption, row, 1, Qt::AlignVCenter);
        grid->addWidget(number, row, 2, Qt::AlignVCenter);
        ++row;
    };
    addRow(correctImage, correctLabel, correctNumberLabel, "correct", correctColor, "correct");
    addRow(
        unansweredImage, unansweredLabel, unansweredNumberLabel, "unanswered", unansweredColor, "unanswered");
    addRow(wrongImage, wrongLabel, wrongNumberLabel, "wrong", wrongColor, "wrong");
    // Keeps the number column from shrinking to the width of a single digit.
    grid->setColumnMinimumWidth(2, 24);
    setView(root);
}

void FlashcardConfidenceViewController::configure(
    std::int32_t correct, std::int32_t unanswered, std::int32_t wrong)
{
    view();
    correctNumberLabel->setText(QString::number(correct));
    unansweredNumberLabel->setText(QString::number(unanswered));
    wrongNumberLabel->setText(QString::number(wrong));
    // The singular has a string of its own. A count of 1 gives "1 wrong card", while 0 and 5 both
    // take the plural format with the number put in.
    auto count = [](std::int32_t n, const char* one, const char* many) {
        return n == 1 ? platform::localized(QLatin1String(one))
                      : platform::localizedFormat(QLatin1String(many), QString::number(n));
    };
    Accessibility::setHelp(correctLabel, count(correct, "1 correct card", "%d correct cards"));
    Accessibility::setLabel(unansweredLabel, count(unanswered, "1 unanswered card", "%d unanswered cards"));
    Accessibility::setHelp(wrongLabel, count(wrong, "1 wrong card", "%d wrong cards"));
    // Has to follow the new texts: a longer number widens the size the layout asks for.
    view()->adjustSize();
}

} // namespace flashcards
