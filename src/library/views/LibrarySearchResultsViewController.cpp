#include "library/views/LibrarySearchResultsViewController.h"

#include "library/views/BookCardViewItem.h"

#include "platform/Localization.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/ColorView.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>

namespace library {

using platform::localized;
using platform::localizedFormat;
using toolkit::colorFromHexString;

LibrarySearchResultsViewController::LibrarySearchResultsViewController()
{
    setIdentifier(QStringLiteral("LibrarySearchResultsViewController"));
    titleSource_->titleHeight = [](const QString& title) {
        return BookCardViewItem::titleHeight(title, BookCardViewItem::titleWidth, 0);
    };
}

void LibrarySearchResultsViewController::loadView()
{
    auto* root = new toolkit::ColorView;
    root->setObjectName("librarySearchResults");
    root->setBackgroundColor(colorFromHexString(QStringLiteral("#F6F6F6")));
    root->setWantsLayer(true);
    resultsLabel_ = new QLabel(root);
    resultsLabel_->setObjectName("resultsLabel");
    resultsLabel_->setFont(toolkit::systemFont(24));
    booksSegment_ = new toolkit::BasicButton(root);
    booksSegment_->setObjectName("booksSegment");
    booksSegment_->setText(localized(QStringLiteral("Books")));
    booksSegment_->setCheckable(true);
    contentSegment_ = new toolkit::BasicButton(root);
    contentSegment_->setObjectName("contentSegment");
    contentSegment_->setText(localized(QStringLiteral("Content")));
    contentSegment_->setCheckable(true);
    cancel_ = new toolkit::BasicButton(root);
    cancel_->setObjectName("cancelSearchResults");
    cancel_->setText(localized(QStringLiteral("Cancel")));
    titles_ = new CardCollectionView(titleSource_, false, root);
    titles_->setObjectName("titleResults");
    content_ = new QListWidget(root);
    content_->setObjectName("contentResults");
    noResults_ = new QLabel(root);
    noResults_->setObjectName("noResults");
    noResults_->setAlignment(Qt::AlignCenter);
    noResults_->hide();
    connect(booksSegment_, &QPushButton::clicked, this, [this] { showBookResults(); });
    connect(contentSegment_, &QPushButton::clicked, this, [this] { showContentResults(); });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (onCancel)
            onCancel();
    });
    connect(content_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const int row = content_->row(item);
        auto coordinator = libraryCoordinatorDelegate.lock();
        if (!coordinator || row < 0 || row >= static_cast<int>(contentMatches_.size()))
            return;
        const auto& match = contentMatches_.at(static_cast<std::size_t>(row));
        coordinator->showInfoPanel(match->bookViewModel, QString(), match, query_, content_);
    });
    root->installEventFilter(this);
    setView(root);
}

bool LibrarySearchResultsViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize)
        layOut();
    return platform::ViewController::eventFilter(watched, event);
}

void LibrarySearchResultsViewController::layOut()
{
    const int w = view()->width();
    const int h = view()->height();
    resultsLabel_->setGeometry(20, 10, std::max(100, w - 140), 40);
    cancel_->setGeometry(w - 110, 14, 90, 30);
    booksSegment_->setGeometry(20, 56, 100, 28);
    contentSegment_->setGeometry(122, 56, 100, 28);
    const QRect area(0, 94, w, std::max(0, h - 94));
    titles_->setGeometry(area);
    content_->setGeometry(area.adjusted(20, 0, -20, 0));
    noResults_->setGeometry(area);
}

void LibrarySearchResultsViewController::show(const QString& query,
    const ContentSearchResultList& contentMatches, const BookViewModelList& titleMatches)
{
    view();
    query_ = query;
    contentMatches_ = contentMatches;
    resultsLabel_->setText(localizedFormat(QStringLiteral("Results for \"%@\""), query));
    titleSource_->appConfig = appConfig;
    titleSource_->setup(titleMatches, libraryCoordinatorDelegate, assignments);
    titleSource_->query = query;
    titleSource_->contentMatches = contentMatches;
    titles_->reloadData();
    content_->clear();
    for (const auto& match : contentMatches) {
        const int hits = match && match->results ? static_cast<int>(match->hits().size()) : 0;
        const QString title = match && match->bookViewModel ? match->bookViewModel->title() : QString();
        new QListWidgetItem(hits == 1
                ? localizedFormat(QStringLiteral("%@: 1 match"), title)
                : localizedFormat(QStringLiteral("%@: %d matches"), title, QString::number(hits)),
            content_);
    }
    if (contentMatches.empty() && titleMatches.empty()) {
        showNoResults();
        return;
    }
    if (!contentMatches.empty())
        showContentResults();
    else
        showBookResults();
}

void LibrarySearchResultsViewController::showBookResults()
{
    segment_ = 0;
    booksSegment_->setChecked(true);
    contentSegment_->setChecked(false);
    noResults_->hide();
    content_->hide();
    titles_->show();
}

void LibrarySearchResultsViewController::showContentResults()
{
    segment_ = 1;
    booksSegment_->setChecked(false);
    contentSegment_->setChecked(true);
    noResults_->hide();
    titles_->hide();
    content_->show();
}

void LibrarySearchResultsViewController::showNoResults()
{
    titles_->hide();
    content_->hide();
    noResults_->setText(localizedFormat(QStringLiteral("No results for \"%@\""), query_));
    noResults_->show();
}

// --- AssignmentsDrillDownViewController ----------------------------------------

AssignmentsDrillDownViewController::AssignmentsDrillDownViewController()
{
    setIdentifier(QStringLiteral("AssignmentsDrillDownViewController"));
}

void AssignmentsDrillDownViewController::loadView()
{
    auto* root = new toolkit::ColorView;
    root->setObjectName("assignmentsDrillDown");
    back_ = new toolkit::BasicButton(root);
    back_->setObjectName("assignmentsBack");
    back_->setText(localized(QStringLiteral("Assignments")));
    back_->setFont(toolkit::systemFont(24));
    back_->setFlat(true);
    grid_ = new CardCollectionView(source_, false, root);
    grid_->setObjectName("assignmentsGrid");
    connect(back_, &QPushButton::clicked, this, [this] {
        if (onBack)
            onBack();
    });
    root->installEventFilter(this);
    setView(root);
}

bool AssignmentsDrillDownViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (isViewLoaded() && watched == view() && event->type() == QEvent::Resize) {
        back_->setGeometry(10, 10, 300, 40);
        grid_->setGeometry(0, 60, view()->width(), std::max(0, view()->height() - 60));
    }
    return platform::ViewController::eventFilter(watched, event);
}

void AssignmentsDrillDownViewController::update(
    const AssignmentList& assignments, const std::optional<BookViewModelList>& books)
{
    view();
    source_->appConfig = appConfig;
    source_->libraryCoordinatorDelegate = libraryCoordinatorDelegate;
    source_->assignments = assignments;
    source_->update(assignments, books);
    grid_->reloadData();
}

} // namespace library
