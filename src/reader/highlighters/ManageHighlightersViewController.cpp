/*
 * Builds the list in which users manage their own highlighters: one row per highlighter, with Add
 * New Highlighter and Cancel below. The list subscribes to the view model, filters what arrives
 * into highlighters_, and rebuilds the rows from it. Clicks change nothing here; rows and list
 * pass them to the coordinator through a weak delegate, and a change comes back as a new list from
 * the model. Keyboard focus travels the other way: a row's Remove button tells its row, the row
 * tells the list with its row number, and the list scrolls there. Views must be loaded before they
 * are configured, because loadView creates the buttons.
 */
#include "reader/highlighters/ManageHighlightersViewController.h"

#include "engine/highlights/KRHighlighter.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/Storyboard.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/input/UserInput.h"
#include "reader/highlighters/model/HighlighterSwatch.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/palette/Theme.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace highlighters {

namespace {

// The focus ring lies this far outside a button.
constexpr int focusRingRoom = 5;

QString ui(const char* key)
{
    return platform::localized(QString::fromUtf8(key));
}

// A text button in its role's colour: the screen's own colour by day, the
// role's in Night.
void textButton(
    toolkit::BasicButton* b, const QString& title, toolkit::ColorRole role, const char* day, bool centred)
{
    b->setText(title);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    toolkit::onThemeColor(
        b, role, QColor(QLatin1String(day)),
        [b, centred](const QColor& color) {
            b->setStyleSheet(
                QStringLiteral("QPushButton { border: none; background: transparent; color: %1; "
                               "font-size: 13px; text-align: %2; padding: 2px 6px; }"
                               "QPushButton:disabled { color: #A0A0A0; }")
                    .arg(color.name(), centred ? QStringLiteral("center") : QStringLiteral("left")));
        },
        QStringLiteral("textButton"));
}

} // namespace

// The middle placeholder is filled with "Public" for a shared highlighter and with an empty string
// otherwise. A shared one labelled Exam reads as its colour name, then "Public Highlighter Exam".
QString highlighterDescription(const KRHighlighter& highlighter)
{
    return platform::localizedFormat(QStringLiteral("%@ %@ Highlighter %@"),
        plainColorName(highlighter.getHexColor()), highlighter.isShared() ? ui("Public") : QString(),
        highlighter.getLabel());
}

// --- the list -------------------------------------------------------------------

ManageHighlightersViewController::ManageHighlightersViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QString::fromLatin1(storyboardIdentifier));
}

// Drops the loaded view so that loadView builds and binds a new one when the view is next asked
// for. Without a loaded view there is nothing to drop. highlighters_ is kept, so the new view can
// show the last known rows at once.
void ManageHighlightersViewController::reloadView()
{
    if (isViewLoaded())
        setView(nullptr);
}

void ManageHighlightersViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("manageHighlighters"));
    root->setMinimumSize(320, 260);
    root->resize(360, 320);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 10);
    layout->setSpacing(8);

    scrollView_ = new QScrollArea(root);
    scrollView_->setObjectName(QStringLiteral("scrollView"));
    scrollView_->setFrameShape(QFrame::NoFrame);
    // The items view follows the width of the scroll area, which is why the horizontal bar can
    // stay off; only the height grows with the rows.
    scrollView_->setWidgetResizable(true);
    scrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolkit::setThemedStyleSheet(
        scrollView_, QStringLiteral("QScrollArea, #itemsView { background: {SunkenGround}; border: 0; }"));
    scrollView_->setAccessibleName(ui("Highlighters"));
    scrollView_->setAccessibleDescription(ui("Highlighters scroll area"));
    itemsView_ = new QWidget;
    itemsView_->setObjectName(QStringLiteral("itemsView"));
    itemsStackView_ = new QVBoxLayout(itemsView_);
    itemsStackView_->setContentsMargins(26, 0, 26, 0);
    itemsStackView_->setSpacing(0);
    itemsStackView_->addStretch(1);
    scrollView_->setWidget(itemsView_);
    layout->addWidget(scrollView_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 0, 16, 0);
    addNewButton_ = new toolkit::BasicButton(root);
    addNewButton_->setObjectName(QStringLiteral("addNewButton"));
    textButton(addNewButton_, ui("Add New Highlighter"), toolkit::ColorRole::StrongText, "#000000", true);
    cancelButton_ = new toolkit::BasicButton(root);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    textButton(cancelButton_, ui("Cancel"), toolkit::ColorRole::StrongText, "#000000", true);
    buttons->addWidget(addNewButton_);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton_);
    layout->addLayout(buttons);
    setView(root);

    // Replacing the bag lets go of the subscription made for an earlier view, so a reload doesn't
    // leave two of them filling the same list. Binding comes after the widgets exist, since the
    // handlers use the buttons and the row layout.
    disposeBag_ = rx::DisposeBag();
    bindButtons();
    bindViewModel();
    // Draws the rows from highlighters_ even if the view model is gone and nothing was subscribed.
    reloadItems();
}

