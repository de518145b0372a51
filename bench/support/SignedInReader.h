/*
 * Builds a throwaway catalogue in a temporary folder, starts a session on it and puts one book
 * into a live reader window. The constructor writes the files and creates the session, signIn()
 * logs the account in, and openTab() then builds the tab with the session's flashcards, so the
 * calls belong in that order. The panel calls need a tab that has opened. closeTab() takes down
 * the tab alone, while the destructor also lets go of the session before the folder is removed.
 */
#pragma once

// A reader tab as the application makes one for a signed-in account: a
// catalogue folder of one account and one book for the embedded book
// service, a session signed in to it (so the account's flashcard store is
// open, seeded with the catalogue's decks), and the reader coordinator of
// that book with the engine's page view, in a shown window.

#include "engine/books/KRBook.h"
#include "engine/service/LocalBookService.h"
#include "engine/service/PasswordHash.h"
#include "engine/session/KRSession.h"
#include "engine/session/KRSessionConfig.h"
#include "engine/session/KRUser.h"
#include "engine/storage/KRAppDataStore.h"
#include "library/model/BookViewModel.h"
#include "reader/core/ReaderCoordinator.h"
#include "reader/core/ReaderFactory.h"
#include "shell/adapters/BookProtocol.h"
#include "shell/adapters/StorageEntityProtocol.h"
#include "shell/adapters/StudyProtocols.h"
#include "shell/config/AppConfiguration.h"
#include "support/RunUntil.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <memory>

namespace bench {

// Keeps the fraction that QElapsedTimer::elapsed() would drop: 2,500,000 ns come back as 2.5, not
// 2.
inline double msSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

class SignedInReader {
public:
    // The same two constants go into accounts.json and into signIn(), so the sign-in matches the
    // account written. userName also names the account's child entity in the reader's store.
    static inline const QString userName = QStringLiteral("bench");
    static inline const QString password = QStringLiteral("bench password");

    // The book file is copied into the catalogue under the identifier; the
    // decks (catalogue deck objects) seed the account's flashcard store.
    SignedInReader(const QString& bookFile, const QString& identifier, const QJsonArray& decks = {})
        : identifier_(identifier)
    {
        writeCatalogue(bookFile, decks);
        appConfig_ = std::make_shared<shell::AppConfiguration>();
        appConfig_->setFlashcardsEnabled(true);
        config_ = std::make_shared<KRSessionConfig>(appConfig_);
        config_->setStorageRoot(dir_.filePath(QStringLiteral("storage")));
        config_->setCatalogueFolder(catalogue());
        service_ = std::make_shared<engine::LocalBookService>(catalogue());
        session_
            = KRSession::createSession(std::make_shared<AppUpgradeDelegate>(*config_), config_, service_);
    }

    ~SignedInReader()
    {
        // The tab uses the session's flashcards, so it is taken down while the session still
        // exists. The other members follow after the body, in reverse order of declaration.
        closeTab();
        session_.reset();
    }

    // Signs in with the account's password; whether the session is signed in.
    bool signIn()
    {
        bool ended = false;
        bool failed = false;
        auto subscription = session_->currentUser()
                                ->signIn(userName, password)
                                .subscribe([](float) {},
                                    [&](const rx::Error&) {
                                        failed = true;
                                        ended = true;
                                    },
                                    [&] { ended = true; });
        // The outcome arrives through callbacks, so events have to be processed meanwhile; the
        // default limit is 30 seconds. An error sets both flags, so answered and failed are both
        // true and the result is false; a timeout leaves answered false.
        const bool answered = runUntil([&] { return ended; });
        // The callbacks hold references to the locals above. After a timeout one could still
        // arrive, so the subscription ends before they go out of scope.
        subscription.dispose();
        return answered && !failed;
    }

