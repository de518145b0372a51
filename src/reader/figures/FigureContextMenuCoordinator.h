#pragma once

#include "engine/pageview/KRBookReaderDelegate.h"
#include "popups/ButtonRows.h"
#include "popups/Headers.h"
#include "popups/InfoPopups.h"
#include "popups/PopupPanelViewController.h"
#include "popups/Popups.h"
#include "popups/StackViewControllers.h"
#include "reader/figures/FiguresReaderDelegate.h"
#include "reader/panels/PanelPaneViewController.h"
#include "shell/config/AppConfiguration.h"
#ifndef Q_MOC_RUN
#include "reader/flashcards/model/FlashcardDeckViewModel.h"
#endif

#include <QPointer>

#include <memory>
#include <vector>

namespace figures {

// The small title-less menu beside a clicked page image: "View image" and,
// when flashcards are on for the book, "Add to Flashcard" with the decks.
class FigureContextMenuCoordinator : public KRMenuInteractionDelegate,
                                     public popups::PopupsWillCloseProtocol,
                                     public std::enable_shared_from_this<FigureContextMenuCoordinator> {
public:
    static constexpr int headerHeight = 46;
    static constexpr int haveDecksHeight = 140;
    static constexpr int noDecksHeight = 53;
    static constexpr int topMenuHeight = 82;
    static constexpr int topMenuHeightNoFlashcards = 53;
    static constexpr int menuWidth = 252;
    static constexpr int addDeckMsgHeight = 53;
    static constexpr int deckRowHeight = 30;

    static std::shared_ptr<FigureContextMenuCoordinator> make(
        std::shared_ptr<shell::AppConfiguration> appConfig, std::weak_ptr<FiguresReaderDelegate> delegate,
        bool isSideloaded);
    ~FigureContextMenuCoordinator() override;

    // The menu is drawn in the reading mode of the theme place when one is
    // given (the page itself lies in no theme scope).
    void show(const std::shared_ptr<KRPopupMenuLocation>& location,
        std::vector<std::shared_ptr<flashcards::FlashcardDeckViewModel>> decks,
        const QWidget* themePlace = nullptr);
    void showDeckChooser();
    void close();

    // KRMenuInteractionDelegate
    void hideMenuForInteraction() override { close(); }
    void showMenu(double, double, double, double) override { }
    void dismissMenu() override { close(); }
    // PopupsWillCloseProtocol
    void popupWillClose(platform::Window* window) override;
    // Takes the menu's pages out of a window that goes.
    void keepPanel();

    popups::Popups* currentPopup() const { return currentPopup_.get(); }
    popups::PopupPanelViewController* panelViewController() const { return panelViewController_; }
    popups::RoundWrapperViewController* topPanel() const { return topPanel_; }
    popups::NoScrollStackViewController* noScrollStackViewController() const
    {
        return noScrollStackViewController_;
    }
    panels::PanelPaneViewController* panelPaneViewController() const { return panelPaneViewController_; }
    popups::PopupHeaderViewController* deckHeader() const { return deckHeader_; }
    popups::SingleButtonViewController* viewImageRow() const { return viewImageRow_; }
    popups::OneButtonViewController* addToFlashcardRow() const { return addToFlashcardRow_; }
    // The deck page's rows: one per deck, or the hint row.
    const std::vector<QPointer<popups::SingleButtonViewController>>& deckRows() const { return deckRows_; }
    int topHeight() const { return topHeight_; }

    FigureContextMenuCoordinator(std::shared_ptr<shell::AppConfiguration> appConfig,
        std::weak_ptr<FiguresReaderDelegate> delegate, bool isSideloaded);

private:
    void buildTopMenu();
    void goBack();
    // Sizes the panel, and the open menu window with it, to a page of the
    // given height; the window keeps its top edge.
    void fitPanel(int contentHeight);
    bool flashcardsOffered() const;

    std::weak_ptr<FiguresReaderDelegate> delegate_;
    std::shared_ptr<KRPopupMenuLocation> currentLoc_;
    std::vector<std::shared_ptr<flashcards::FlashcardDeckViewModel>> decks_;
    std::unique_ptr<popups::Popups> currentPopup_;
    std::shared_ptr<shell::AppConfiguration> appConfig_;
    bool isSideloaded_ = false;
    int topHeight_ = topMenuHeightNoFlashcards;
    QPointer<popups::RoundWrapperViewController> topPanel_;
    QPointer<popups::PopupPanelViewController> panelViewController_;
    QPointer<popups::NoScrollStackViewController> noScrollStackViewController_;
    QPointer<panels::PanelPaneViewController> panelPaneViewController_;
    QPointer<popups::PopupHeaderViewController> deckHeader_;
    QPointer<popups::SingleButtonViewController> viewImageRow_;
    QPointer<popups::OneButtonViewController> addToFlashcardRow_;
    std::vector<QPointer<popups::SingleButtonViewController>> deckRows_;
};

} // namespace figures
