#pragma once

#include "platform/ViewController.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <vector>

namespace flashcards {

// A vertical, scrolling stack of item controllers' views. The controllers
// stay owned by whoever made them.
class FlashcardStackViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit FlashcardStackViewController(QObject* parent = nullptr);

    QPointer<QScrollArea> scrollView;
    void setItems(const std::vector<platform::ViewController*>& items);
    const std::vector<QPointer<platform::ViewController>>& items() const { return items_; }
    void scrollToItem(platform::ViewController* item);

protected:
    void loadView() override;

private:
    QPointer<QWidget> document_;
    QPointer<QVBoxLayout> layout_;
    std::vector<QPointer<platform::ViewController>> items_;
};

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
