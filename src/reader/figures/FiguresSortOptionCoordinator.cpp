/*
 * Shows a two-row popover for picking the order of the figures and reports the pick to a delegate.
 * The coordinator reuses its panel, configures it again at each opening and puts it in a new
 * popup. A click on a row, a click on its check button and a key press all end in the callback
 * given to configure, which brings the row number back to the coordinator. It then closes the
 * popup and passes the order on through mainAsync, with the two flags stored at the opening.
 */
#include "reader/figures/FiguresSortOptionCoordinator.h"

#include "platform/MainClock.h"
#include "platform/assets/AssetCatalog.h"
#include "reader/figures/FiguresStyle.h"
#include "toolkit/images/ImageHelpers.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

namespace figures {

FiguresSortOptionsViewController::FiguresSortOptionsViewController(QObject* parent)
    : platform::ViewController(parent)
{
}

void FiguresSortOptionsViewController::loadView()
{
    auto* root = new QWidget;
    root->setAutoFillBackground(true);
    toolkit::setWindowGround(root, toolkit::ColorRole::Ground, hex("#FFFFFF"));
    root->resize(340, 84);
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(0);
    const QStringList names = { loc("Book Order (First to Last)"), loc("Book Order (Last to First)") };
    for (int i = 0; i < 2; ++i) {
        auto* row = new toolkit::BasicView(root);
        row->setObjectName(QStringLiteral("sortRow%1").arg(i));
        row->setFixedHeight(40);
        row->setFocusPolicy(Qt::StrongFocus);
        // The row number travels as an int in the context; choose reads back exactly that type, so
        // another type here would make clicks on the row do nothing.
        row->context = i;
        row->mouseClickDelegate = toolkit::WeakRef<toolkit::MouseClickProtocol>(this);
        row->keyboardPressedDelegate = toolkit::WeakRef<toolkit::KeyboardPressedProtocol>(this);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(16, 0, 12, 0);
        auto* text = new QLabel(names[i], row);
        text->setTextFormat(Qt::PlainText);
        styleLabel(text, toolkit::ColorRole::StrongText, hex("#1C1C1C"), systemFont(17));
        row->setToolTip(names[i]);
        auto* check = new toolkit::BasicButton(row);
        check->setObjectName(QStringLiteral("sortCheck%1").arg(i));
        check->setFlat(true);
        check->setCheckable(true);
        check->setFixedSize(24, 24);
        // A checked flat button draws a box of the button colour behind its check.
        toolkit::setRoleColor(check, QPalette::Button, toolkit::ColorRole::Ground);
        check->setToolTip(names[i]);
        check->setAccessibleDescription(names[i]);
        layout->addWidget(text, 1);
        layout->addWidget(check);
        column->addWidget(row);
        if (i == 0) {
            auto* lineView = new QFrame(root);
            lineView->setFrameShape(QFrame::HLine);
            styleLine(lineView, hex("#DADADA"));
            column->addWidget(lineView);
        }
        rows[std::size_t(i)] = row;
        texts[std::size_t(i)] = text;
        checks[std::size_t(i)] = check;
        // Looks up chosen_ at click time, so configure can swap the callback without connecting
        // the button again.
        connect(check, &QPushButton::clicked, this, [this, i] {
            if (chosen_)
                chosen_(i);
        });
    }
    setView(root);
}

void FiguresSortOptionsViewController::configure(
    bool firstToLast, const QColor& checkColor, std::function<void(int)> chosen)
{
    // Makes sure loadView has run, because it fills checks, which the loop below dereferences
    // without a test.
    view();
    chosen_ = std::move(chosen);
    const QImage check = platform::AssetCatalog::image(QStringLiteral("check"));
    for (int i = 0; i < 2; ++i) {
        // Row 0 is on for first to last, row 1 for the reverse: with firstToLast false, row 0
        // gives true == false, so off, and row 1 gives false == false, so on.
        const bool on = (i == 0) == firstToLast;
        auto& button = checks[std::size_t(i)];
        button->setChecked(on);
        // The other row shows no check (in every reading mode).
        button->setIcon(on ? QIcon(QPixmap::fromImage(toolkit::tintedImage(check, checkColor))) : QIcon());
    }
}

void FiguresSortOptionsViewController::choose(const toolkit::Context& context)
{
    // The pointer form of any_cast gives null for a context that holds no int, so such a context
    // is ignored instead of throwing.
    if (const int* row = std::any_cast<int>(&context); row && chosen_)
        chosen_(*row);
}

void FiguresSortOptionsViewController::onSingleClick(QWidget*, const toolkit::Context& context)
{
    choose(context);
}

bool FiguresSortOptionsViewController::onSpace(QWidget*, const toolkit::Context& context)
{
    choose(context);
    return true;
}

FiguresSortOptionCoordinator::FiguresSortOptionCoordinator(
    std::shared_ptr<shell::AppConfiguration> appConfig, toolkit::WeakRef<FiguresCoordinatorProtocol> delegate)
    : appConfig_(std::move(appConfig))
    , delegate_(std::move(delegate))
{
}

FiguresSortOptionCoordinator::~FiguresSortOptionCoordinator()
{
    // The popup was built around the panel, so it is closed before the panel is deleted. The
    // QPointer reads null if the panel has gone already, and deleting null does nothing.
    if (currentPopup_)
        currentPopup_->close();
    delete panel_.data();
}

void FiguresSortOptionCoordinator::showOptions(QPushButton* button, bool atoZ, bool search, bool sub)
{
    close();
    sortAtoZ = atoZ;
    searchResults = search;
    subChapter = sub;
    if (!panel_)
        panel_ = new FiguresSortOptionsViewController;
    const QColor checkColor = appConfig_ ? appConfig_->themeColorA(6) : hex("#007fad");
    // The panel stores the callback and the coordinator owns the panel, so the callback holds only
    // a weak reference; it does nothing once the coordinator is gone.
    const std::weak_ptr<FiguresSortOptionCoordinator> weak = weak_from_this();
    panel_->configure(sortAtoZ, checkColor, [weak](int row) {
        if (auto self = weak.lock())
            self->rowChosen(row);
    });
    panel_->view()->resize(340, 84);
    // Drawn in the reading mode of the panel it opens from.
    toolkit::ThemeScope::lend(panel_->view(), button);
    popups::PopupsOptions options;
    options.sourceView = button;
    options.preferredEdge = platform::RectEdge::MaxX;
    options.tintButton = button;
    options.tintImage = platform::AssetCatalog::image(QStringLiteral("filter"));
    if (appConfig_)
        options.tintColor = appConfig_->themeColorB(6);
    options.untintColor = hex("#757575");
    currentPopup_ = std::make_unique<popups::Popups>(
        popups::PopupStyle::transient, panel_, loc("Figures Options"), std::move(options));
    // shared_from_this needs the coordinator to be owned by a shared_ptr and throws otherwise.
    currentPopup_->willCloseDelegate = toolkit::WeakRef<popups::PopupsWillCloseProtocol>(
        std::static_pointer_cast<popups::PopupsWillCloseProtocol>(shared_from_this()));
    currentPopup_->show();
}

void FiguresSortOptionCoordinator::close()
{
    // The popup object stays after closing, so currentPopup() can be non-null with nothing on
    // screen; the next showOptions replaces it.
    if (currentPopup_)
        currentPopup_->close();
}

void FiguresSortOptionCoordinator::popupWillClose(platform::Window*) { }

void FiguresSortOptionCoordinator::rowChosen(int row)
{
    // A choice closes the popover whichever way it was made, so no check of
    // an older opening stays on screen.
    close();
    const bool value = row == 0;
    // Copied now, because the call below runs later, when another showOptions may have changed the
    // members or the coordinator may be gone.
    const bool search = searchResults;
    const bool sub = subChapter;
    const auto delegate = delegate_;
    platform::mainAsync([delegate, value, search, sub] {
        if (auto target = delegate.lock())
            target->sortOptionSelected(value, search, sub);
    });
}

} // namespace figures