void ManageHighlightersViewController::bindButtons()
{
    const QPointer<ManageHighlightersViewController> self(this);
    connect(cancelButton_, &QPushButton::clicked, this, [self] {
        if (self && self->popupDelegate_)
            self->popupDelegate_->close();
    });
    // The list is read at the time of the click, so the sheet gets the names taken at that moment.
    // If the coordinator is gone, the click does nothing.
    connect(addNewButton_, &QPushButton::clicked, this, [self] {
        if (!self)
            return;
        if (auto d = self->delegate.lock())
            d->showAddHighlighter(self->highlighters_, nullptr);
    });
}

// The model is held weakly; once it is gone, the list stays as it was last received. The
// subscription belongs to disposeBag_, and the guarded pointer covers a list arriving after this
// controller has been destroyed.
void ManageHighlightersViewController::bindViewModel()
{
    auto model = highlighterListViewModel.lock();
    if (!model)
        return;
    const QPointer<ManageHighlightersViewController> self(this);
    disposeBag_.add(model->_myHighlighters.asObservable().subscribe([self](const HighlighterList& list) {
        if (self)
            self->showHighlighters(list);
    }));
}

// Drops null entries, subscribed highlighters and those with an empty label. The filtered list
// counts for more than the rows: it is also the list of taken names given to the add sheet, and
// its size decides whether Remove is enabled. Of three entries with one subscribed and one
// unnamed, a single row remains and its Remove is disabled.
void ManageHighlightersViewController::showHighlighters(const HighlighterList& list)
{
    highlighters_.clear();
    for (const auto& h : list)
        if (h && !h->isSubscribed() && !h->getLabel().isEmpty())
            highlighters_.push_back(h);
    reloadItems();
}

// Collects the rows into a new vector, so callers may detach rows while looping over it. Child
// controllers of another type are skipped.
std::vector<ManageHighlighterItemViewController*> ManageHighlightersViewController::rows() const
{
    std::vector<ManageHighlighterItemViewController*> out;
    for (auto* child : childControllers())
        if (auto* row = qobject_cast<ManageHighlighterItemViewController*>(child))
            out.push_back(row);
    return out;
}

// Rebuilds all rows instead of comparing old and new ones. Does nothing before loadView has made
// the layout.
void ManageHighlightersViewController::reloadItems()
{
    if (!itemsStackView_)
        return;
    for (auto* row : rows()) {
        row->removeFromParent();
        // Deletion waits for the event loop, so a row whose own click handler is still running
        // isn't destroyed under it. Until then its view is hidden and taken out of the layout
        // below.
        row->deleteLater();
        // Calling view() on a row without a view would build one only to hide it.
        if (row->isViewLoaded()) {
            row->view()->hide();
            itemsStackView_->removeWidget(row->view());
        }
    }
    int index = 0;
    for (const auto& h : highlighters_) {
        auto* item = platform::Storyboard::named(QStringLiteral("Reader"))
                         .instantiateController<ManageHighlighterItemViewController>(
                             QString::fromLatin1(ManageHighlighterItemViewController::storyboardIdentifier));
        // Falls back to a plain row when the storyboard supplies none.
        if (!item)
            item = new ManageHighlighterItemViewController;
        // Forces the row's loadView to run, because configureItem uses its buttons and bottom line
        // directly.
        item->view();
        configureItem(item, h, index);
        addChild(item);
        // Above the stretch that keeps the rows at the top.
        itemsStackView_->insertWidget(index, item->view());
        item->view()->show();
        ++index;
    }
    // Focus is set later, not during the rebuild, and is left alone if the user acts first. The
    // controller may be gone by then, hence the guarded pointer.
    const QPointer<ManageHighlightersViewController> self(this);
    platform::focusAfterUnlessUserActs(0.5, [self] {
        if (self)
            self->focusFirstItem();
    });
}

void ManageHighlightersViewController::configureItem(
    ManageHighlighterItemViewController* item, const std::shared_ptr<KRHighlighter>& h, int row)
{
    QWidget* v = item->view();
    v->setAutoFillBackground(true);
    toolkit::setRoleColor(v, QPalette::Window, toolkit::ColorRole::SunkenGround);
    v->setFixedHeight(rowHeight);
    v->setMinimumWidth(100);
    item->deleteButton_->show();
    item->bottomLine_->show();

    item->delegate = delegate;
    item->appConfig = appConfig;
    item->highlighter = h;
    // Includes the row's own highlighter, so editing passes its current name among the taken ones.
    item->existingHighlighters = highlighters_;
    item->focusMeDelegate = this;
    // Comes back through focusMe as the context, and is the row's position that scrollToRow
    // expects. It stays right because each change of the list rebuilds the rows.
    item->tableRow = row;

    auto* title = item->titleButton_;
    title->setIcon(QPixmap::fromImage(highlighterSwatch(h)));
    title->setIconSize(QSize(24, 24));
    textButton(title, h->getLabel(), toolkit::ColorRole::Text, "#1C1C1C", false);
    title->setEnabled(true);
    const QString manage
        = platform::localizedFormat(QStringLiteral("%@ %@ Highlighter %@, activate to manage"),
            plainColorName(h->getHexColor()), h->isShared() ? ui("Public") : QString(), h->getLabel());
    title->setToolTip(manage);
    platform::Accessibility::setHelp(title, manage);

    auto* remove = item->deleteButton_;
    textButton(remove, ui("Remove"), toolkit::ColorRole::Link, "#006C94", true);
    // The last remaining highlighter can't be removed from here.
    remove->setEnabled(highlighters_.size() > 1);
    const QString removeTip = platform::localizedFormat(QStringLiteral("Remove %@ %@ Highlighter %@"),
        plainColorName(h->getHexColor()), h->isShared() ? ui("Public") : QString(), h->getLabel());
    remove->setToolTip(removeTip);
    platform::Accessibility::setHelp(remove, removeTip);
}

