#pragma once

// The set-up the library's benchmarks share: a generated book in the cloud,
// a coordinator that does nothing, a stopwatch and a way to let queued work
// run.

#include "library/model/LibraryCoordinatorProtocol.h"

#include "engine/books/KRBook.h"

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QImage>

#include <functional>
#include <memory>

namespace benchlib {

inline double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

inline void settle(int rounds)
{
    for (int i = 0; i < rounds; ++i)
        QApplication::processEvents();
}

// The identifier of the generated book of the given index.
inline QString bookId(int index)
{
    return QStringLiteral("978%1").arg(index, 10, 10, QLatin1Char('0'));
}

// A book in the cloud, known by its identifier, title and author, with a
// plain cover of its own colour.
class GeneratedBook : public BookProtocol {
public:
    GeneratedBook(int index, QString title, QString author, QColor cover, bool pageLabels)
        : id_(bookId(index))
        , title_(std::move(title))
        , author_(std::move(author))
        , cover_(cover)
        , pageLabels_(pageLabels)
    {
    }
    QString identifier() const override { return id_; }
    bool isSideLoaded() const override { return false; }
    bool isOnDevice() const override { return false; }
    bool hasPageLabels() const override { return pageLabels_; }
    bool hasFigures() const override { return false; }
    int contentKind() const override { return 1; }
    std::optional<KRBookMetadata> metadata() const override
    {
        KRBookInfo info;
        info.identifier = id_;
        info.title = title_;
        info.authors = QStringList { author_ };
        return KRBookMetadata(info);
    }
    QString version() const override { return QStringLiteral("1"); }
    rx::Observable<std::pair<float, bool>> download(bool) override
    {
        return rx::never<std::pair<float, bool>>();
    }
    void deleteFromDevice() override { }
    rx::Observable<KRBookVersionRecord> versionCheck(bool) override
    {
        return rx::just(KRBookVersionRecord { false });
    }
    QString getPageLabel(const KRBookLocation&) const override { return {}; }
    QString getChapterTitle(const KRBookLocation&) const override { return {}; }
    rx::Observable<std::shared_ptr<KRImage>> loadCoverImage() override
    {
        QImage cover(150, 200, QImage::Format_RGB32);
        cover.fill(cover_);
        return rx::just(std::make_shared<KRImage>(cover));
    }

private:
    QString id_;
    QString title_;
    QString author_;
    QColor cover_;
    bool pageLabels_;
};

// The coordinator the screens talk to: it does nothing unless a benchmark
// overrides a call.
class QuietCoordinator : public library::LibraryCoordinatorProtocol {
public:
    void downloadOrOpenBook(const std::shared_ptr<library::BookViewModel>&, bool) override { }
    bool confirmCancelDownload(const std::shared_ptr<library::BookViewModel>&) override { return false; }
    void removeDownload(const std::shared_ptr<library::BookViewModel>&) override { }
    void showInfoPanel(const std::shared_ptr<library::BookViewModel>&, const QString&,
        std::shared_ptr<library::BookContentSearchResultsViewModel>, const QString&, QWidget*) override
    {
    }
    void closeInfoPanel() override { }
    void copyURL(const std::shared_ptr<library::BookViewModel>&) override { }
    void showLibraryTab() override { }
    void showLibraryViewController() override { }
    void showClasses() override { }
    void showExplore() override { }
    void showAllAssignments() override { }
    bool hasClasses() const override { return false; }
    bool hasExplore() const override { return false; }
    bool notifyIfOffline(const QString&) override { return false; }
    void updateLibrary() override { }
    void showShop() override { }
    void libraryViewDidLayout() override { }
    void setAssignmentArchived(bool, const QString&) override { }
    void openAssignmentWithIdentifier(const QString&) override { }
};

} // namespace benchlib
