#pragma once

#include "platform/ViewController.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include <functional>

namespace flashcards {

// The header of the deck list page: title, last-synced line, add button.
class HeaderForFlashcardDecksViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit HeaderForFlashcardDecksViewController(QObject* parent = nullptr);

    QPointer<QLabel> titleLabel;
    QPointer<QLabel> lastSyncedLabel;
    QPointer<QToolButton> addDeckButton;
    std::function<void()> addDeckMethod;

    // The add button starts disabled.
    void configure(const QString& title, const QString& lastSynced, std::function<void()> addDeckMethod);

protected:
    void loadView() override;
};

// The header of a deck's card page: back, title, count, last synced, the
// confidence filter, add card and review.
class HeaderForFlashcardsViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit HeaderForFlashcardsViewController(QObject* parent = nullptr);

    QPointer<QToolButton> backButton;
    QPointer<QLabel> titleLabel;
    QPointer<QLabel> countLabel;
    QPointer<QLabel> lastSyncedLabel;
    QPointer<QToolButton> filterButton;
    QPointer<QToolButton> addCardButton;
    QPointer<QToolButton> playDeckButton;
    std::function<void()> ascendMethod;
    std::function<void(QToolButton*)> filterMethod;
    std::function<void()> addCardMethod;
    std::function<void()> playDeckMethod;

    // The add and review buttons start disabled.
    void configure(const QString& title, const QString& lastSynced, const QString& count,
        std::function<void()> ascendMethod, std::function<void(QToolButton*)> filterMethod,
        std::function<void()> addCardMethod, std::function<void()> playDeckMethod);

protected:
    void loadView() override;
};

} // namespace flashcards
