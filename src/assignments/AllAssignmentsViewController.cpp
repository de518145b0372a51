/*
 * Joins the user's assignments with the library's books and shows them as headings, rows and
 * spacers in one scrolling column. setAppConfig() has to come before setup(), which subscribes to
 * both streams; a new value goes through applyAssignments(), which stores the lists, to
 * reloadAssignments(), which rebuilds the column from them. The archive checkbox goes straight to
 * the rebuild. Widgets from the previous column are collected as spares and handed out again, so
 * the add methods work only on what the rebuild has prepared.
 */
#include "assignments/AllAssignmentsViewController.h"

#include "platform/Localization.h"
#include "platform/Storyboard.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/views/ColorView.h"

#include <QLabel>
#include <QScrollBar>

#include <algorithm>
#include <map>
#include <set>

namespace assignments {

using platform::Accessibility;
using platform::localized;
using toolkit::colorFromHexString;
using toolkit::systemFont;

namespace {
QColor hex(const char* text)
{
    return colorFromHexString(QString::fromLatin1(text));
}

// Empty when the book or its metadata is missing. Such a book gets no heading even if an
// assignment has an empty identifier too, because addAssignmentItems() stops without metadata.
QString identifierOf(const library::BookViewModel& book)
{
    const auto metadata = book.book ? book.book->metadata() : std::nullopt;
    return metadata ? metadata->getBookIdentifier() : QString();
}
} // namespace

// These colours serve until setAppConfig() supplies those of the theme.
AllAssignmentsViewController::AllAssignmentsViewController()
    : color6A_(hex("#007fad"))
    , color8A_(hex("#005a75"))
{
    setIdentifier(QStringLiteral("AllAssignmentsViewController"));
}

AllAssignmentsViewController::~AllAssignmentsViewController() = default;

void AllAssignmentsViewController::loadView()
{
    auto* root = new toolkit::ColorView;
    root->setObjectName(identifier());
    // The colour is painted by the view's layer.
    root->setWantsLayer(true);
    root->setBackgroundColor(hex("#F6F6F6"));
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(20, 16, 20, 0);
    auto* header = new QHBoxLayout;
    titleButton = new toolkit::ButtonWithImageSpace(root);
    titleButton->setObjectName(QStringLiteral("titleButton"));
    titleButton->setMinimumSize(320, 44);
    header->addWidget(titleButton);
    header->addStretch(1);
    showArchivedCheckbox = new QCheckBox(root);
    showArchivedCheckbox->setObjectName(QStringLiteral("showArchivedCheckbox"));
    header->addWidget(showArchivedCheckbox);
    layout->addLayout(header);
    mainScrollView = new QScrollArea(root);
    mainScrollView->setObjectName(QStringLiteral("mainScrollView"));
    mainScrollView->setFrameShape(QFrame::NoFrame);
    mainScrollView->setWidgetResizable(true);
    itemsView = new QWidget;
    itemsView->setObjectName(QStringLiteral("itemsView"));
    itemsStackView = new QVBoxLayout(itemsView);
    itemsStackView->setContentsMargins(26, 0, 26, 0);
    itemsStackView->setSpacing(8);
    // The stretch stays the last item for good: it pushes a short list to the top, and the add
    // methods insert just before it.
    itemsStackView->addStretch(1);
    mainScrollView->setWidget(itemsView);
    layout->addWidget(mainScrollView, 1);
    setView(root);
}

void AllAssignmentsViewController::viewDidLoad()
{
    Accessibility::setLabel(mainScrollView, localized(QStringLiteral("All Assignments")));
    itemsView->show();
    showArchivedCheckbox->setText(localized(QStringLiteral("Show archived assignments")));
    showArchivedCheckbox->setFont(systemFont(15));
    // The handler below listens to clicked, which Qt sends for user clicks but not for
    // setChecked(), so this start value triggers no rebuild.
    showArchivedCheckbox->setChecked(true);
    titleButton->setImage(
        toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("chevron_left_large")), color6A_));
    titleButton->trailing = false;
    titleButton->centered = false;
    titleButton->offset = 8;
    const QPointer<AllAssignmentsViewController> self(this);
    connect(titleButton, &QPushButton::clicked, this, [self] {
        if (!self)
            return;
        if (auto coordinator = self->delegate.lock())
            coordinator->showLibraryTab();
    });
    connect(showArchivedCheckbox, &QCheckBox::clicked, this, [self] {
        if (!self)
            return;
        // Opens the first book's rows again, as after setup().
        self->firstOne = true;
        self->reloadAssignments();
    });
}

