#pragma once

#include "platform/ViewController.h"
#include "rx/Rx.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/views/AttributedString.h"
#include "toolkit/views/BaseViews.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Protocols.h"
#include "toolkit/views/WeakRef.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class QAbstractButton;

namespace popups {

// A header and exactly three options of which one is chosen, each a row
// with a text and a check button. Choosing an option (its row by click,
// Return or Space, or its check button) reports its index (0, 1 or 2) and
// moves the check mark. VoiceOver reads a radio group.
class OptionsViewController : public platform::ViewController,
                              public toolkit::MouseClickProtocol,
                              public toolkit::KeyboardPressedProtocol {
    Q_OBJECT
public:
    using ButtonSelectedMethod = std::function<void(int)>;
    using FocusMethod = std::function<void()>;

    static constexpr int optionCount = 3;

    explicit OptionsViewController(QObject* parent = nullptr);
    ~OptionsViewController() override;

    virtual void setup(const toolkit::AttributedString& header, const QColor& checkColor,
        const toolkit::AttributedString& option1Text, bool option1Selected,
        const toolkit::AttributedString& option2Text, bool option2Selected,
        const toolkit::AttributedString& option3Text, bool option3Selected,
        ButtonSelectedMethod buttonSelectedMethod, FocusMethod focusMethod);
    // 1.0 s later the first option row takes the focus (when still shown).
    virtual void focusFirstOptionLater();
    virtual void selectOption(int index);
    virtual void bindOptionButtons();

    bool respondsTo(toolkit::MouseClickProtocol::Selector selector) const override
    {
        return selector == toolkit::MouseClickProtocol::Selector::SingleClick;
    }
    bool respondsTo(toolkit::KeyboardPressedProtocol::Selector selector) const override
    {
        return selector == toolkit::KeyboardPressedProtocol::Selector::Space;
    }
    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;
    bool onSpace(QWidget* sender, const toolkit::Context& context) override;

    toolkit::ColorBox* outerBox() const { return outerBox_; }
    toolkit::ColorView* innerView() const { return innerView_; }
    QLabel* headerTextField() const { return headerTextField_; }
    // Option n from 0.
    toolkit::BasicView* optionView(int n) const { return rows_.at(std::size_t(n)).view; }
    QLabel* optionTextField(int n) const { return rows_.at(std::size_t(n)).text; }
    toolkit::BasicButton* optionButton(int n) const { return rows_.at(std::size_t(n)).button; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;

private:
    struct OptionRow {
        QPointer<toolkit::BasicView> view;
        QPointer<QLabel> text;
        QPointer<toolkit::BasicButton> button;
    };
    void refreshToolTips();
    void alignAccessibilityFrames();
    void layoutPopup();

    QPointer<toolkit::ColorView> root_;
    QPointer<toolkit::ColorBox> outerBox_;
    QPointer<toolkit::ColorView> innerView_;
    QPointer<QLabel> headerTextField_;
    std::array<OptionRow, optionCount> rows_;
    rx::DisposeBag disposeBag_;
    ButtonSelectedMethod buttonSelectedMethod_;
    FocusMethod focusMethod_;
};

// The radio state of a button for VoiceOver: state on or off, value 1 or 0,
// the radio-button role and the label "%@, selected" or "%@, not selected"
// filled with the title.
void setAccessibilityRadioState(QAbstractButton* button, const QString& title, bool selected);

// A small popover with a grey header strip and two radio-style buttons, each
// with an image and a title; the chosen one's title is in the highlight
// colour. Presses go to a mouse-click delegate (held weakly) with the
// context 1 or 2.
class SimpleChooserViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr double headerHeight = 25;
    static constexpr double buttonHeight = 36;
    static constexpr double chooserWidth = 220;

    explicit SimpleChooserViewController(QObject* parent = nullptr);

    // selected: 1 the first button, 2 the second, anything else neither.
    void setup(toolkit::WeakRef<toolkit::MouseClickProtocol> delegate, const QString& firstTitle,
        const std::optional<QImage>& firstImage, const QString& secondTitle,
        const std::optional<QImage>& secondImage, int selected, const QColor& selectedColor);
    virtual void bindButtons();
    // The chosen button (the first when none is chosen) takes the keys.
    void focusChosenButton();

    toolkit::ArrowColorView* theView() const { return theView_; }
    toolkit::ColorView* headerView() const { return headerView_; }
    QLabel* headerLabel() const { return headerLabel_; }
    toolkit::BasicButton* button1() const { return button1_; }
    toolkit::BasicButton* button2() const { return button2_; }

public slots:
    // The buttons' own action; the bindings handle the presses.
    void radioButtonClicked(QObject* sender);

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpKeys();
    void configure(toolkit::BasicButton* button, const QString& title, const std::optional<QImage>& image,
        bool selected, const QColor& selectedColor);

    QPointer<toolkit::ArrowColorView> theView_;
    QPointer<toolkit::ColorView> headerView_;
    QPointer<QLabel> headerLabel_;
    QPointer<toolkit::BasicButton> button1_;
    QPointer<toolkit::BasicButton> button2_;
    rx::DisposeBag disposeBag_;
    toolkit::WeakRef<toolkit::MouseClickProtocol> mouseClickDelegate_;
};

} // namespace popups
