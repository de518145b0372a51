#pragma once

#include "library/model/BookViewModel.h"
#include "library/model/LibraryCoordinatorProtocol.h"

#include "platform/ViewController.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/Protocols.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>

#include <QFrame>
#include <QLabel>

namespace library {

// The book's facts as up to four title and value rows: publisher, format,
// publication date and (not for an imported book) the identifier. Shown rows
// take the first places; the item is as high as its rows plus 18.
class InfoPanelFixedItem : public platform::ViewController, public toolkit::FocusMeProtocol {
    Q_OBJECT
public:
    static constexpr int rowHeight = 28;
    static constexpr int firstRowTop = 9;

    InfoPanelFixedItem();

    void configure(const std::shared_ptr<BookViewModel>& book, std::function<void()> focusMethod);
    // "PDF" and "EPUB" as they are, "Other" and "Deprecated" localised, else "".
    static QString formatText(int contentKind);
    // The title of the publisher row.
    static QString publisherTitle();

    int viewHeight() const { return height_; }
    // Title and value of each shown row, in order.
    QStringList shownTexts() const;

    void focusMe(QWidget* sender, const toolkit::Context& context, bool focused) override;

protected:
    void loadView() override;

private:
    void showRow(int& n, const QString& title, const QString& value);

    QPointer<toolkit::BasicView> theView_;
    QPointer<toolkit::BasicView> innerView_;
    std::array<QPointer<QLabel>, 8> textFields_;
    std::function<void()> focusMethod_;
    int height_ = 18;
};

// The book's store address in a box with "Copy".
class InfoPanelCopyItem : public platform::ViewController, public toolkit::FocusMeProtocol {
    Q_OBJECT
public:
    static constexpr int height = 80;

    InfoPanelCopyItem();

    void configure(const std::shared_ptr<BookViewModel>& book,
        const std::weak_ptr<LibraryCoordinatorProtocol>& delegate, std::function<void()> focusMethod);
    // Asks the coordinator to copy the address (nothing without a book or a
    // coordinator).
    void copyBookURL();

    QString urlText() const;
    toolkit::BasicButton* actionButton() const { return actionButton_; }
    toolkit::BasicView* innerView() const { return innerView_; }

    void focusMe(QWidget* sender, const toolkit::Context& context, bool focused) override;

protected:
    void loadView() override;

private:
    QPointer<toolkit::BasicView> theView_;
    QPointer<toolkit::BasicView> innerView_;
    QPointer<QLabel> textField_;
    QPointer<toolkit::BasicButton> actionButton_;
    std::weak_ptr<LibraryCoordinatorProtocol> delegate_;
    std::shared_ptr<BookViewModel> bookViewModel_;
    std::function<void()> focusMethod_;
};

// One action button with its title, colours, image and action.
class InfoPanelButtonItem : public platform::ViewController, public toolkit::FocusMeProtocol {
    Q_OBJECT
public:
    static constexpr int height = 56;

    InfoPanelButtonItem();

    void configure(const QString& title, const QColor& textColor, const QColor& mouseOverColor,
        const QFont& font, const QImage& image, std::function<void()> actionMethod,
        std::function<void()> focusMethod);
    toolkit::BasicButton* actionButton() const { return actionButton_; }

    void focusMe(QWidget* sender, const toolkit::Context& context, bool focused) override;

protected:
    void loadView() override;

private:
    QPointer<toolkit::BasicView> theView_;
    QPointer<toolkit::BasicButton> actionButton_;
    std::function<void()> actionMethod_;
    std::function<void()> focusMethod_;
};

// Two action buttons side by side; one focus callback serves both and gets
// the button that took the focus.
class InfoPanelTwoButtonItem : public platform::ViewController, public toolkit::FocusMeProtocol {
    Q_OBJECT
public:
    static constexpr int height = 56;

    InfoPanelTwoButtonItem();

    void configureFirstButton(const QString& title, const QColor& textColor, const QColor& mouseOverColor,
        const QFont& font, const QImage& image, std::function<void()> action,
        std::function<void(toolkit::BasicButton*)> focusMethod);
    void configureSecondButton(const QString& title, const QColor& textColor, const QColor& mouseOverColor,
        const QFont& font, const QImage& image, std::function<void()> action);
    toolkit::BasicButton* firstButton() const { return firstButton_; }
    toolkit::BasicButton* secondButton() const { return secondButton_; }

    void focusMe(QWidget* sender, const toolkit::Context& context, bool focused) override;

protected:
    void loadView() override;

private:
    QPointer<toolkit::BasicView> theView_;
    QPointer<toolkit::BasicButton> firstButton_;
    QPointer<toolkit::BasicButton> secondButton_;
    std::function<void()> firstButtonMethod_;
    std::function<void()> secondButtonMethod_;
    std::function<void(toolkit::BasicButton*)> focusMethod_;
};

} // namespace library