// Reacts to gaining focus only. The context must hold an int; the pointer form of any_cast gives
// null for any other type, and the call is then ignored.
void ManageHighlightersViewController::focusMe(QWidget*, const toolkit::Context& context, bool focused)
{
    if (!focused)
        return;
    if (const int* row = std::any_cast<int>(&context))
        scrollToRow(*row);
}

// For row 2 in a document 400 high, y is 400 - 2 * rowHeight and top becomes 2 * rowHeight. A row
// outside the list gives y = 400 and top = 0, so the list goes to its start. The scroll bar limits
// values beyond its range.
void ManageHighlightersViewController::scrollToRow(int row)
{
    if (!scrollView_ || !scrollView_->widget())
        return;
    // The document's y grows upwards from its bottom edge; the scroll bar's
    // value is the distance of the visible top from the document's top.
    const int documentHeight = scrollView_->widget()->height();
    const int count = int(rows().size());
    const int y = row >= 0 && row < count ? documentHeight - rowHeight * row : documentHeight;
    const int top = documentHeight - y;
    scrollView_->verticalScrollBar()->setValue(top);
}

// Runs after a delay, so the rows, the view or its window may be missing by then. The window is
// activated first, since a widget gets keyboard input only in the active window.
void ManageHighlightersViewController::focusFirstItem()
{
    const auto all = rows();
    if (all.empty() || !isViewLoaded() || !view()->window())
        return;
    QWidget* window = view()->window();
    window->activateWindow();
    all.front()->deleteButton()->setFocus(Qt::TabFocusReason);
}

// --- one row --------------------------------------------------------------------

ManageHighlighterItemViewController::ManageHighlighterItemViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QString::fromLatin1(storyboardIdentifier));
}

void ManageHighlighterItemViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("highlighterRow"));
    auto* outer = new QVBoxLayout(root);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* inner = new QHBoxLayout;
    // Room at either end for the focus ring, which lies 5 px outside a
    // button: without it the row cut off the ring's outer side.
    inner->setContentsMargins(focusRingRoom, 0, focusRingRoom, 0);
    titleButton_ = new toolkit::BasicButton(root);
    titleButton_->setObjectName(QStringLiteral("titleButton"));
    deleteButton_ = new toolkit::BasicButton(root);
    deleteButton_->setObjectName(QStringLiteral("deleteButton"));
    inner->addWidget(titleButton_, 1);
    inner->addWidget(deleteButton_);
    outer->addLayout(inner, 1);
    bottomLine_ = new QWidget(root);
    bottomLine_->setObjectName(QStringLiteral("bottomLine"));
    bottomLine_->setFixedHeight(1);
    toolkit::setThemedStyleSheet(bottomLine_, QStringLiteral("background: {Separator};"));
    outer->addWidget(bottomLine_);
    setView(root);

    // The row listens to its Remove button only; focus on the title button doesn't scroll the
    // list.
    deleteButton_->focusMeDelegate = static_cast<toolkit::FocusMeProtocol*>(this);
    connect(titleButton_, &QPushButton::clicked, this, [this] { edit(); });
    connect(deleteButton_, &QPushButton::clicked, this, [this] { remove(); });
}

// Passes the gain of focus on to the list, adding tableRow, which the button itself doesn't know.
void ManageHighlighterItemViewController::focusMe(QWidget*, const toolkit::Context&, bool focused)
{
    if (focused && focusMeDelegate)
        focusMeDelegate->focusMe(deleteButton_, toolkit::Context(tableRow), true);
}

// Opens the same sheet as Add New Highlighter, but with this row's highlighter to edit. The
// enabled check also covers calls that don't come from a click.
void ManageHighlighterItemViewController::edit()
{
    if (!titleButton_ || !titleButton_->isEnabled())
        return;
    if (auto d = delegate.lock())
        d->showAddHighlighter(existingHighlighters, highlighter);
}

// Only asks for the remove sheet; the row stays until the model sends a list without this
// highlighter.
void ManageHighlighterItemViewController::remove()
{
    if (!deleteButton_ || !deleteButton_->isEnabled())
        return;
    if (auto d = delegate.lock())
        d->showRemoveHighlighter(highlighter);
}

} // namespace highlighters
