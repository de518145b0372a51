/*
 * Shows the notebook's filter and sort options in a popover whose pages sit in one reusable panel.
 * A choice on the root page goes out as an (item, section) pair through optionSelected_, while the
 * chapter and highlighter pages call the model's setters directly. The model's relays come back
 * the other way: they rebuild the root page or correct the check boxes. popupBag_ holds the
 * subscription behind the root page and subPageBag_ those of a sub-page, so each set can be ended
 * separately. A model must be set before the options are shown.
 */
#include "reader/notebook/NotebookOptionsCoordinator.h"

#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "popups/Popups.h"
#include "reader/panels/PanelViewController2.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/palette/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <iostream>

namespace notebook {
namespace {

// Plain text format keeps a chapter title that contains markup characters from being rendered as
// rich text. The colour is given as a role rather than a fixed value, so that it can follow the
// theme.
QLabel* label(QWidget* parent, const QString& text, toolkit::ColorRole color, double size, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(toolkit::systemFont(
        size, bold ? toolkit::SystemFontWeight::Bold : toolkit::SystemFontWeight::Regular));
    toolkit::setTextRole(l, color);
    return l;
}

// A page of the popover: a white widget that its builder filled.
class OptionsPage : public platform::ViewController {
public:
    explicit OptionsPage(QWidget* content)
        : content_(content)
    {
    }

protected:
    void loadView() override
    {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // setWidget hands the content to the scroll area, which deletes it along with itself; from
        // here on content_ is only a borrowed pointer.
        scroll->setWidget(content_);
        scroll->setAccessibleName(platform::localized(QStringLiteral("Notebook Options")));
        setView(scroll);
    }

private:
    QWidget* content_;
};

// Returns the page and passes its layout back through the reference. The layout belongs to the
// page, so callers add to it but do not delete it.
QWidget* pageWidget(QVBoxLayout*& column)
{
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    toolkit::setGroundRole(page, toolkit::ColorRole::Ground);
    column = new QVBoxLayout(page);
    column->setContentsMargins(16, 10, 16, 16);
    column->setSpacing(4);
    return page;
}

// An option row: its text and the ground of the focused row.
QString optionSheet()
{
    // {Text} and {SelectionGround} are not Qt style sheet values but theme placeholders, so this
    // string has to go through setThemedStyleSheet, not plain setStyleSheet.
    return QStringLiteral("QPushButton { text-align: left; color: {Text}; border: none; padding: 4px; }"
                          "QPushButton:focus { background: {SelectionGround}; }");
}

// A button reads "&" as the mark of its shortcut letter: doubled, it shows.
QString shownAsIs(QString text)
{
    // The argument is taken by value, so the caller's text stays unchanged and can still serve as
    // the accessible name. "Pens & Ink" becomes "Pens && Ink", which the button draws as "Pens &
    // Ink".
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

NotebookOptionsCoordinator::NotebookOptionsCoordinator(
    std::shared_ptr<reader::NotebookViewModel2> model, QObject* parent)
    : QObject(parent)
{
    // Goes through the setter so that the relay is bound to the model. A null model equals the
    // initial model_, so the setter returns at once and nothing is bound.
    setNotebookViewModel(std::move(model));
}

NotebookOptionsCoordinator::~NotebookOptionsCoordinator()
{
    // The popover is closed while the panel it shows still exists; only then is the panel deleted.
    close();
    delete panel_.data();
}

void NotebookOptionsCoordinator::setNotebookViewModel(std::shared_ptr<reader::NotebookViewModel2> model)
{
    // Setting the same model again must not replace the relay, since the model is already bound to
    // the present one.
    if (model == model_)
        return;
    model_ = std::move(model);
    // A fresh relay: the new model must not take the last choice again.
    optionSelected_ = rx::BehaviorRelay<std::pair<int, int>>({ -1, -1 });
    // A behaviour relay replays its value on subscription, so the model first receives (-1, -1).
    // Sections and items are counted from 0, so that pair matches no option.
    if (model_)
        model_->bindFilterListSelection(optionSelected_.asObservable());
    // Only a panel on screen needs redrawing at once; showNotebookOptions sets up the root page
    // for a later opening.
    if (popup_ && panel_ && panel_->view()->isVisible())
        buildRootPage();
}

panels::PanelViewController2* NotebookOptionsCoordinator::panelViewController()
{
    // Created on first use and kept for later openings. Because panel_ is a QPointer, a panel
    // deleted elsewhere is simply made again.
    if (!panel_) {
        panel_ = new panels::PanelViewController2;
        panel_->animationDuration = 0.3;
        // As tall as the options need, within nine tenths of the screen.
        const QScreen* screen = QGuiApplication::primaryScreen();
        // With 1000 points available the room is 900 and the panel stays at 650; with 600
        // available the room is 540 and the panel shrinks to that. Without a screen the full 650
        // is used.
        const int room = screen ? int(screen->availableGeometry().height() * 0.9) : 650;
        panel_->view()->resize(320, std::min(650, room));
    }
    return panel_;
}

// Unlike panelViewController, this does not create the panel: it returns null when there is no
// panel or no page in it.
QWidget* NotebookOptionsCoordinator::visiblePage() const
{
    if (!panel_ || !panel_->visiblePage())
        return nullptr;
    return panel_->visiblePage()->view();
}

void NotebookOptionsCoordinator::showNotebookOptions(QPushButton* from)
{
    auto* panel = panelViewController();
    // The panel is reused, so it may still hold a sub-page from the last opening; popping until
    // pop returns false leaves it at its root.
    while (panel->pop(false)) { }
    // Fresh bags end the subscriptions of the previous opening. Otherwise one change of an option
    // would build the root page once for each of them.
    subPageBag_ = std::make_unique<rx::DisposeBag>();
    popupBag_ = std::make_unique<rx::DisposeBag>();
    // The keyboard starts at the first option of the page shown first.
    focusFirstOption_ = true;
    // Every change of an option builds the root page anew.
    popupBag_->add(rx::combineLatest(model_->createdBy(), model_->collectionType(), model_->sortBy())
                       .subscribe([weak = QPointer<NotebookOptionsCoordinator>(this)](const auto&) {
                           // The subscription holds only a weak pointer, so a value that arrives
                           // after the coordinator is gone is ignored.
                           if (weak)
                               weak->buildRootPage();
                       }));
    popups::PopupsOptions options;
    options.sourceView = from;
    options.preferredEdge = platform::RectEdge::MaxX;
    options.tintButton = from;
    options.tintImage = toolkit::tintedImage(
        platform::AssetCatalog::image(QStringLiteral("filter")), QColor(QStringLiteral("#757575")));
    options.untintColor = QColor(QStringLiteral("#757575"));
    if (popup_)
        popup_->close();
    popup_ = std::make_unique<popups::Popups>(popups::PopupStyle::transient, panel,
        platform::localized(QStringLiteral("Notebook Options")), options);
    // Set before the popover is shown, so that its closing reaches popupWillClose and ends the
    // subscriptions.
    popup_->willCloseDelegate = toolkit::WeakRef<popups::PopupsWillCloseProtocol>(this);
    // Drawn in the reading mode of the notebook it opens from.
    if (from)
        toolkit::ThemeScope::lend(panel->view(), from);
    popup_->show();
    platform::Accessibility::announce(platform::localized(QStringLiteral("Showing notebook options")));
    focusFirstOptionSoon();
}

void NotebookOptionsCoordinator::close()
{
    if (popup_)
        popup_->close();
    // Both bags are left null here. That is enough for the next opening, as showNotebookOptions
    // and the two sub-page methods create new bags before adding to them.
    popupBag_.reset();
    subPageBag_.reset();
}

// Reached through willCloseDelegate, so subscriptions also end when the popover closes without a
// call to close(). Dropping them stops model changes from building pages for a popover that is
// going away.
void NotebookOptionsCoordinator::popupWillClose(platform::Window*)
{
    // Closing ends the pages' subscriptions.
    popupBag_ = std::make_unique<rx::DisposeBag>();
    subPageBag_ = std::make_unique<rx::DisposeBag>();
}

// Reads the model's current values and builds a whole new page instead of patching the old one, so
// check marks come from the model and not from what was clicked.
void NotebookOptionsCoordinator::buildRootPage()
{
    if (!model_)
        return;
    QVBoxLayout* column = nullptr;
    QWidget* page = pageWidget(column);
    auto* title = label(
        page, platform::localized(QStringLiteral("Notebook Options")), toolkit::ColorRole::Text, 16, true);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    const QColor theme(QStringLiteral("#007fad"));
    const QImage check = toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("check")), theme);
    struct Group {
        const char* header;
        const QStringList* titles;
        int value;
    };
    // The order here is part of the contract with the model: the array index is the section number
    // sent out, and a title's index in its list is compared with the model's value.
    const Group groups[] = { { "CREATED BY", &createdByTitles, model_->_createdBy.value() },
        { "VIEW", &viewTitles, model_->_collectionType.value() },
        { "SORT BY", &sortTitles, model_->_sortBy.value() } };
    for (int section = 0; section < 3; ++section) {
        column->addSpacing(8);
        column->addWidget(label(page, platform::localized(QString::fromUtf8(groups[section].header)),
            toolkit::ColorRole::SecondaryText, 13));
        for (int item = 0; item < groups[section].titles->size(); ++item) {
            const QString text = platform::localized(groups[section].titles->at(item));
            auto* row = new QPushButton(shownAsIs(text), page);
            row->setAccessibleName(text);
            // Sections come first in the name but second in the pair sent below. The second option
            // under "SORT BY" is named option-2-1 and sends (1, 2). focusFirstOptionSoon finds its
            // button by option-0-0, so keep the two in step.
            row->setObjectName(QStringLiteral("option-%1-%2").arg(section).arg(item));
            row->setFlat(true);
            row->setFont(toolkit::systemFont(17));
            row->setCheckable(true);
            row->setChecked(groups[section].value == item);
            toolkit::setThemedStyleSheet(row, optionSheet());
            if (row->isChecked())
                row->setIcon(QPixmap::fromImage(check));
            // Right-to-left layout moves the icon to the other side of the text, so the check mark
            // stands at the right.
            row->setLayoutDirection(Qt::RightToLeft);
            // section and item are captured by value, because the loop variables are gone by the
            // time of a click.
            connect(row, &QPushButton::clicked, this, [this, section, item] {
                optionSelected_.accept({ item, section });
            });
            column->addWidget(row);
        }
    }
    // This helper captures by reference and is called only within this method. The handler passed
    // as open is copied into the connection and runs later, so it must not capture locals by
    // reference; both callers capture just this.
    const auto disclosure = [&](const char* header, const QString& text, const QString& name, auto open) {
        column->addSpacing(8);
        column->addWidget(label(
            page, platform::localized(QString::fromUtf8(header)), toolkit::ColorRole::SecondaryText, 13));
        auto* row = new QPushButton(shownAsIs(text), page);
        row->setAccessibleName(text);
        row->setObjectName(name);
        row->setFlat(true);
        row->setFont(toolkit::systemFont(17));
        row->setIcon(QPixmap::fromImage(toolkit::tintedImage(
            platform::AssetCatalog::image(QStringLiteral("chevron_right_small")), theme)));
        row->setLayoutDirection(Qt::RightToLeft);
        toolkit::setThemedStyleSheet(row, optionSheet());
        row->setToolTip(text);
        connect(row, &QPushButton::clicked, this, open);
        column->addWidget(row);
    };
    disclosure("VIEW BY CHAPTER",
        platform::localized(model_->_allChaptersOn.value() ? QStringLiteral("All Chapters")
                                                           : QStringLiteral("Some Chapters")),
        QStringLiteral("chaptersRow"), [this] { showChapterPage(); });
    disclosure("VIEW BY HIGHLIGHTER",
        platform::localized(model_->_allHighlightersOn.value() ? QStringLiteral("All Highlighters")
                                                               : QStringLiteral("Some Highlighters")),
        QStringLiteral("highlightersRow"), [this] { showHighlighterPage(); });
    // The stretch takes up the spare height, so the rows stay together at the top of a tall panel.
    column->addStretch(1);
    auto* root = new OptionsPage(page);
    root->setParent(panelViewController());
    panelViewController()->setRoot(root);
    // Only while the first focus is still pending: a rebuild after a later choice must not pull
    // the keyboard back to the first option.
    if (focusFirstOption_)
        focusFirstOptionSoon();
}

// Both showNotebookOptions and buildRootPage ask for this, so several calls may be queued for one
// opening. The flag is cleared only when a visible button is found: a call that comes too early
// leaves the request standing for the next, and calls after a success do nothing.
void NotebookOptionsCoordinator::focusFirstOptionSoon()
{
    platform::mainAsync([weak = QPointer<NotebookOptionsCoordinator>(this)] {
        if (!weak || !weak->focusFirstOption_ || !weak->popup_)
            return;
        QWidget* page = weak->visiblePage();
        // Only the root page has a button of this name; on a sub-page the search yields null and
        // the focus stays where it is.
        auto* first = page ? page->findChild<QPushButton*>(QStringLiteral("option-0-0")) : nullptr;
        if (!first || !first->isVisible())
            return;
        weak->focusFirstOption_ = false;
        first->setFocus(Qt::TabFocusReason);
    });
}

// Builds a page but does not push it; that is left to the caller. It expects the "All" row as the
// first item of sections[0] and the single rows in sections[1], and leaves out whichever is
// absent. subPageBag_ must exist beforehand, since the toggles add their subscriptions to it.
platform::ViewController* NotebookOptionsCoordinator::makeSubPage(const QString& titleText,
    const std::vector<reader::NotebookFilterOptionsSection>& sections, bool highlighters)
{
    QVBoxLayout* column = nullptr;
    QWidget* page = pageWidget(column);
    auto* top = new QHBoxLayout;
    auto* back = new QPushButton(platform::localized(QStringLiteral("Back")), page);
    back->setObjectName(QStringLiteral("backButton"));
    back->setFlat(true);
    back->setToolTip(platform::localizedFormat(
        QStringLiteral("Back to %@"), platform::localized(QStringLiteral("Notebook Options"))));
    toolkit::setThemedStyleSheet(back, QStringLiteral("QPushButton { color: {Link}; border: none; }"));
    connect(back, &QPushButton::clicked, this, [this] { panelViewController()->pop(true); });
    auto* title = label(page, titleText, toolkit::ColorRole::Text, 16, true);
    title->setAlignment(Qt::AlignCenter);
    top->addWidget(back);
    top->addWidget(title, 1);
    // An empty space as wide as the back button balances it on the other side, so the title is
    // centred on the page and not just in the room left over.
    top->addSpacing(back->sizeHint().width());
    column->addLayout(top);
    column->addSpacing(8);

    const auto relays = highlighters ? model_->highlighterFilters : model_->chapterFilters;
    // Adds one row, with an optional colour swatch, and returns its check box so that the caller
    // can connect it.
    const auto toggle
        = [&](const QString& text, bool on, const std::optional<QColor>& swatch, const QString& name) {
              auto* row = new QWidget(page);
              auto* line = new QHBoxLayout(row);
              line->setContentsMargins(0, 4, 0, 4);
              if (swatch) {
                  auto* colourBox = new QLabel(row);
                  colourBox->setObjectName(QStringLiteral("swatch"));
                  colourBox->setFixedSize(16, 16);
                  colourBox->setStyleSheet(
                      QStringLiteral("background-color: %1; border-radius: 8px;").arg(swatch->name()));
                  line->addWidget(colourBox);
              }
              line->addWidget(label(row, text, toolkit::ColorRole::Text, 17), 1);
              auto* box = new QCheckBox(row);
              box->setObjectName(name);
              // Set before the caller connects the box, so building the page sends nothing to the
              // model.
              box->setChecked(on);
              box->setAccessibleName(text);
              line->addWidget(box);
              column->addWidget(row);
              return box;
          };
    if (!sections.empty() && !sections[0].items.empty()) {
        const bool allOn = highlighters ? model_->_allHighlightersOn.value() : model_->_allChaptersOn.value();
        auto* all = toggle(sections[0].items[0].title, allOn, std::nullopt, QStringLiteral("toggle-all"));
        connect(all, &QCheckBox::toggled, this, [this, highlighters](bool on) {
            if (!model_)
                return;
            highlighters ? model_->setAllHighlighters(on) : model_->setAllChapters(on);
        });
        // The model's value drives the toggle: it turns on again once every
        // row is on, and off when one is turned off.
        const auto& allState = highlighters ? model_->_allHighlightersOn : model_->_allChaptersOn;
        subPageBag_->add(allState.asObservable().subscribe([box = QPointer<QCheckBox>(all)](bool value) {
            if (box && box->isChecked() != value) {
                // Without the blocker, setChecked would emit toggled and write to the model again.
                // With five chapters on, turning one off makes the "All" value false; unblocked,
                // that would call setAllChapters(false) as though the user had switched "All" off.
                const QSignalBlocker blocker(box);
                box->setChecked(value);
            }
        }));
        column->addSpacing(6);
    }
    // The relays may be null, in which case only the "All" row is shown.
    if (sections.size() > 1 && relays) {
        const auto& rows = sections[1].items;
        // Rows and relays are paired by position, so the loop stops at the shorter list: six rows
        // with five relays give five toggles.
        for (std::size_t i = 0; i < rows.size() && i < relays->size(); ++i) {
            const auto& row = rows[i];
            // Each swatch takes its own row's colour.
            auto* box = toggle(row.title, (*relays)[i]->value(),
                highlighters ? std::optional<QColor>(row.color) : std::nullopt,
                QStringLiteral("toggle-%1").arg(i));
            // Counts from 0 within sections[1], so the "All" row is not included; the same number
            // selects the relay and is passed to the model's setter.
            const int index = static_cast<int>(i);
            connect(box, &QCheckBox::toggled, this, [this, highlighters, index](bool on) {
                if (!model_)
                    return;
                highlighters ? model_->setHighlighter(on, index) : model_->setChapter(on, index);
            });
            // The model's state (an "All" toggle) reaches the box.
            subPageBag_->add(
                (*relays)[i]->asObservable().subscribe([box = QPointer<QCheckBox>(box)](bool value) {
                    if (box && box->isChecked() != value) {
                        // Blocked for the same reason as the "All" box: a value that came from the
                        // model must not be sent back as a user's choice.
                        const QSignalBlocker blocker(box);
                        box->setChecked(value);
                    }
                }));
        }
    }
    column->addStretch(1);
    auto* controller = new OptionsPage(page);
    // Parented to the panel, so the page is owned even before the caller pushes it.
    controller->setParent(panelViewController());
    return controller;
}

void NotebookOptionsCoordinator::showChapterPage()
{
    // Replaced before subscribing, because the relay replays its value at once: makeSubPage runs
    // inside the subscribe call below and already adds to this bag. The old bag takes the previous
    // sub-page's subscriptions with it.
    subPageBag_ = std::make_unique<rx::DisposeBag>();
    subPageBag_->add(model_->_byChapterItems.asObservable().subscribe(
        [weak = QPointer<NotebookOptionsCoordinator>(this)](
            const std::vector<reader::NotebookFilterOptionsSection>& sections) {
            if (!weak)
                return;
            auto* page
                = weak->makeSubPage(platform::localized(QStringLiteral("View by Chapter")), sections, false);
            weak->panelViewController()->push(page, true);
            weak->subPage_ = page;
        }));
}

void NotebookOptionsCoordinator::showHighlighterPage()
{
    // As for chapters, the new bag must be in place before the relay replays its value and the
    // page is built.
    subPageBag_ = std::make_unique<rx::DisposeBag>();
    subPageBag_->add(model_->_byHighlighterItems.asObservable().subscribe(
        [weak = QPointer<NotebookOptionsCoordinator>(this)](
            const std::vector<reader::NotebookFilterOptionsSection>& sections) {
            if (!weak)
                return;
            auto* panel = weak->panelViewController();
            // The sub-page last pushed, or null if it has been deleted since. Only when it is
            // still the visible page is it popped below; when the user comes from the root page,
            // nothing is popped.
            QPointer<platform::ViewController> old = weak->subPage_;
            auto* page = weak->makeSubPage(
                platform::localized(QStringLiteral("View by Highlighter")), sections, true);
            // An update replaces the page shown rather than stacking another.
            if (old && panel->visiblePage() == old)
                panel->pop(false);
            panel->push(page, old.isNull() || panel->visiblePage() != old);
            weak->subPage_ = page;
        }));
}

} // namespace notebook
