#pragma once

#include "platform/ViewController.h"

namespace flashcards {

// A page's empty state: the picture, a title and instructions.
class FlashcardsNullScreenViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit FlashcardsNullScreenViewController(QObject* parent = nullptr);
    void setup(const QString& title, const QString& instructions);
    QString titleText() const;
    QString instructionsText() const;

protected:
    void loadView() override;
};

} // namespace flashcards