    // Opens the book in a reader tab of a shown window; false when the book
    // does not open.
    bool openTab(QSize windowSize = QSize(1100, 800))
    {
        book_ = KRBook::fromFile(QDir(catalogue()).filePath(QStringLiteral("cloud/book.epub")), identifier_);
        if (!book_)
            return false;
        book_->waitForIndex();
        store_ = KRAppDataStore::open(dir_.filePath(QStringLiteral("reader.sqlite")));
        auto root = KRStorageEntityAdapter::wrap(store_->getRoot());
        bookViewModel_ = library::BookViewModel::make(KRBookAdapter::wrap(book_), nullptr, nullptr, nullptr,
            nullptr, rx::just(library::HighlighterList {}));
        reader::ReaderCoordinator::Arguments args;
        args.bookViewModel = bookViewModel_;
        args.userIdentifier = userName;
        args.flashcards = KRFlashcardsAdapter::wrap(flashcards());
        args.appStorageRoot = root;
        args.userStorageEntity = root->getOrCreateChild(userName);
        args.appConfig = appConfig_;
        args.makePageView
            = [](const std::shared_ptr<BookProtocol>& b) { return reader::makeEnginePageView(b); };
        coordinator_ = reader::ReaderCoordinator::make(args);
        if (!coordinator_)
            return false;
        coordinator_->embedReaderView();
        window_ = std::make_unique<QWidget>();
        window_->resize(windowSize);
        // The window owns the layout, and addWidget() makes the reader's view a child of the
        // window.
        auto* layout = new QVBoxLayout(window_.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // By default a layout raises its window's minimum size to that of its content; with that,
        // a small windowSize could be enlarged.
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        layout->addWidget(coordinator_->bookTabContentsViewController()->view());
        window_->show();
        QApplication::processEvents();
        return true;
    }

    // Can be called twice, as happens when the destructor follows an explicit call: resetting an
    // empty pointer does nothing. The book, its store and the session stay, so openTab() can
    // follow again.
    void closeTab()
    {
        // The coordinator goes while the view still exists, because the window deletes its child
        // widgets with itself. A caller that keeps a copy of coordinator() holds it alive past the
        // window.
        coordinator_.reset();
        window_.reset();
        bookViewModel_.reset();
        QApplication::processEvents();
    }

    // Opens a side panel of the tab as its tab button does.
    void openPanel(reader::SplitViewControllerMasterVCType panel)
    {
        coordinator_->readerViewModel()->_splitVCStatus.accept(
            reader::SplitViewControllerStatus::open(panel));
    }
    void closePanel(reader::SplitViewControllerMasterVCType panel)
    {
        coordinator_->readerViewModel()->_splitVCStatus.accept(
            reader::SplitViewControllerStatus::closed(panel));
    }

    // Asked of the session at each call rather than kept, so it follows the current user. The
    // book, coordinator and window below are null until openTab() has set them.
    std::shared_ptr<KRFlashcards> flashcards() const { return session_->currentUser()->getFlashcards(); }
    const std::shared_ptr<KRBook>& book() const { return book_; }
    const std::shared_ptr<reader::ReaderCoordinator>& coordinator() const { return coordinator_; }
    QWidget* window() const { return window_.get(); }
    QString catalogue() const { return dir_.filePath(QStringLiteral("catalogue")); }

private:
    static void writeJson(const QString& path, const QJsonObject& object)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }

    void writeCatalogue(const QString& bookFile, const QJsonArray& decks)
    {
        const QDir root(catalogue());
        QDir().mkpath(root.filePath(QStringLiteral("cloud")));
        if (!QFile::copy(bookFile, root.filePath(QStringLiteral("cloud/book.epub"))))
            std::fprintf(stderr, "could not copy %s into the catalogue\n", qPrintable(bookFile));
        writeJson(root.filePath(QStringLiteral("catalogue.json")),
            QJsonObject { { "signingKey", QString::fromLatin1(QByteArray(32, 'b').toBase64()) },
                { "audience", "reading-desk" }, { "serviceHosts", QJsonArray { "service.example.org" } } });
        writeJson(root.filePath(QStringLiteral("accounts.json")),
            QJsonObject { { "accounts",
                QJsonArray { QJsonObject {
                    { "userId", "bench-user" },
                    { "userName", userName },
                    { "email", "bench@example.org" },
                    { "displayName", "Bench Reader" },
                    { "firstName", "Bench" },
                    { "lastName", "Reader" },
                    { "anonymousId", "anon-bench" },
                    { "hasGroups", false },
                    { "hasAssets", false },
                    // Few rounds: the benchmark measures the reader, not the hash.
                    { "password", engine::PasswordHash::create(password, 1000).toJson() },
                    { "books", QJsonArray { identifier_ } },
                    { "decks", decks },
                } } } });
        // The id repeats the one in the account's "books" list, which ties the book to the
        // account, and "file" is the name the copy got in the cloud folder.
        writeJson(root.filePath(QStringLiteral("books.json")),
            QJsonObject { { "books",
                QJsonArray { QJsonObject { { "id", identifier_ }, { "file", "book.epub" }, { "version", "1" },
                    { "title", "Bench book" }, { "author", "A. Writer" } } } } });
    }

    // Declared first and so destroyed last: the temporary folder is removed only after the members
    // that work with files in it have been released.
    QTemporaryDir dir_;
    QString identifier_;
    std::shared_ptr<shell::AppConfiguration> appConfig_;
    std::shared_ptr<KRSessionConfig> config_;
    std::shared_ptr<engine::LocalBookService> service_;
    std::shared_ptr<KRSession> session_;
    std::shared_ptr<KRBook> book_;
    std::shared_ptr<KRAppDataStore> store_;
    std::shared_ptr<windows::BookViewModel> bookViewModel_;
    std::shared_ptr<reader::ReaderCoordinator> coordinator_;
    std::unique_ptr<QWidget> window_;
};

} // namespace bench
