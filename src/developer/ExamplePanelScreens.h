#pragma once

// A Qt header first: the meta-object compiler reads the reactive headers
// only after one.
#include <QObject>

#include "platform/ViewController.h"
#include "popups/KRStack.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/views/Layer.h"
#include "toolkit/views/Protocols.h"

#include <QImage>
#include <QPointer>
#include <QRectF>

#include <any>
#include <functional>
#include <memory>

class QLabel;

namespace toolkit {
class BasicButton;
}

namespace developer {

// A sample stack row: a 53-point header with a main and a trailing text and
// a button that expands an 80-point body below it, telling the stack the
// new height. Placeholder texts only.
class ExampleExpandableViewController : public platform::ViewController, public toolkit::FocusMeProtocol {
    Q_OBJECT
public:
    using SizeChangedMethod = std::function<void(
        popups::KRStackProtocol* stack, const std::any& context, bool expanded, QRectF before)>;

    static constexpr double headerHeight = 53;
    static constexpr double expandedBodyHeight = 80;

    QPointer<QLabel> mainTextField;
    QPointer<QLabel> trailingTextField;
    QPointer<toolkit::BasicButton> trailingButton;
    QPointer<QWidget> bottomLine;
    QPointer<QLabel> debugLabel;
    double debugLabelHeight = 0;
    bool isExpanded = false;
    QString expandedToolTip;
    QString collapsedToolTip;
    QImage upArrowImage;
    QImage downArrowImage;
    SizeChangedMethod sizeChangedMethod;
    std::function<void()> focusMethod;
    std::any context;
    popups::KRStackProtocol* stackDelegate = nullptr;

    void configure(const QString& mainText, const QString& trailingText, const std::any& context,
        const shell::AppConfiguration& appConfig, bool expanded, const QString& expandedToolTip,
        const QString& collapsedToolTip, SizeChangedMethod sizeChangedMethod,
        std::function<void()> focusMethod, popups::KRStackProtocol* stackDelegate);
    void toggleExpanded();

    void focusMe(QWidget* sender, const toolkit::Context& context, bool focused) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void showArrow();
    void layoutRow();
};

// A sample fixed-size tile with a caption and a button.
class ExampleFixedSizeViewController : public platform::ViewController, public toolkit::FocusMeProtocol {
    Q_OBJECT
public:
    QPointer<QLabel> debugLabel;
    QPointer<toolkit::BasicButton> debugButton;
    std::function<void()> focusMethod;
    popups::KRStackProtocol* stackDelegate = nullptr;

    void configure(int number, popups::KRStackProtocol* stackDelegate, std::function<void()> focusMethod);
    void focusMe(QWidget* sender, const toolkit::Context& context, bool focused) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
};

// Makes the two rows known to the "Panels" storyboard (once).
void registerDeveloperScenes();

// The focus animation both rows run when full keyboard access is on.
toolkit::AnimationGroup focusBorderAnimation();

} // namespace developer
