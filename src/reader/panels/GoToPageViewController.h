#pragma once

#include "platform/ViewController.h"
#include "popups/Menus.h"
#include "popups/PopupsProtocols.h"
#include "popups/StackViewControllers.h" // Menus.h needs the complete stack type
#include "toolkit/views/WeakRef.h"

#include <QLabel>
#include <QPointer>

namespace toolkit {
class BasicButton;
class TextField;
} // namespace toolkit

namespace panels {

// The "Go to Page..." popup: a prompt, a page-number field, OK and Cancel.
// OK and Return hand the typed text, exactly as typed, to the delegate (the
// reader's navigation bar) and close the popup; Cancel only closes it. The
// field keeps its text from one showing to the next.
class GoToPageViewController : public platform::ViewController, public popups::PopupsViewController {
    Q_OBJECT
public:
    explicit GoToPageViewController(QObject* parent = nullptr);
    ~GoToPageViewController() override;

    QPointer<QLabel> gotoLabel;
    QPointer<toolkit::TextField> pageNumber;
    QPointer<toolkit::BasicButton> cancelButton;
    QPointer<toolkit::BasicButton> okButton;
    toolkit::WeakRef<popups::PopupsProtocol> popupDelegate;
    toolkit::WeakRef<popups::GoToPageProtocol> delegate;

    void setDelegate(popups::PopupsProtocol* presenter) override;

    void onOK();
    void pageNumberChanged();
    void onCancel();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void sendPage();
};

} // namespace panels
