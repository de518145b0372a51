#pragma once

// The figures panel's two headers and its chapter views.

#ifndef Q_MOC_RUN
#include "platform/ViewController.h"
#include "popups/KRStack.h"
#include "reader/figures/model/FigureListViewModel.h"
#include "rx/Rx.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/text/FocusProtocol.h"
#include "toolkit/text/SearchFields.h"
#endif

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <functional>

namespace figures {

// The top header: title, search field with recents, clear and "Cancel",
// the figure count and the sort button. Callbacks run on the next turn of
// the main loop.
class HeaderForFigureChaptersViewController : public platform::ViewController, public toolkit::FocusProtocol {
    Q_OBJECT
public:
    static inline const QString recentsName = QStringLiteral("LibraryToolbarSearch");

    explicit HeaderForFigureChaptersViewController(QObject* parent = nullptr);

    void setup(const QString& title, const QString& toolTip, const QString& placeholder, const QString& count,
        const QImage& filterImage, const QString& filterToolTip, std::function<void()> searchFocusedMethod,
        std::function<void(const QString&)> performSearchMethod, std::function<void()> searchCanceledMethod,
        std::function<void(QPushButton*)> filterMethod);
    void focusSearchFieldLater();
    void setSearchText(const QString& text);
    void setCancelVisible(bool visible);
    void cancelSearch();
    void setCount(const QString& count);

    QPointer<QLabel> headerLabel;
    QPointer<toolkit::FocusEventSearchField> searchField;
    int searchFieldTrailingConstraint = 10;
    QPointer<toolkit::BasicButton> inFieldCancelSearchButton;
    QPointer<toolkit::BasicButton> cancelSearchButton;
    QPointer<QLabel> countLabel;
    QPointer<QPushButton> filterButton;

    void onFocus(QWidget* sender, const toolkit::Context& context) override;

protected:
    void loadView() override;

private:
    void searchFieldAction();
    void searchDidFocus();
    void later(std::function<void()> fn);

    std::function<void()> searchFocusedMethod_;
    std::function<void(const QString&)> performSearchMethod_;
    std::function<void()> searchCanceledMethod_;
    std::function<void(QPushButton*)> filterMethod_;
};

// The chapter page's header: a back button with the panel title, the
// chapter title, its count and the sort button.
class HeaderForFiguresViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit HeaderForFiguresViewController(QObject* parent = nullptr);

    void setup(const QString& title, const QString& backToolTip, const QColor& tintColor,
        const QString& chapterTitle, const QString& chapterToolTip, const QString& count,
        const QImage& filterImage, const QString& filterToolTip, std::function<void()> ascendMethod,
        std::function<void(QPushButton*)> filterMethod);
    void focusBackButtonLater();

    QPointer<toolkit::BasicButton> headerWithBackLabel;
    QPointer<QLabel> chapterLabel;
    QPointer<QLabel> countLabel;
    QPointer<QPushButton> filterButton;

protected:
    void loadView() override;

private:
    std::function<void()> ascendMethod_;
    std::function<void(QPushButton*)> filterMethod_;
};

// A chapter's figures: a title row over a grid of figure tiles. With a
// scroll view (the chapter page) or as tall as its tiles (a search section).
class ChapterFiguresViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr double headerHeight = 53.0;
    static constexpr double itemsHeight = 166.0;

    explicit ChapterFiguresViewController(bool scrolling, QObject* parent = nullptr);

    void configure(const QString& title, const QString& toolTip, const QString& trailingText,
        std::any context, const FigureList& figures, popups::KRStackDataSource* dataSource,
        const QString& scrollAccessibilityLabel = {}, const QString& scrollAccessibilityHelp = {});
    void updateVisibleRect();

    QPointer<QLabel> mainTextField;
    QPointer<QLabel> trailingTextField;
    QPointer<QFrame> bottomLine;
    QPointer<QScrollArea> scrollView;
    QPointer<QWidget> itemsView;
    double itemsViewHeightConstraint = 0;
    const std::shared_ptr<popups::KRStack>& krStack() const { return krStack_; }
    // Told when the view's height followed its tiles (a search section's
    // list lays out again).
    std::function<void()> onHeightChanged;

protected:
    void loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resized(std::optional<double> height);
    void applyHeights();

    const bool scrolling_;
    std::shared_ptr<popups::KRStack> krStack_;
};

// One chapter block of the search results.
class ChapterFiguresSearchViewController : public ChapterFiguresViewController {
    Q_OBJECT
public:
    explicit ChapterFiguresSearchViewController(QObject* parent = nullptr)
        : ChapterFiguresViewController(false, parent)
    {
    }
};

} // namespace figures
