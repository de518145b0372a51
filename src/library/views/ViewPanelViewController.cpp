/*
 * Builds a side panel with a book header and three stacked pages: details, assignments and search
 * results. Buttons pass their actions to the coordinator or to optional callbacks, acting on the
 * book held at the moment of the click. Callers set the book first and then show its details,
 * since the assignments tab is worked out from the stored book. The methods that fill or switch
 * pages begin with view(), because the widgets are made only in loadView.
 */
#include "library/views/ViewPanelViewController.h"

#include "platform/Localization.h"
#include "platform/MainClock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace library {

using platform::localized;

void ViewPanelViewController::loadView()
{
    auto* view = new QWidget;
    view->setObjectName("infoPanel");
    // The fixed width is what makes a long title wrap instead of widening the panel.
    view->setFixedWidth(320);
    auto* layout = new QVBoxLayout(view);
    close_ = new QPushButton(localized("Close"), view);
    close_->setObjectName("closePanel");
    title_ = new QLabel(view);
    title_->setObjectName("panelTitle");
    title_->setWordWrap(true);
    author_ = new QLabel(view);
    open_ = new QPushButton(view);
    open_->setObjectName("openOrDownload");
    auto* segments = new QHBoxLayout;
    details_ = new QPushButton(localized("Details"), view);
    assignmentsTab_ = new QPushButton(localized("Assignments"), view);
    for (auto* button : { details_, assignmentsTab_ }) {
        button->setCheckable(true);
        segments->addWidget(button);
    }
    scroll_ = new QScrollArea(view);
    scroll_->setWidgetResizable(true);
    // Created without a parent; setWidget below hands it to the scroll area, as addWidget hands
    // the pages to the stack.
    pages_ = new QStackedWidget;
    auto* detailsPage = new QWidget;
    auto* detailsLayout = new QVBoxLayout(detailsPage);
    updateCheck_ = new QPushButton(localized("Check for Book Updates"), detailsPage);
    copyURL_ = new QPushButton(localized("Copy"), detailsPage);
    detailsLayout->addWidget(updateCheck_);
    detailsLayout->addWidget(copyURL_);
    detailsLayout->addStretch();
    assignmentsPage_ = new QWidget;
    // Installs itself as the page's layout; buildAssignments fetches it again through layout().
    new QVBoxLayout(assignmentsPage_);
    auto* resultsPage = new QWidget;
    auto* resultsLayout = new QVBoxLayout(resultsPage);
    resultsLabel_ = new QLabel(resultsPage);
    resultsLabel_->setObjectName("resultsLabel");
    results_ = new QListWidget(resultsPage);
    resultsLayout->addWidget(resultsLabel_);
    resultsLayout->addWidget(results_, 1);
    // The order sets the page numbers used in setCurrentIndex: 0 details, 1 assignments, 2
    // results.
    pages_->addWidget(detailsPage);
    pages_->addWidget(assignmentsPage_);
    pages_->addWidget(resultsPage);
    scroll_->setWidget(pages_);
    layout->addWidget(close_, 0, Qt::AlignRight);
    layout->addWidget(title_);
    layout->addWidget(author_);
    layout->addWidget(open_);
    layout->addLayout(segments);
    layout->addWidget(scroll_, 1);
    setView(view);

    // Passing this as context ends the connection with the controller. The delegate is locked at
    // each click, so a coordinator that has gone makes the click do nothing.
    connect(close_, &QPushButton::clicked, this, [this] {
        if (auto coordinator = delegate.lock())
            coordinator->closeInfoPanel();
    });
    connect(open_, &QPushButton::clicked, this, [this] {
        if (auto coordinator = delegate.lock(); coordinator && book_)
            coordinator->downloadOrOpenBook(book_, false);
    });
    connect(updateCheck_, &QPushButton::clicked, this, [this] {
        if (checkForBookUpdate && book_)
            checkForBookUpdate(book_);
    });
    connect(copyURL_, &QPushButton::clicked, this, [this] {
        if (auto coordinator = delegate.lock(); coordinator && book_)
            coordinator->copyURL(book_);
    });
    // A checkable button toggles itself when clicked; selectSegment then sets both states, so
    // clicking the chosen segment again leaves it checked.
    connect(details_, &QPushButton::clicked, this, [this] { selectSegment(0); });
    connect(assignmentsTab_, &QPushButton::clicked, this, [this] { selectSegment(1); });
}

// Refreshes the header and copy button only. A null book clears title and author, hides the copy
// button and leaves the "Download Book" label.
void ViewPanelViewController::setBook(const std::shared_ptr<BookViewModel>& book)
{
    view();
    book_ = book;
    title_->setText(book ? book->title() : QString());
    const auto metadata = book && book->book ? book->book->metadata() : std::nullopt;
    author_->setText(metadata ? metadata->getAuthor() : QString());
    open_->setText(book && book->isOnDevice() ? localized("Open Book") : localized("Download Book"));
    copyURL_->setVisible(book && book->book && !book->book->isSideLoaded());
}

QStringList ViewPanelViewController::segmentLabels() const
{
    // isHidden reports the tab's own setting, whereas isVisible would also be false while the
    // whole panel is off screen.
    QStringList labels { details_->text() };
    if (!assignmentsTab_->isHidden())
        labels << assignmentsTab_->text();
    return labels;
}

