#pragma once

// The feature panels of one book tab, each made on first use and kept for
// the tab's life: the notebook (the table-based one on systems before
// 10.13), the flashcards and the figures panels, the menu of a clicked page
// image and the figure viewers. The panels are given the text ranges they
// cover (an assignment's; none: the whole book).

#include "engine/books/KRBookLocation.h"
#include "reader/core/model/ReaderBookModel.h"
#include "reader/notebook/NotebookCoordinator.h"
#include "windows/LibraryModels.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FlashcardsProtocol;
class SessionProtocol;
class StorageEntityProtocol;

namespace shell {
class AppConfiguration;
}

namespace windows {
class WindowManager;
}

namespace notebook {
class NotebookCoordinatorOld;
class NotebookReaderDelegate;
} // namespace notebook

namespace flashcards {
class FlashcardsCoordinator;
}

namespace figures {
class FiguresCoordinator;
class FigureContextMenuCoordinator;
class FiguresReaderDelegate;
class FigureViewerViewController;
} // namespace figures

namespace reader {

class ReaderPanelFactory {
public:
    struct Arguments {
        std::shared_ptr<windows::BookViewModel> bookViewModel;
        std::shared_ptr<ReaderBookModel> bookModel;
        std::shared_ptr<shell::AppConfiguration> appConfig;
        std::shared_ptr<SessionProtocol> session;
        std::shared_ptr<StorageEntityProtocol> appStorageRoot;
        std::shared_ptr<StorageEntityProtocol> userStorageEntity;
        std::shared_ptr<FlashcardsProtocol> flashcards;
        // Opens and closes the book's review tab.
        std::weak_ptr<windows::WindowManager> windowManager;
        // The tab's notebook of the book's highlights.
        std::shared_ptr<NotebookViewModel2> notebookViewModel;
        // What the panels ask of the reader.
        std::shared_ptr<notebook::NotebookReaderDelegate> notebookReader;
        std::shared_ptr<figures::FiguresReaderDelegate> figuresReader;
        // Where the reader is (the figure picker opens at its chapter).
        std::function<std::optional<KRBookLocation>()> readerLocation;
        // The book's decks arrived or changed: their titles, newest first.
        std::function<void(const QStringList&)> decksChanged;
        // The text ranges the panels cover (an assignment's); empty: the
        // whole book.
        std::function<std::vector<KRBookTextRange>()> pageFilter;
        // The book as the log names it.
        QString description;
    };

    explicit ReaderPanelFactory(Arguments arguments);
    ~ReaderPanelFactory();

    // A fresh notebook of the book's highlights (for an assignment's
    // ranges); the tab's own without a book.
    std::shared_ptr<NotebookViewModel2> makeNotebookViewModel() const;

    notebook::NotebookCoordinator* notebookCoordinator();
    notebook::NotebookCoordinatorOld* notebookCoordinatorOld();
    // The notebook panel for the reported system, given the current ranges.
    platform::ViewController* notebookPanel();
    // Null without a flashcards service.
    std::shared_ptr<flashcards::FlashcardsCoordinator> flashcardsCoordinator();
    // The one made so far, if any.
    const std::shared_ptr<flashcards::FlashcardsCoordinator>& madeFlashcardsCoordinator() const
    {
        return flashcardsCoordinator_;
    }
    std::shared_ptr<figures::FiguresCoordinator> figuresCoordinator();
    std::shared_ptr<figures::FigureContextMenuCoordinator> figureMenu();
    // A new viewer populated for this book; the caller shows it.
    figures::FigureViewerViewController* makeFigureViewer();

    // The current ranges into every panel made so far (those made later
    // read them when made).
    void pushPageFilter();

private:
    static std::shared_ptr<NotebookViewModel2> makeNotebookViewModel(const Arguments& arguments);
    notebook::NotebookCoordinator::Arguments notebookArguments() const;
    std::vector<KRBookTextRange> pageFilter() const;

    Arguments args_;
    std::unique_ptr<notebook::NotebookCoordinator> notebookCoordinator_;
    std::unique_ptr<notebook::NotebookCoordinatorOld> notebookCoordinatorOld_;
    std::shared_ptr<flashcards::FlashcardsCoordinator> flashcardsCoordinator_;
    std::shared_ptr<figures::FiguresCoordinator> figuresCoordinator_;
    std::shared_ptr<figures::FigureContextMenuCoordinator> figureMenu_;
};

} // namespace reader
