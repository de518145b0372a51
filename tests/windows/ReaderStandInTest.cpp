/*
 * Checks what a ReaderCoordinator offers as a book tab's contents in two cases: a book file that
 * can be read gives the page viewer, and one that cannot gives a plain view with the title. Both
 * tests wrap a KRBook in a view model and look up widgets by object name.
 */
#include "EpubGenerator.h"
#include "engine/books/KRBook.h"
#include "engine/pageview/ViewerBookViewController.h"
#include "shell/adapters/BookProtocol.h"
#include "support/TestEnvironment.h"
#include "windows/TabScreens.h"

#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

TEST(ReaderStandIn, ABookOnTheDeviceShowsItsPages)
{
    const QString path = QDir(testsupport::scratchDir()).filePath(QStringLiteral("stand-in.epub"));
    // A real file is written first, because the book is then loaded from this path.
    ASSERT_TRUE(epubgen::writeEpub(epubgen::sampleBook(), path));
    auto book = KRBook::fromFile(path);
    windows::ReaderCoordinator reader(library::BookViewModel::make(
        KRBookAdapter::wrap(book), nullptr, nullptr, nullptr, nullptr, rx::just(library::HighlighterList {})));
    auto* contents = reader.bookTabContentsViewController();
    ASSERT_NE(dynamic_cast<ViewerBookViewController*>(contents), nullptr);
    EXPECT_NE(contents->view()->findChild<QWidget*>(QStringLiteral("pageDocument")), nullptr);
}

TEST(ReaderStandIn, ABookThatCannotBeOpenedShowsItsTitle)
{
    KRBookInfo info;
    info.identifier = QStringLiteral("missing-book");
    info.title = QStringLiteral("A Missing Book");
    // Nothing in this test creates the file, so the title can come only from the info, not from
    // the book's contents.
    info.filePath = QDir(testsupport::scratchDir()).filePath(QStringLiteral("not-there.epub"));
    windows::ReaderCoordinator reader(
        library::BookViewModel::make(KRBookAdapter::wrap(std::make_shared<KRBook>(info)), nullptr, nullptr,
        nullptr, nullptr, rx::just(library::HighlighterList {})));
    auto* contents = reader.bookTabContentsViewController();
    // A null cast means the contents are some other controller than the page viewer.
    EXPECT_EQ(dynamic_cast<ViewerBookViewController*>(contents), nullptr);
    auto* title = contents->view()->findChild<QLabel*>(QStringLiteral("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("A Missing Book"));
}
