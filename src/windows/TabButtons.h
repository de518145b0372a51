#pragma once

#include "platform/ViewController.h"
#include "toolkit/buttons/BasicButton.h"
#include "windows/LibraryModels.h"

#include <QImage>
#include <QPointer>

#include <memory>
#include <optional>

namespace windows {

class WindowManager;

// The body of a tab: the selected look, the divider and the title or icon.
class TabBarButton : public toolkit::BasicButton {
    Q_OBJECT
public:
    explicit TabBarButton(QWidget* parent = nullptr);
    bool drawDivider() const { return drawDivider_; }
    void setDrawDivider(bool draw);
    QImage tabImage;
    // A tab that can close (a review or an assignment tab) shows its title
    // after its image; the library tab shows its image alone.
    bool titleBesideImage = false;
    // The image's distance from the leading edge when a title follows it.
    static constexpr double imageInset = 8;
    // The title as drawn for the present width.
    QString shownTitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    QRectF titleRect() const;

    bool drawDivider_ = false;
};

// The close cross; drawn while the mouse is over the tab or while it has
// the keyboard focus. The cross is 8 points wide; the button around it is a
// pointer target of the platform's size.
class TabCloseButton : public toolkit::BasicButton {
    Q_OBJECT
public:
    static constexpr int crossSize = 8;
    static constexpr int targetSize = 16;

    explicit TabCloseButton(QWidget* parent = nullptr);
    bool isFirst = false;
    bool showsCross = false;

    // Places the button so that its cross is drawn in the rectangle.
    void placeCross(const QRect& cross);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// One tab of the tab bar: selects its tab when clicked, closes it with the
// cross, and lays out title and cross for the width it is given.
class TabButtonViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr double tooSmallForClose = 100;
    static constexpr double tooSmallForText = 0;
    static constexpr double tooSmallForEllipses = 0;

    explicit TabButtonViewController(QObject* parent = nullptr);

    void setButtonTitle(const QString& title);
    void layout(double width, double height);
    void setDrawDivider(bool draw);
    bool drawDivider() const { return drawDivider_; }
    void setSelected(bool selected);
    void setImage(const QImage& image);
    void bindCloseButton();
    void selectOwnTab();
    void closeOwnTab();
    void focusIfFullKeyboardAccess();

    TabBarButton* imageButton() const { return imageButton_; }
    TabCloseButton* closeButton() const { return closeButton_; }

    std::weak_ptr<WindowManager> windowManagerInternalDelegate;
    std::shared_ptr<BookViewModel> bookViewModel;
    std::shared_ptr<AssignmentViewModel> assignment;
    std::shared_ptr<FlashcardDeckViewModel> flashcardDeckViewModel;
    std::optional<QString> buttonTitle;
    bool hasClose = true;
    std::optional<QImage> image;
    bool isSelected = false;

protected:
    void loadView() override;
    void viewDidAppear() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<TabBarButton> imageButton_;
    QPointer<TabCloseButton> closeButton_;
    bool drawDivider_ = true;
};

} // namespace windows
