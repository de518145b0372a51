#pragma once

#ifndef Q_MOC_RUN
#include "platform/ViewController.h"
#include "popups/Popups.h"
#include "reader/figures/FiguresCoordinatorProtocol.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/WeakRef.h"
#endif

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <array>
#include <functional>
#include <memory>

namespace figures {

// The two rows of the "Figures Options" popover; the current order's row
// carries the check. Clicking a row, its check, or Return or Space on a
// focused row chooses it.
class FiguresSortOptionsViewController : public platform::ViewController,
                                         public toolkit::MouseClickProtocol,
                                         public toolkit::KeyboardPressedProtocol {
    Q_OBJECT
public:
    explicit FiguresSortOptionsViewController(QObject* parent = nullptr);

    void configure(bool firstToLast, const QColor& checkColor, std::function<void(int row)> chosen);

    std::array<QPointer<toolkit::BasicView>, 2> rows;
    std::array<QPointer<QLabel>, 2> texts;
    std::array<QPointer<toolkit::BasicButton>, 2> checks;

    bool respondsTo(MouseClickProtocol::Selector selector) const override
    {
        return selector == MouseClickProtocol::Selector::SingleClick;
    }
    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;
    bool respondsTo(KeyboardPressedProtocol::Selector selector) const override
    {
        return selector == KeyboardPressedProtocol::Selector::Space;
    }
    bool onSpace(QWidget* sender, const toolkit::Context& context) override;

protected:
    void loadView() override;

private:
    void choose(const toolkit::Context& context);
    std::function<void(int)> chosen_;
};

// Opens the sort options at a sort button and hands the choice back to the
// figures panel with the flags of the opening.
class FiguresSortOptionCoordinator : public popups::PopupsWillCloseProtocol,
                                     public std::enable_shared_from_this<FiguresSortOptionCoordinator> {
public:
    FiguresSortOptionCoordinator(std::shared_ptr<shell::AppConfiguration> appConfig,
        toolkit::WeakRef<FiguresCoordinatorProtocol> delegate);
    ~FiguresSortOptionCoordinator() override;

    void showOptions(QPushButton* button, bool sortAtoZ, bool searchResults, bool subChapter);
    void close();

    popups::Popups* currentPopup() const { return currentPopup_.get(); }
    FiguresSortOptionsViewController* panelViewController() const { return panel_; }
    bool sortAtoZ = true;
    bool searchResults = true;
    bool subChapter = true;

    void popupWillClose(platform::Window* window) override;

private:
    void rowChosen(int row);

    std::shared_ptr<shell::AppConfiguration> appConfig_;
    toolkit::WeakRef<FiguresCoordinatorProtocol> delegate_;
    std::unique_ptr<popups::Popups> currentPopup_;
    QPointer<FiguresSortOptionsViewController> panel_;
};

} // namespace figures