// Works before or after the view has loaded: the button is tinted here only if it exists, and
// viewDidLoad() uses the stored colour otherwise. The title's text colour follows at the next
// rebuild.
void AllAssignmentsViewController::setAppConfig(std::shared_ptr<shell::AppConfiguration> config)
{
    appConfig_ = std::move(config);
    if (!appConfig_)
        return;
    color6A_ = appConfig_->themeColorA(6);
    color8A_ = appConfig_->themeColorA(8);
    if (titleButton)
        titleButton->setImage(toolkit::tintedImage(
            platform::AssetCatalog::image(QStringLiteral("chevron_left_large")), color6A_));
}

void AllAssignmentsViewController::setup(const std::shared_ptr<AssignmentListViewModel>& assignmentList,
    const std::shared_ptr<library::LibraryViewModel_V2>& library,
    std::weak_ptr<library::LibraryCoordinatorProtocol> coordinator)
{
    // Loads the view now, because the first value may reach the widgets.
    view();
    delegate = std::move(coordinator);
    firstOne = true;
    // Replacing the bag ends the subscription of an earlier setup(), also when the next test
    // returns and no new one is made.
    disposeBag_ = rx::DisposeBag();
    if (!appConfig_ || !appConfig_->assignmentsEnabled || !assignmentList || !library)
        return;
    const QPointer<AllAssignmentsViewController> self(this);
    // Nothing arrives until both streams have delivered a value. A failing book stream counts as
    // an empty library, which clears the column instead of ending the subscription with an error.
    rx::combineLatest(assignmentList->_assignments.asObservable(),
        library->_books.asObservable().catchErrorJustReturn(library::BookViewModelList {}),
        [](const AssignmentList& a, const std::optional<library::BookViewModelList>& b) {
            return std::make_pair(a, b);
        })
        .observeOn(rx::MainScheduler::instance())
        .subscribe([self](const std::pair<AssignmentList, std::optional<library::BookViewModelList>>& value) {
            if (self)
                self->applyAssignments(value.first, value.second);
        })
        .disposed(disposeBag_);
    assignmentList->setActive(true);
}

// No book list at all leaves the column as it is, while an empty list clears it. The books are
// filtered in the order they come, so the library's order decides the order of the headings.
void AllAssignmentsViewController::applyAssignments(
    const AssignmentList& list, const std::optional<library::BookViewModelList>& books)
{
    if (!books)
        return;
    assignments = list;
    std::set<QString> identifiers;
    for (const auto& assignment : list)
        if (assignment)
            identifiers.insert(assignment->bookIdentifier());
    bookListWithAssignments.clear();
    for (const auto& book : *books)
        if (book && identifiers.count(identifierOf(*book)))
            bookListWithAssignments.push_back(book);
    reloadAssignments();
}

