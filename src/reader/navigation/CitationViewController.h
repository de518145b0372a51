#pragma once

#include "engine/books/KRBookLocation.h"
#include "platform/ViewController.h"
#include "popups/PopupsProtocols.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/views/WeakRef.h"

#include <QLabel>

#include <QColor>
#include <QImage>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>

class BookProtocol;

namespace shell {
class AppConfiguration;
}

namespace reader {
class ReaderCoordinatorProtocol;
}

namespace navigation {

// The citation of the page being read in four styles, chosen with tabs (MLA,
// APA, HARVARD, VANCOUVER), with a description of the style, a reminder to
// check it, and Copy and Cancel. The chosen tab is kept between showings.
class CitationViewController : public platform::ViewController, public popups::PopupsViewController {
    Q_OBJECT
public:
    static constexpr int tabCount = 4;

    explicit CitationViewController(QObject* parent = nullptr);
    ~CitationViewController() override;

    std::shared_ptr<BookProtocol> book;
    toolkit::WeakRef<reader::ReaderCoordinatorProtocol> readerDelegate;
    std::optional<KRBookLocation> location;

    void configure(std::shared_ptr<shell::AppConfiguration> appConfig);
    // Asks the book for the four citations of the location and shows the
    // chosen tab's.
    void updateCitations();
    // 1 MLA, 2 APA, 3 Harvard, 4 Vancouver.
    void selectTab(int number);
    int selectedTab() const { return selected_; }
    QString citation(int number) const { return citations_.at(std::size_t(number - 1)); }

    void setDelegate(popups::PopupsProtocol* presenter) override { presenter_ = presenter; }

    toolkit::BasicButton* tabButton(int number) const { return tabs_.at(std::size_t(number - 1)); }
    toolkit::BasicButton* copyButton() const { return copyButton_; }
    toolkit::BasicButton* cancelButton() const { return cancelButton_; }
    QLabel* citationText() const { return citationText_; }
    QLabel* citationFormatText() const { return formatText_; }
    QLabel* checkForAccuracyText() const { return accuracyText_; }
    QWidget* tabContainerBox() const { return tabBox_; }
    QString appTitleAndVersion() const { return appTitleAndVersion_; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void showSelected();
    void copy();

    std::shared_ptr<shell::AppConfiguration> appConfig_;
    std::array<QPointer<toolkit::BasicButton>, tabCount> tabs_;
    std::array<QString, tabCount> citations_;
    std::array<QString, tabCount> formats_;
    QPointer<QWidget> tabBox_;
    QPointer<QLabel> citationText_;
    QPointer<QLabel> formatText_;
    QPointer<QLabel> accuracyText_;
    QPointer<toolkit::BasicButton> copyButton_;
    QPointer<toolkit::BasicButton> cancelButton_;
    popups::PopupsProtocol* presenter_ = nullptr;
    QColor selectedButtonColor_ { 0x00, 0x00, 0xFF };
    QString appTitleAndVersion_;
    int selected_ = 1;
};

// The web address of the page being read, to select or copy; "Can't get
// book URL!" when there is none.
class CopyURLViewController : public platform::ViewController, public popups::PopupsViewController {
    Q_OBJECT
public:
    explicit CopyURLViewController(QObject* parent = nullptr);
    ~CopyURLViewController() override;

    std::shared_ptr<BookProtocol> book;
    toolkit::WeakRef<reader::ReaderCoordinatorProtocol> coordinatorDelegate;
    std::shared_ptr<shell::AppConfiguration> appConfig;
    std::optional<KRBookLocation> location;

    void updateURL();
    void setDelegate(popups::PopupsProtocol* presenter) override { presenter_ = presenter; }

    QLabel* urlTextArea() const { return urlText_; }
    toolkit::BasicButton* copyButton() const { return copyButton_; }
    toolkit::BasicButton* cancelButton() const { return cancelButton_; }

protected:
    void loadView() override;

private:
    QPointer<QLabel> urlText_;
    QPointer<toolkit::BasicButton> copyButton_;
    QPointer<toolkit::BasicButton> cancelButton_;
    popups::PopupsProtocol* presenter_ = nullptr;
};

} // namespace navigation
