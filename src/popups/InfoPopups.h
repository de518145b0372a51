#pragma once

#include "platform/ViewController.h"
#include "toolkit/views/AttributedString.h"
#include "toolkit/views/BaseViews.h"
#include "toolkit/views/ColorView.h"

#include <QLabel>
#include <QPointer>

namespace popups {

// A hint bubble: one multi-line label on a light background (#FAFAFA),
// either inside a popover whose arrow takes the same colour (isPopup) or as
// a free-standing rounded panel with a shadow.
class InfoViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr double hintWidth = 200;
    static constexpr double hintMaxLines = 5;

    explicit InfoViewController(QObject* parent = nullptr);

    // Set before the view loads.
    bool isPopup = false;

    // The text in the hint style (16-point system font, #1C1C1C), 200 wide,
    // at most 5 lines high measured at the view's width less 20.
    virtual void setup(const QString& text);
    virtual void setText(
        const toolkit::AttributedString& text, const QFont& font, double width, double maxLines);

    toolkit::ArrowColorView* mainView() const { return mainView_; }
    QLabel* label() const { return label_; }
    double labelWidthConstraint() const { return labelWidth_; }
    double labelHeightConstraint() const { return labelHeight_; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void layoutBubble();

    QPointer<toolkit::ColorView> root_;
    QPointer<toolkit::ArrowColorView> mainView_;
    QPointer<QLabel> label_;
    double labelWidth_ = hintWidth;
    double labelHeight_ = 20;
};

// Puts any view controller into a rounded, shadowed container of a given
// size. The wrapped controller is kept until another replaces it.
class RoundWrapperViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit RoundWrapperViewController(QObject* parent = nullptr);

    // None forgets the current content but leaves its view and child
    // relation as they are; the same controller again changes nothing.
    virtual void setContent(platform::ViewController* viewController, double width, double height);

    toolkit::ColorView* contentView() const { return contentView_; }
    platform::ViewController* contentVC() const { return contentVC_; }
    double contentViewWidthConstraint() const { return width_; }
    double contentViewHeightConstraint() const { return height_; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    QPointer<toolkit::ColorView> root_;
    QPointer<toolkit::ColorView> contentView_;
    QPointer<platform::ViewController> contentVC_;
    double width_ = 0;
    double height_ = 0;
};

} // namespace popups
