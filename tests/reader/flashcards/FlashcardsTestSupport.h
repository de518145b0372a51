#pragma once

// A reader tab over a book whose identifier has a deck in the fixture
// account, with the engine's page view and the real flashcard store of a
// signed-in session.

#include "engine/SessionTestSupport.h"
#include "reader/core/ReaderCoreTestSupport.h"
#include "reader/core/ReaderFactory.h"

#include "engine/study/KRFlashcards.h"
#include "reader/flashcards/FlashcardsCoordinator.h"
#include "shell/adapters/StudyProtocols.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace flashcardstest {

inline bool waitUntil(const std::function<bool()>& condition)
{
    return testsupport::waitUntil(condition, 10000);
}

class FlashcardsTab : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell::AnalyticsLogger::setShared(std::make_shared<shell::AnalyticsLogger>());
        ASSERT_TRUE(session.signIn());
    }
    void TearDown() override
    {
        if (panel && panel->currentPopup())
            panel->currentPopup()->close();
        panel.reset();
        coordinator.reset();
        window.reset();
    }

    // Opens the book in a reader tab of a shown window.
    void openTab(std::shared_ptr<BookProtocol> book, bool flashcardsEnabled = false)
    {
        bookViewModel = library::BookViewModel::make(
            std::move(book), nullptr, nullptr, nullptr, nullptr, rx::just(library::HighlighterList {}));
        reader::ReaderCoordinator::Arguments args;
        args.bookViewModel = bookViewModel;
        args.userIdentifier = "flashcards-user";
        args.flashcards = KRFlashcardsAdapter::wrap(session.session->currentUser()->getFlashcards());
        args.appStorageRoot = storage.root;
        args.userStorageEntity = storage.root->getOrCreateChild("flashcards-user");
        args.appConfig = std::make_shared<shell::AppConfiguration>();
        if (flashcardsEnabled)
            args.appConfig->setFlashcardsEnabled(true);
        args.makePageView
            = [](const std::shared_ptr<BookProtocol>& b) { return reader::makeEnginePageView(b); };
        coordinator = reader::ReaderCoordinator::make(args);
        ASSERT_TRUE(coordinator);
        window = readertest::showReaderTab(*coordinator, 1000, 760);
    }

    // Opens the flashcards panel as its tab button does and waits for its
    // decks (or its empty page).
    std::shared_ptr<flashcards::FlashcardsCoordinator> openPanel()
    {
        coordinator->readerViewModel()->_splitVCStatus.accept(
            reader::SplitViewControllerStatus::open(reader::SplitViewControllerMasterVCType::flashcards));
        panel = coordinator->flashcardsCoordinator();
        // The stack shows the first deck once it has laid out in its room.
        EXPECT_TRUE(waitUntil([&] {
            return (!panel->decks().empty() && panel->tileFor(panel->decks().front()->deck.uuid))
                || panel->nullScreen()->view()->isVisible();
        }));
        return panel;
    }

    // The card page is on top and its slide has ended.
    static bool cardPageShown(const std::shared_ptr<flashcards::FlashcardsCoordinator>& panel)
    {
        return panel->panelViewController()->visiblePage() == panel->cardPage()
            && !panel->panelViewController()->isAnimating() && panel->cardPage()->view()->isVisible();
    }

    // The deck as the store holds it now.
    TessalyTaskStatusWithResult<KRFlashcardDeckRecord> load(const QString& uuid)
    {
        auto answers = std::make_shared<std::vector<TessalyTaskStatusWithResult<KRFlashcardDeckRecord>>>();
        session.session->currentUser()->getFlashcards()->getDeckAsync(uuid,
            std::make_shared<KRTaskCallbackForFlashcardDeck>(
                [answers](
                    const TessalyTaskStatusWithResult<KRFlashcardDeckRecord>& s) { answers->push_back(s); }));
        EXPECT_TRUE(waitUntil([&] { return !answers->empty(); }));
        return answers->empty() ? TessalyTaskStatusWithResult<KRFlashcardDeckRecord> {} : answers->at(0);
    }
    KRFlashcardDeckRecord stored(const QString& uuid) { return load(uuid).value; }

    sessiontest::SessionHarness session;
    readertest::Storage storage;
    std::shared_ptr<windows::BookViewModel> bookViewModel;
    std::shared_ptr<reader::ReaderCoordinator> coordinator;
    std::shared_ptr<flashcards::FlashcardsCoordinator> panel;
    std::unique_ptr<QWidget> window;
};

} // namespace flashcardstest
