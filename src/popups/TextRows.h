#pragma once

#include "platform/ViewController.h"
#include "rx/Rx.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/views/AttributedString.h"
#include "toolkit/views/ColorView.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPointer>

#include <functional>
#include <optional>

namespace shell {
class AppConfiguration;
}

namespace popups {

// A row of text (a heading or a one-line label), optionally with a hairline
// under it; its height follows the text.
class TextOnlyViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit TextOnlyViewController(QObject* parent = nullptr);

    // Fewer than 2 lines cut the text at the tail; more wrap at words. The
    // height is measured once, at the text field's width now.
    virtual void setup(const toolkit::AttributedString& text, const std::optional<QColor>& backgroundColor,
        const QFont& font, bool showBottomLine, double maxLines);

    QLabel* mainTextField() const { return mainTextField_; }
    QWidget* bottomLine() const { return bottomLine_; }
    double mainTextFieldHeightConstraint() const { return textHeight_; }
    bool truncatesTail() const { return truncatesTail_; }
    QColor backgroundColor() const;

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutRow();

    QPointer<toolkit::ColorView> root_;
    QPointer<QLabel> mainTextField_;
    QPointer<QWidget> bottomLine_;
    QString fullText_;
    double textHeight_ = 17;
    bool truncatesTail_ = true;
};

// The empty state of a panel: an image, a title, instructions and an
// optional action button; the layout closes up around a missing title.
class NullScreenViewController : public platform::ViewController {
    Q_OBJECT
public:
    using ActionMethod = std::function<void()>;

    static constexpr double instructionTopWithTitle = 65;
    static constexpr double instructionTopWithoutTitle = 35;

    explicit NullScreenViewController(QObject* parent = nullptr);

    virtual void setup(const std::optional<QImage>& image, const std::optional<QString>& imageToolTip,
        const std::optional<toolkit::AttributedString>& title,
        const std::optional<toolkit::AttributedString>& instructions,
        const std::optional<QColor>& backgroundColor, const std::optional<QString>& buttonTitle,
        const shell::AppConfiguration* buttonColors, ActionMethod actionMethod);
    virtual void bindActionButton();

    QLabel* nullImageView() const { return nullImageView_; }
    QLabel* titleTextField() const { return titleTextField_; }
    QLabel* instructionsTextField() const { return instructionsTextField_; }
    toolkit::BasicButton* nullActionButton() const { return nullActionButton_; }
    double instructionTopConstraint() const { return instructionTop_; }
    QColor buttonNormalColor() const { return buttonNormalColor_; }
    QColor buttonHightlightColor() const { return buttonHightlightColor_; }
    QColor backgroundColor() const;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void layoutScreen();

    QPointer<toolkit::ColorView> root_;
    QPointer<QLabel> instructionsTextField_;
    QPointer<QLabel> nullImageView_;
    QPointer<QLabel> titleTextField_;
    QPointer<toolkit::BasicButton> nullActionButton_;
    double instructionTop_ = instructionTopWithTitle;
    QColor buttonNormalColor_ { 0x00, 0x7F, 0xAD };
    QColor buttonHightlightColor_ { 0x00, 0x5A, 0x75 };
    rx::DisposeBag disposeBag_;
    ActionMethod actionMethod_;
};

} // namespace popups
