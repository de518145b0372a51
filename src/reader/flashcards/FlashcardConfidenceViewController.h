#pragma once

#include "platform/ViewController.h"

#include <QLabel>
#include <QPointer>

#include <cstdint>

namespace flashcards {

// The small dark panel beside a deck tile's ring: how many of the deck's
// cards were last marked correct, left unanswered and marked wrong, each
// row an icon in the ring's colour, a caption and the number.
class FlashcardConfidenceViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit FlashcardConfidenceViewController(QObject* parent = nullptr);

    static constexpr const char* backgroundColor = "#2f2f39";
    static constexpr const char* correctColor = "#67be6c";
    static constexpr const char* unansweredColor = "#b3b3b3";
    static constexpr const char* wrongColor = "#ed6856";

    QPointer<QLabel> correctImage;
    QPointer<QLabel> correctLabel;
    QPointer<QLabel> correctNumberLabel;
    QPointer<QLabel> unansweredImage;
    QPointer<QLabel> unansweredLabel;
    QPointer<QLabel> unansweredNumberLabel;
    QPointer<QLabel> wrongImage;
    QPointer<QLabel> wrongLabel;
    QPointer<QLabel> wrongNumberLabel;

    void configure(std::int32_t correct, std::int32_t unanswered, std::int32_t wrong);

protected:
    void loadView() override;
};

} // namespace flashcards