void ViewPanelViewController::selectSegment(int index)
{
    showingSegment = index;
    showSelectedSegment();
}

void ViewPanelViewController::showBookDetails()
{
    view();
    panelType = PanelType::bookDetails;
    const bool hasAssignments
        = book_ && assignmentsForBook && !assignmentsForBook(book_->identifier()).empty();
    assignmentsTab_->setVisible(hasAssignments);
    // Starts from the details each time, whichever segment was showing before.
    showingSegment = 0;
    showSelectedSegment();
}

void ViewPanelViewController::showSelectedSegment()
{
    view();
    // A request for segment 1 falls back to page 0 when the tab is hidden, though showingSegment
    // keeps the 1.
    const bool assignments = showingSegment == 1 && !assignmentsTab_->isHidden();
    details_->setChecked(!assignments);
    assignmentsTab_->setChecked(assignments);
    // Rows are rebuilt on each selection, so they show the current archive states.
    if (assignments)
        buildAssignments();
    pages_->setCurrentIndex(assignments ? 1 : 0);
}

void ViewPanelViewController::buildAssignments()
{
    auto* layout = assignmentsPage_->layout();
    // takeAt releases the layout item but not its widget, so both are deleted.
    while (auto* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These pointers named buttons just deleted, so they must go before the early return too.
    archiveButtons_.clear();
    if (!book_ || !assignmentsForBook)
        return;
    for (const AssignmentRow& row : assignmentsForBook(book_->identifier())) {
        auto* line = new QWidget(assignmentsPage_);
        auto* lineLayout = new QHBoxLayout(line);
        auto* title = new QLabel(row.title, line);
        auto* archive = new QPushButton(row.archived ? localized("Unarchive") : localized("Archive"), line);
        auto* open = new QPushButton(localized("Start Assignment"), line);
        lineLayout->addWidget(title, 1);
        lineLayout->addWidget(open);
        lineLayout->addWidget(archive);
        layout->addWidget(line);
        archiveButtons_.push_back(archive);
        // Copied for the click handlers, which run after the loop's row is gone. An archived row
        // sends false, which unarchives it.
        const QString uuid = row.uuid;
        const bool archived = row.archived;
        connect(archive, &QPushButton::clicked, this, [this, uuid, archived] {
            if (auto coordinator = delegate.lock())
                coordinator->setAssignmentArchived(!archived, uuid);
        });
        connect(open, &QPushButton::clicked, this, [this, uuid] {
            if (auto coordinator = delegate.lock())
                coordinator->openAssignmentWithIdentifier(uuid);
        });
    }
}

std::vector<QPushButton*> ViewPanelViewController::archiveButtons() const
{
    // The list is a copy, but its buttons last only until the next buildAssignments.
    return archiveButtons_;
}

void ViewPanelViewController::showContentResults(
    const QString& query, const std::shared_ptr<BookContentSearchResultsViewModel>& results)
{
    view();
    panelType = PanelType::contentResults;
    results_->clear();
    // Null results count as no hits, giving a count of 0 and an empty list.
    const auto hits = results ? results->hits() : std::vector<std::shared_ptr<ContentSearchHitViewModel>> {};
    // The count goes in before the query, so a "%d" typed by the user stays as typed. Three hits
    // for "cell" give 3 matches for "cell" in the untranslated text.
    resultsLabel_->setText(
        localized("%d matches for \"%@\"").replace("%d", QString::number(hits.size())).replace("%@", query));
    for (const auto& hit : hits)
        results_->addItem(hit->token.passage());
    pages_->setCurrentIndex(2);
}

void ViewPanelViewController::showNoContentResults(const QString& query)
{
    view();
    panelType = PanelType::contentResults;
    results_->clear();
    resultsLabel_->setText(localized("Nothing Here!") + QLatin1Char(' ')
        + localized("No matches for \"%@\"").replace("%@", query));
    pages_->setCurrentIndex(2);
}

void ViewPanelViewController::showEmptyContentSearch()
{
    view();
    panelType = PanelType::contentResults;
    results_->clear();
    resultsLabel_->clear();
    pages_->setCurrentIndex(2);
}

// Clears the results but, unlike showEmptyContentSearch, leaves the current page and panelType
// alone.
void ViewPanelViewController::resetSearchViews()
{
    view();
    results_->clear();
    resultsLabel_->clear();
}

void ViewPanelViewController::scrollToTop(int offset)
{
    view();
    // The scroll bar limits the value to its range; 0 is the top.
    scroll_->verticalScrollBar()->setValue(offset);
}

void ViewPanelViewController::setInitialFocus()
{
    view();
    close_->setFocus();
}

void ViewPanelViewController::reloadAssignmentsIfShowing()
{
    if (showingSegment != 1)
        return;
    // The controller may be destroyed or the segment changed during the one-second wait, so both
    // are checked again before rebuilding. The rows are read then, not when the call is made.
    const QPointer<ViewPanelViewController> self(this);
    platform::mainAfter(1.0, [self] {
        if (self && self->showingSegment == 1)
            self->buildAssignments();
    });
}

} // namespace library
