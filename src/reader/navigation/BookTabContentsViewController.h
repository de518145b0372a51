#pragma once

#include "platform/ViewController.h"
#include "reader/core/model/ReaderTypes.h"

#include <QPointer>

#include <memory>

class QSplitter;

namespace reader {

class ReaderViewModel;

// The root of a book tab: a split view with the side-panel side and the
// reader side. The reader's content controller is hosted on the reader side.
class BookTabContentsViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit BookTabContentsViewController(QObject* parent = nullptr);
    ~BookTabContentsViewController() override;

    std::weak_ptr<ReaderViewModel> readerViewModel;
    // The panel to open at the next layout; none opens nothing.
    SplitViewControllerMasterVCType lastOpened = SplitViewControllerMasterVCType::none;

    // Hosts the controller's view on the reader side (once).
    void embedPanel(platform::ViewController* controller);
    QWidget* readerSide() const { return readerSide_; }
    QWidget* panelSide() const { return panelSide_; }
    // Opens the remembered panel, if any, through the reader view model.
    void reopenLastPanel();

protected:
    void loadView() override;
    void viewDidLayout() override { reopenLastPanel(); }

private:
    QPointer<QSplitter> splitter_;
    QPointer<QWidget> panelSide_;
    QPointer<QWidget> readerSide_;
};

} // namespace reader
