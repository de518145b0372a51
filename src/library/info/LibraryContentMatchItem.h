#pragma once

#include "library/model/BookContentSearchResultsViewModel.h"
#include "library/model/BookViewModel.h"
#include "library/model/LibraryCoordinatorProtocol.h"

#include "rx/Rx.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/DrawnButtons.h"
#include "toolkit/views/BasicView.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <list>
#include <memory>

#include <QLabel>

namespace library {

// Finished covers of the content rows, by book identifier and version, the
// least recently used dropped past the bound. A book without identifier is
// never kept.
class ContentMatchCoverCache {
public:
    static constexpr int bound = 256;
    static ContentMatchCoverCache& shared();

    std::optional<QImage> image(const QString& identifier, const QString& version);
    void insert(const QString& identifier, const QString& version, const QImage& image);
    int size() const { return static_cast<int>(order_.size()); }
    void clear();

private:
    std::list<QString> order_;
    QHash<QString, std::pair<QImage, std::list<QString>::iterator>> images_;
};

// One downloaded book of the library search's content results: cover,
// title, author, the number of hits and a chevron. A click on the row (after
// 0.5 s; a double click at once), the title, the count or the chevron opens
// the information panel on the book's hits; the cover opens the book at its
// first hit. The body is highlighted under the pointer while no panel shows.
class LibraryContentMatchItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 103;
    static constexpr double singleClickDelay = 0.5;

    explicit LibraryContentMatchItem(QWidget* parent = nullptr);

    void prepareForReuse();
    void configure(const std::shared_ptr<BookViewModel>& book, const QString& query,
        const std::shared_ptr<BookContentSearchResultsViewModel>& results,
        const std::weak_ptr<LibraryCoordinatorProtocol>& delegate,
        std::shared_ptr<shell::AppConfiguration> appConfig);
    void showAllResults();
    void openFirstHit();

    const std::shared_ptr<BookViewModel>& viewModel() const { return viewModel_; }
    const std::shared_ptr<BookContentSearchResultsViewModel>& results() const { return results_; }
    const QString& query() const { return query_; }
    QPushButton* coverButton() const { return coverButton_; }
    toolkit::ButtonWithImageSpace* titleButton() const { return titleButton_; }
    QLabel* authorLabel() const { return authorLabel_; }
    toolkit::BasicView* innerView() const { return innerView_; }
    toolkit::ButtonWithImageSpace* resultCountButton() const { return resultCountButton_; }
    QPushButton* showResultsButton() const { return showResultsButton_; }
    bool isHighlighted() const { return highlighted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadCoverImage();
    void bindButtons();
    void setHighlighted(bool on);
    void applyToolTips(bool panelShown);

    std::shared_ptr<BookViewModel> viewModel_;
    std::weak_ptr<LibraryCoordinatorProtocol> delegate_;
    std::shared_ptr<shell::AppConfiguration> appConfig_;
    QString query_;
    std::shared_ptr<BookContentSearchResultsViewModel> results_;
    rx::DisposeBag disposeBag_;
    int clickGeneration_ = 0;
    bool doubleClicked_ = false;
    bool highlighted_ = false;
    QString coverToolTip_, titleToolTip_, authorToolTip_, innerToolTip_, countToolTip_, showResultsToolTip_;

    QPointer<QPushButton> coverButton_;
    QPointer<toolkit::ButtonWithImageSpace> titleButton_;
    QPointer<QLabel> authorLabel_;
    QPointer<toolkit::BasicView> innerView_;
    QPointer<toolkit::ButtonWithImageSpace> resultCountButton_;
    QPointer<QWidget> topLine_;
    QPointer<QPushButton> showResultsButton_;
};

} // namespace library