void AllAssignmentsViewController::reloadAssignments()
{
    view();
    // The rows, headings and spacers shown are set up again rather than
    // deleted and made anew: deleting hundreds of widgets costs far more
    // than laying them out.
    spareRows_.clear();
    spareHeadings_.clear();
    spareSpacers_.clear();
    // Rows are found through their controllers, because configure() is needed to set them up
    // again. Rows hidden by an earlier rebuild are still children and are found here as well.
    for (auto* child : childControllers())
        if (auto* row = qobject_cast<InfoPanelAssignmentItem*>(child))
            spareRows_.emplace_back(row);
    // Deletes only the layout items; the widgets remain children of itemsView. Stopping at one
    // item spares the closing stretch.
    while (itemsStackView->count() > 1)
        delete itemsStackView->takeAt(0);
    // Only direct children are searched; a deeper search would also take labels inside the rows
    // for headings.
    for (QWidget* widget : itemsView->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (auto* label = qobject_cast<QLabel*>(widget))
            spareHeadings_.emplace_back(label);
        else if (widget->objectName() == QLatin1String("spacer"))
            spareSpacers_.emplace_back(widget);
    }
    // reuse() takes from the back, so reversing hands the spares out in the order they were found:
    // a, b, c becomes c, b, a, and a is taken first.
    std::reverse(spareRows_.begin(), spareRows_.end());
    std::reverse(spareHeadings_.begin(), spareHeadings_.end());
    std::reverse(spareSpacers_.begin(), spareSpacers_.end());
    int total = 0;
    for (const auto& book : bookListWithAssignments) {
        // Only the first book can start with open rows. The flag then stays false, so a rebuild
        // caused by new data shows the rows closed; with no books it stays true for the first list
        // that has some.
        total += addAssignmentItems(book, firstOne);
        firstOne = false;
    }
    // What is left over waits, hidden, for a longer list: deleting it now
    // would cost more than keeping it.
    for (const auto& row : spareRows_)
        if (row && row->isViewLoaded())
            row->view()->hide();
    for (const auto& heading : spareHeadings_)
        if (heading)
            heading->hide();
    for (const auto& spacer : spareSpacers_)
        if (spacer)
            spacer->hide();
    // The lists are needed only during a rebuild. The hidden widgets keep their parents, and the
    // next rebuild finds them again through those.
    spareRows_.clear();
    spareHeadings_.clear();
    spareSpacers_.clear();
    // The total counts the rows listed, archived ones included while the box is ticked, so it can
    // exceed the sum of the numbers in the headings.
    const QString title = platform::localizedFormat(
        QStringLiteral("%@ (%d)"), localized(QStringLiteral("Assignments")), QString::number(total));
    toolkit::TextAttributes text;
    text.font = systemFont(24);
    text.foregroundColor = color8A_;
    titleButton->textAttributes = text;
    titleButton->setAttributedTitle(toolkit::AttributedString { title, text });
    titleButton->setText(title);
    titleButton->setToolTip(title);
}

// Adds one book's heading, rows and closing spacer and returns the number of rows. A book without
// metadata adds nothing and counts as 0.
int AllAssignmentsViewController::addAssignmentItems(
    const std::shared_ptr<library::BookViewModel>& book, bool isFirst)
{
    const auto metadata = book && book->book ? book->book->metadata() : std::nullopt;
    if (!metadata)
        return 0;
    const QString identifier = metadata->getBookIdentifier();
    AssignmentList ofBook;
    int unarchived = 0;
    for (const auto& assignment : assignments)
        if (assignment && assignment->bookIdentifier() == identifier) {
            ofBook.push_back(assignment);
            unarchived += assignment->isArchived() ? 0 : 1;
        }
    const bool showArchived = showArchivedCheckbox->isChecked();
    // A book whose assignments are all archived loses its heading too while archived ones are off.
    if (unarchived == 0 && !showArchived)
        return 0;
    // The number leaves out archived assignments: with three, one of them archived, the heading
    // ends in "(2)", though three rows follow when the box is ticked.
    addHeading(metadata->getTitle() + QStringLiteral(" (") + QString::number(unarchived) + QLatin1Char(')'));
    int added = 0;
    for (const auto& assignment : ofBook) {
        if (assignment->isArchived() && !showArchived)
            continue;
        addAssignmentItem(assignment, isFirst);
        ++added;
    }
    addSpacer();
    return added;
}

// Skips spares whose object has been destroyed meanwhile. Null means that none is left and the
// caller has to make a new one.
template <typename T> T* AllAssignmentsViewController::reuse(std::vector<QPointer<T>>& spares)
{
    while (!spares.empty()) {
        QPointer<T> spare = spares.back();
        spares.pop_back();
        if (spare)
            return spare.data();
    }
    return nullptr;
}

