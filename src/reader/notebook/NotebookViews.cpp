/*
 * Builds the widgets of the notebook panel's header, list page and empty screen, and passes user
 * actions on to callbacks. Each controller creates its widgets in loadView; configure and the
 * setters call view() first, so that the widgets exist before they are touched. In the header,
 * field and button events go through later, which runs the matching callback from Methods on a
 * later turn of the main queue, provided that the header still exists. The empty screen calls its
 * action straight from the click. The list page sets up a table and hands it out through
 * tableView.
 */
#include "reader/notebook/NotebookViews.h"

#include "toolkit/palette/Theme.h"

#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "platform/input/UserInput.h"
#include "reader/notebook/NotebookCells.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/palette/Theme.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace notebook {
namespace {

// The button has no text, so the tool tip also serves as its accessible name.
QPushButton* imageButton(QWidget* parent, const QString& image, const QString& toolTip, const QString& name)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setObjectName(name);
    button->setIcon(QPixmap::fromImage(
        toolkit::tintedImage(platform::AssetCatalog::image(image), QColor(QStringLiteral("#757575")))));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setFixedSize(28, 28);
    return button;
}

} // namespace

// --- Header ---

HeaderForNotebookViewController::HeaderForNotebookViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

// The widgets belong to root, and the members only watch them through QPointer, so they turn null
// if the view is destroyed. Signals are connected last, when every widget that the handlers touch
// exists.
void HeaderForNotebookViewController::loadView()
{
    auto* root = new QWidget;
    root->setAutoFillBackground(true);
    toolkit::setGroundRole(root, toolkit::ColorRole::Ground);
    root->setFixedHeight(128);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(15, 12, 10, 6);
    column->setSpacing(8);
    headerLabel_ = new QLabel(root);
    headerLabel_->setTextFormat(Qt::PlainText);
    headerLabel_->setFont(toolkit::systemFont(23));
    toolkit::setTextRole(headerLabel_, toolkit::ColorRole::PanelText);
    column->addWidget(headerLabel_);

    auto* searchRow = new QHBoxLayout;
    searchField_ = new toolkit::FocusEventSearchField(root);
    searchField_->setObjectName(QStringLiteral("notebookSearchField"));
    searchField_->setClearButtonEnabled(false); // the row has its own named in-field cancel
    inFieldCancel_ = imageButton(root, QStringLiteral("search_cancel"),
        platform::localized(QStringLiteral("Cancel Search")), QStringLiteral("inFieldCancelSearchButton"));
    // The two cancel buttons start hidden and follow different rules: this one shows only while
    // the field has text, Cancel as soon as the field is focused or edited.
    inFieldCancel_->hide();
    cancelButton_ = new QPushButton(platform::localized(QStringLiteral("Cancel")), root);
    cancelButton_->setFlat(true);
    cancelButton_->setFont(toolkit::systemFont(14));
    toolkit::setTextRole(cancelButton_, toolkit::ColorRole::PanelText);
    cancelButton_->hide();
    searchRow->addWidget(searchField_, 1);
    searchRow->addWidget(inFieldCancel_);
    searchRow->addWidget(cancelButton_);
    column->addLayout(searchRow);

    auto* actionRow = new QHBoxLayout;
    // The dots stand until setCount brings a text.
    countLabel_ = new QLabel(QStringLiteral("..."), root);
    countLabel_->setTextFormat(Qt::PlainText);
    countLabel_->setFont(toolkit::systemFont(13));
    toolkit::setTextRole(countLabel_, toolkit::ColorRole::Text);
    manageButton_ = imageButton(root, QStringLiteral("settings"),
        platform::localized(QStringLiteral("Manage Highlighters")),
        QStringLiteral("manageHighlightersButton"));
    filterButton_ = imageButton(root, QStringLiteral("filter"),
        platform::localized(QStringLiteral("Notebook Options")), QStringLiteral("filterButton"));
    actionRow->addWidget(countLabel_, 1);
    actionRow->addWidget(manageButton_);
    actionRow->addWidget(filterButton_);
    column->addLayout(actionRow);
    setView(root);

    // Cancel stays up even when the last character is deleted, because the user is still in the
    // field; cancelSearch takes it away.
    connect(searchField_, &toolkit::SearchField::textDidChange, this, [this] {
        showCancelButton(true);
        inFieldCancel_->setVisible(!searchField_->stringValue().isEmpty());
        later(methods_.searchFocused);
    });
    connect(searchField_, &toolkit::SearchField::searchAction, this, [this] { searchFieldChanged(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancelSearch(); });
    connect(inFieldCancel_, &QPushButton::clicked, this, [this] { cancelSearch(); });
    // The button is checked again when the callback runs, as the view may be gone by then.
    // methods_ is read at that time too, so a configure in between takes effect, whereas
    // later(methods_.searchFocused) takes the callback as it was at the event.
    connect(manageButton_, &QPushButton::clicked, this, [this] {
        QPointer<QPushButton> button = manageButton_;
        later([this, button] {
            if (methods_.manageHighlighters && button)
                methods_.manageHighlighters(button);
        });
    });
    connect(filterButton_, &QPushButton::clicked, this, [this] {
        QPointer<QPushButton> button = filterButton_;
        later([this, button] {
            if (methods_.filter && button)
                methods_.filter(button);
        });
    });
}

// May be called again with another title or other callbacks. A text already in the field is kept,
// and Cancel is shown or hidden to match it.
void HeaderForNotebookViewController::configure(
    const QString& title, const QString& placeholder, Methods methods)
{
    view();
    methods_ = std::move(methods);
    headerLabel_->setText(title);
    headerLabel_->setToolTip(title);
    searchField_->setPlaceholderText(placeholder);
    searchField_->setAccessibleDescription(placeholder);
    searchField_->setSendsSearchStringImmediately(true);
    searchField_->setSendsWholeSearchString(false);
    searchField_->setMaximumRecents(10);
    searchField_->setRecentsAutosaveName(recentsName);
    searchField_->setSearchMenuTemplate({ { platform::localized(QStringLiteral("Recent Searches")), 1000 },
        { QString(), 1001 }, { platform::localized(QStringLiteral("No Recent Searches")), 1003 },
        { QString(), std::nullopt, true },
        { platform::localized(QStringLiteral("Clear Recent Searches")), 1002 } });
    // From here on the field's focus events arrive in onFocus.
    searchField_->focusDelegate = toolkit::WeakRef<toolkit::FocusProtocol>(this);
    showCancelButton(!searchField_->stringValue().isEmpty());
}

// Puts fn off to a later turn of the main queue, so that a callback that closes the panel doesn't
// destroy the sender in the middle of its own signal. An empty fn is dropped, so callers can pass
// an unset method. The lambdas passed in capture a bare this, which holds only because self is
// checked right before the call.
void HeaderForNotebookViewController::later(std::function<void()> fn)
{
    if (!fn)
        return;
    QPointer<HeaderForNotebookViewController> self(this);
    platform::mainAsync([self, fn = std::move(fn)] {
        if (self)
            fn();
    });
}

void HeaderForNotebookViewController::searchFieldChanged()
{
    inFieldCancel_->setVisible(!searchField_->stringValue().isEmpty());
    // Return ends the editing; keystrokes while editing only search later.
    if (searchField_->isBeingEdited())
        return;
    // The text is taken now, so edits made before the callback runs don't change the query. Typing
    // "sea" and pressing Return gives performSearch("sea"); an empty field is reported as well.
    const QString text = searchField_->stringValue();
    later([this, text] {
        if (methods_.performSearch)
            methods_.performSearch(text);
    });
}

void HeaderForNotebookViewController::onFocus(QWidget*, const toolkit::Context&)
{
    showCancelButton(true);
    later(methods_.searchFocused);
}

// An empty text brings the dots back.
void HeaderForNotebookViewController::setCount(const QString& text)
{
    view();
    countLabel_->setText(text.isEmpty() ? QStringLiteral("...") : text);
}

void HeaderForNotebookViewController::setSearchText(const QString& text)
{
    // The in-field button is set here as well, so it matches the text whether or not the field
    // signals a change made by code.
    view();
    searchField_->setStringValue(text);
    inFieldCancel_->setVisible(!text.isEmpty());
}

// Cancel is hidden after the field is cleared and loses the focus: a textDidChange raised by those
// steps would show it again.
void HeaderForNotebookViewController::cancelSearch()
{
    searchField_->setStringValue(QString());
    inFieldCancel_->hide();
    searchField_->clearFocus();
    showCancelButton(false);
    later(methods_.searchCanceled);
}

void HeaderForNotebookViewController::showCancelButton(bool show)
{
    cancelButton_->setVisible(show);
}

void HeaderForNotebookViewController::focusSearchField()
{
    // Everything is checked when the delay is over, since by then the header may be destroyed,
    // taken out of its window or hidden.
    QPointer<HeaderForNotebookViewController> self(this);
    platform::focusAfterUnlessUserActs(1.0, [self] {
        if (self && self->searchField_ && self->view()->window() && self->view()->isVisible())
            self->searchField_->setFocus(Qt::OtherFocusReason);
    });
}

// --- List page ---

NotebookViewController::NotebookViewController(const QString& debugName, QObject* parent)
    : platform::ViewController(parent)
    , debugName_(debugName)
{
}

void NotebookViewController::loadView()
{
    auto* root = new QWidget;
    root->setAutoFillBackground(true);
    // White by day; the reading mode's ground below the last row otherwise.
    toolkit::setGroundRole(root, toolkit::ColorRole::Ground);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    table_ = new toolkit::BasicTableView(root);
    table_->setUsesAutomaticRowHeights(true);
    table_->setBackgroundColorRole(toolkit::ColorRole::Ground);
    // The callback watches the table instead of capturing this, so it does nothing once the table
    // is gone. The table is also passed to itself as its BasicTableViewProtocol.
    const QPointer<toolkit::BasicTableView> table = table_;
    table_->configure(toolkit::Context {}, toolkit::WeakRef<toolkit::BasicTableViewProtocol>(table_.data()),
        debugName_, nullptr, [table](const toolkit::Context&, QWidget* cell) {
            if (table && cell)
                table->scrollRowToVisible(table->rowForView(cell));
        });
    column->addWidget(table_);
    setView(root);
}

// --- Nothing here! ---

NotebookNullScreenViewController::NotebookNullScreenViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

void NotebookNullScreenViewController::loadView()
{
    auto* root = new QWidget;
    root->setAutoFillBackground(true);
    toolkit::setGroundRole(root, toolkit::ColorRole::Ground);
    // The segments take the whole width, so that a narrow panel keeps them
    // whole; the texts keep 20 from the sides.
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 10, 0, 20);
    column->setSpacing(12);
    segments_ = new NotebookSegmentedCellView(root);
    column->addWidget(segments_);
    image_ = new QLabel(root);
    image_->setAlignment(Qt::AlignCenter);
    column->addWidget(image_);
    title_ = new QLabel(root);
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(toolkit::systemFont(20, toolkit::SystemFontWeight::Bold));
    toolkit::setTextRole(title_, toolkit::ColorRole::Text);
    title_->setContentsMargins(20, 0, 20, 0);
    column->addWidget(title_);
    instructions_ = new QLabel(root);
    instructions_->setTextFormat(Qt::PlainText);
    instructions_->setAlignment(Qt::AlignCenter);
    instructions_->setWordWrap(true);
    instructions_->setFont(toolkit::systemFont(16));
    toolkit::setTextRole(instructions_, toolkit::ColorRole::Text);
    instructions_->setContentsMargins(20, 0, 20, 0);
    column->addWidget(instructions_);
    button_ = new toolkit::BasicButton(root);
    button_->setObjectName(QStringLiteral("nullActionButton"));
    column->addWidget(button_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // action_ is looked up at each click, so a later configure swaps the action without a new
    // connection.
    connect(button_, &QPushButton::clicked, this, [this] {
        if (action_)
            action_();
    });
    setView(root);
}

void NotebookNullScreenViewController::configure(const QImage& image, const QString& title,
    const QString& instructions, const QString& buttonTitle, bool firstChosen, const QColor& segmentColor,
    const shell::AppConfiguration* configuration, std::function<void()> action,
    std::function<void(bool)> segmentChanged)
{
    view();
    // A null image falls back to the "note" asset. The picture fits a 96 by 96 box in its own
    // proportions, so 200 by 100 becomes 96 by 48.
    const QImage shown = image.isNull() ? platform::AssetCatalog::image(QStringLiteral("note")) : image;
    if (!shown.isNull())
        image_->setPixmap(
            QPixmap::fromImage(shown).scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    image_->setToolTip(title);
    title_->setText(title);
    instructions_->setText(instructions);
    // The colours must be picked before the button is styled below. With no configuration they
    // stay as they are, at first the defaults from the class.
    if (configuration) {
        buttonNormalColor_ = configuration->themeColorA(6);
        buttonHightlightColor_ = configuration->themeColorA(8);
    }
    if (!buttonTitle.isEmpty()) {
        // White bold 18 on the brand's colour, darker under the pointer.
        const QFont font = toolkit::boldSystemFont18();
        toolkit::setMouseOver(button_, buttonTitle, Qt::AlignHCenter, font, Qt::white, buttonNormalColor_,
            Qt::white, buttonHightlightColor_, 4);
        // The 40 leave room beside the text: a title 150 wide gives a button at least 190 wide.
        button_->setMinimumWidth(QFontMetrics(font).horizontalAdvance(buttonTitle) + 40);
        platform::Accessibility::setLabel(button_, buttonTitle);
        button_->setToolTip(buttonTitle);
        button_->show();
    } else {
        // Needed on a repeated call, when an earlier title has already shown the button.
        button_->hide();
    }
    action_ = std::move(action);
    // Highlights is the first segment, so firstChosen means that Highlights is selected.
    segments_->configure(platform::localized(QStringLiteral("Highlights")),
        platform::localized(QStringLiteral("Notes")), firstChosen, segmentColor, std::move(segmentChanged));
}

} // namespace notebook
