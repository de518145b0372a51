#pragma once

#include "platform/MainClock.h"
#include "reader/core/model/ReaderCoordinatorProtocol.h"
#include "reader/core/model/ReaderModelTestSupport.h"
#include "rx/TestScheduler.h"

#include <QApplication>
#include <QObject>
#include <QPushButton>
#include <QTest>

namespace optionstest {

// A book whose kind and side-loading the test chooses.
class ScriptedBook : public BookProtocol {
public:
    int kind = 1;
    bool sideLoaded = false;

    QString identifier() const override { return "9780000000093"; }
    bool isSideLoaded() const override { return sideLoaded; }
    bool isOnDevice() const override { return true; }
    bool hasPageLabels() const override { return false; }
    bool hasFigures() const override { return false; }
    int contentKind() const override { return kind; }
    std::optional<KRBookMetadata> metadata() const override { return std::nullopt; }
    QString version() const override { return "1"; }
    rx::Observable<std::pair<float, bool>> download(bool) override
    {
        return rx::empty<std::pair<float, bool>>();
    }
    void deleteFromDevice() override { }
    rx::Observable<KRBookVersionRecord> versionCheck(bool) override
    {
        return rx::empty<KRBookVersionRecord>();
    }
    QString getPageLabel(const KRBookLocation&) const override { return {}; }
    QString getChapterTitle(const KRBookLocation&) const override { return {}; }
};

// The reader coordinator as the popups see it: it records the commands.
class FakeCoordinator : public QObject, public reader::ReaderCoordinatorProtocol {
public:
    std::shared_ptr<reader::ReaderViewModel> model;
    QStringList calls;
    std::vector<bool> continuous;
    std::vector<bool> fast;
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
    void setScale(double scale) override { calls << QStringLiteral("setScale %1").arg(scale); }
    void refreshReaderAppearance() override { calls << "refreshReaderAppearance"; }
    void copyCitationToPasteboard(const QString&) override { }
    void copyURLToPasteboard(const QString&) override { }
    void readAloud(const KRBookLocation&) override { }
    void goToBookmark(const KRBookLocation&) override { }
    void printPages(const QString&, const QString&) override { }
    void addBookmark() override { }
    void showCitations(QAbstractButton*, const QImage&) override { }
    void showCopyURL(QAbstractButton*, const QImage&) override { }
    void showPrintPage(QAbstractButton*, const QImage&) override { }
    void restorePageView() override { }
    void readerViewWillDisappear() override { }
    void showContinueToFullBook(const KRBookLocation&) override { }
    void positionHighlightMenu() override { }
    void dismissHighlightMenu() override { }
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
        coordinator.reset();
        model.reset();
        platform::MainClock::install(nullptr);
    }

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