void AllAssignmentsViewController::addSpacer()
{
    auto* spacer = reuse(spareSpacers_);
    if (!spacer) {
        spacer = new QWidget(itemsView);
        spacer->setObjectName(QStringLiteral("spacer"));
        spacer->setFixedSize(100, 24);
    }
    // Index count() - 1 is the place just before the stretch: with two items and the stretch,
    // count() is 3 and the spacer goes in at 2.
    itemsStackView->insertWidget(itemsStackView->count() - 1, spacer);
    // A reused spacer may have been hidden by an earlier rebuild.
    spacer->show();
}

void AllAssignmentsViewController::addAssignmentItem(
    const std::shared_ptr<AssignmentViewModel>& assignment, bool isExpanded)
{
    auto* item = reuse(spareRows_);
    const bool made = item == nullptr;
    if (made) {
        item = platform::Storyboard::named(QStringLiteral("Library"))
                   .instantiateController<InfoPanelAssignmentItem>(QStringLiteral("InfoPanelAssignmentItem"));
        if (!item)
            item = new InfoPanelAssignmentItem;
        // The widgets must exist before configure() fills them. A reused row has been through this
        // already and keeps its configuration.
        item->view();
        if (appConfig_)
            item->setAppConfig(appConfig_);
    }
    const QPointer<AllAssignmentsViewController> self(this);
    // The row stores the callback itself, so it holds only weak pointers to the row and this
    // screen.
    const QPointer<InfoPanelAssignmentItem> weakItem(item);
    item->configure(assignment, delegate, isExpanded, [self, weakItem] {
        if (self && weakItem)
            self->scrollToShow(weakItem->view());
    });
    // A reused row is already a child controller; only a new one is added.
    if (made)
        addChild(item);
    item->view()->setMinimumWidth(100);
    itemsStackView->insertWidget(itemsStackView->count() - 1, item->view());
    item->view()->show();
}

void AllAssignmentsViewController::addHeading(const QString& text)
{
    // Font and colour are the same for every heading, so a reused one needs only its text.
    auto* heading = reuse(spareHeadings_);
    if (heading) {
        heading->setText(text);
    } else {
        heading = new QLabel(text, itemsView);
        heading->setObjectName(QStringLiteral("heading"));
        heading->setFont(systemFont(20));
        QPalette palette = heading->palette();
        palette.setColor(QPalette::WindowText, hex("#000000"));
        heading->setPalette(palette);
    }
    itemsStackView->insertWidget(itemsStackView->count() - 1, heading);
    heading->show();
}

// The zero margins scroll just far enough to bring the row into view.
void AllAssignmentsViewController::scrollToShow(QWidget* item)
{
    if (mainScrollView && item)
        mainScrollView->ensureWidgetVisible(item, 0, 0);
}

// The layout gives the order but knows only widgets, so the controllers are looked up by their
// view. Spare rows are left out: they are still child controllers, but not in the layout.
std::vector<InfoPanelAssignmentItem*> AllAssignmentsViewController::items() const
{
    std::map<QWidget*, InfoPanelAssignmentItem*> byView;
    for (auto* child : childControllers())
        if (auto* row = qobject_cast<InfoPanelAssignmentItem*>(child); row && row->isViewLoaded())
            byView.emplace(row->view(), row);
    std::vector<InfoPanelAssignmentItem*> out;
    for (int i = 0; i < itemsStackView->count(); ++i)
        if (const auto found = byView.find(itemsStackView->itemAt(i)->widget()); found != byView.end())
            out.push_back(found->second);
    return out;
}

// The stretch has no widget, and the cast of null yields null, so it is passed over like the rows
// and spacers.
QStringList AllAssignmentsViewController::headings() const
{
    QStringList out;
    for (int i = 0; i < itemsStackView->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(itemsStackView->itemAt(i)->widget()))
            out << label->text();
    return out;
}

} // namespace assignments
