#pragma once

#include "platform/ViewController.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace toolkit {
class ImageView;
class MySpinner;
} // namespace toolkit

namespace panels {

// Fills a container with a controller's view, edge to edge: the container's
// other views go, a given height takes the height the view has now, and the
// container shows (takes the view's layer background). Without a controller
// the container is emptied, hidden and its height set to 0. The controller is
// not made a child of anything; the caller keeps it.
void embed(platform::ViewController* viewController, QWidget* container, double* heightConstraint);

// One page of a side panel: a header, a content area and a footer, each
// showing the view of a controller the owner hands over, and a loading view
// with a turning spinner ("Please Wait..."). A new page shows only its
// loading view until the owner hides it.
class PanelPaneViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit PanelPaneViewController(QObject* parent = nullptr);
    ~PanelPaneViewController() override;

    QPointer<QWidget> headerView;
    double headerHeightConstraint = 0;
    QPointer<QWidget> contentView;
    QPointer<QWidget> footerView;
    double footerHeightConstraint = 0;
    QPointer<QWidget> loadingView;
    QPointer<toolkit::ImageView> loadingImageView;
    std::unique_ptr<toolkit::MySpinner> spinner;
    QPointer<platform::ViewController> headerVC;
    QPointer<platform::ViewController> footerVC;
    QPointer<platform::ViewController> contentVC;

    virtual void setHeader(platform::ViewController* viewController);
    virtual void setContent(platform::ViewController* viewController);
    virtual void setFooter(platform::ViewController* viewController);
    virtual void showLoading(bool show);

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeInKeyViewLoop();
    void keep(platform::ViewController* viewController);
    void layoutPage();
};

} // namespace panels
