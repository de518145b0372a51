/*
 * Supplies the shared fixture for the options popup tests: a scripted book and page view, a reader
 * view model over a fresh store, and a coordinator that records commands instead of running them.
 * SetUp() installs a test scheduler as the main clock, so delayed work runs only when a test
 * advances it. A derived fixture must call makeModel() itself, after SetUp() has created the parts
 * it joins.
 */
#pragma once

#include "platform/MainClock.h"
#include "reader/core/model/NullReaderCoordinator.h"
#include "reader/core/model/ReaderModelTestSupport.h"
#include "rx/TestScheduler.h"
#include "support/StubBook.h"

#include <QApplication>
#include <QObject>
#include <QPushButton>
#include <QTest>

namespace optionstest {

// A book whose kind and side-loading the test chooses.
class ScriptedBook : public testsupport::StubBook {
public:
    ScriptedBook()
        : StubBook(QStringLiteral("9780000000093"))
    {
        bookVersion = QStringLiteral("1");
    }
};

// The reader coordinator as the popups see it: it records the commands.
class FakeCoordinator : public QObject, public readertest::NullReaderCoordinator {
public:
    std::shared_ptr<reader::ReaderViewModel> model;
    QStringList calls;
    std::vector<bool> continuous;
    std::vector<bool> fast;
    // Declared after the vectors and so destroyed before them, ending the subscriptions that write
    // into them.
    rx::DisposeBag bag;

    FakeCoordinator()
    {
        _continuousScrollIsOn.asObservable()
            .subscribe([this](bool on) { continuous.push_back(on); })
            .disposed(bag);
        _fastHighlightingIsOn.asObservable().subscribe([this](bool on) { fast.push_back(on); }).disposed(bag);
    }

    std::shared_ptr<reader::ReaderViewModel> readerViewModel() const override { return model; }
    void showViewOptions(QAbstractButton*, const QImage&) override { calls << "showViewOptions"; }
    void showGoToPage() override { calls << "showGoToPage"; }
    void fitWidth() override { calls << "fitWidth"; }
    void fitHeight() override { calls << "fitHeight"; }
    // arg() prints a double without trailing zeros, so a scale of 2.0 is recorded as "setScale 2".
    void setScale(double scale) override { calls << QStringLiteral("setScale %1").arg(scale); }
    void refreshReaderAppearance() override { calls << "refreshReaderAppearance"; }
};

// A reader view model over a scripted page view and a fresh store.
class ReaderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::MainClock::install(&scheduler);
        book = std::make_shared<ScriptedBook>();
        bookModel = std::make_shared<readertest::BookModel>(book);
        pageView = std::make_shared<readertest::ScriptedPageView>();
        coordinator = std::make_unique<FakeCoordinator>();
    }
    void TearDown() override
    {
        // The coordinator shares ownership of the model, so it is released first. The clock is
        // uninstalled last, while the scheduler member still exists.
        coordinator.reset();
        model.reset();
        platform::MainClock::install(nullptr);
    }

    // Kept out of SetUp() so that a test can adjust the book and page view first. Calling it again
    // replaces the model in both the fixture and the coordinator.
    void makeModel()
    {
        model = reader::ReaderViewModel::make(bookModel, pageView, storage.root, "user-1");
        coordinator->model = model;
    }

    rx::TestScheduler scheduler;
    readertest::Storage storage;
    std::shared_ptr<ScriptedBook> book;
    std::shared_ptr<readertest::BookModel> bookModel;
    std::shared_ptr<readertest::ScriptedPageView> pageView;
    std::shared_ptr<reader::ReaderViewModel> model;
    std::unique_ptr<FakeCoordinator> coordinator;
};

} // namespace optionstest
