/*
 * Drives one flashcard review: configure() hands in the coordinator and the models, startReview()
 * takes the kind of review, and the show, slide and flip methods switch the widgets between the
 * stages. The position lives in cardIndex and frontShowing, which these methods share, while
 * subscriptions sit in several dispose bags split by how long they last. Clicks, hover and text
 * commands come in through the toolkit protocols that the class implements.
 * platform::ViewController must stay first in the base list, because moc needs the QObject base
 * there. The model and Rx headers are hidden from moc, which needs only the class declaration.
 */
#pragma once

#include "platform/MainClock.h"
#include "platform/NotificationCenter.h"
#include "platform/ViewController.h"
#ifndef Q_MOC_RUN
#include "reader/flashcards/model/FlashcardDeckReviewViewModel.h"
#endif
#ifndef Q_MOC_RUN
#include "reader/flashcards/model/FlashcardDeckViewModel.h"
#endif
#ifndef Q_MOC_RUN
#include "rx/Rx.h"
#endif
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/buttons/DrawnButtons.h"
#include "toolkit/buttons/ProgressButtons.h"
#include "toolkit/buttons/StateButtons.h"
#include "toolkit/text/TextViews.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/ColorView.h"
#include "toolkit/views/Protocols.h"
#include "windows/TabScreens.h"

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <memory>
#include <optional>
#include <vector>

namespace shell {
// Naming the type is enough here, since the header only holds it through shared_ptr; code that
// calls into it needs the full definition.
class AppConfiguration;
}

namespace account {
class UserViewModel;
}

namespace flashcards {

// The content of a book's flashcard review tab: the study menu, the cards
// with their flip, slide and marks, the restart menu, the summary with its
// drifting stars, and the note that there is nothing to study. One per book;
// each deck opened for review configures it again.
class FlashcardReviewViewController : public platform::ViewController,
                                      public windows::FlashcardReviewScreenProtocol,
                                      public toolkit::MouseClickProtocol,
                                      public toolkit::TrackingProtocol,
                                      public toolkit::TextViewDelegate {
    Q_OBJECT
public:
    // Being inline, this has one definition however many sources include the header. It is still
    // built at program start, so static initialisers in other sources must not rely on it being
    // ready.
    static inline const QString storyboardIdentifier = QStringLiteral("FlashcardReviewViewController");
    static constexpr int starCount = 20;
    static constexpr double flipDuration = 0.5;
    // Half of flipDuration (0.25 of 0.5), so changing either one alone shifts the point within the
    // flip that this delay marks.
    static constexpr double faceDelay = 0.25;
    static constexpr double slideDuration = 0.5;
    static constexpr double slideCardDelay = 0.2;
    static constexpr double focusDelay = 1.0;
    static constexpr double hoverDuration = 0.3;
    static constexpr int maxTextLines = 10;

    explicit FlashcardReviewViewController(QObject* parent = nullptr);
    ~FlashcardReviewViewController() override;

    // Registers the screen in the "Reader" storyboard (once).
    static void registerStoryboardScene();

    // Outlets.
    QPointer<toolkit::BasicView> theView;
    // The QPointers do not own their widgets and turn null once the widget is destroyed, so test
    // them before use, above all in callbacks that run late.
    QPointer<toolkit::BasicView> flashcardView;
    QPointer<toolkit::ButtonWithImageSpace> reviewAllButton;
    QPointer<toolkit::ButtonWithImageSpace> reviewWeakButton;
    QPointer<QWidget> ReviewWeakOrAllView;
    QPointer<toolkit::ClickMeTextView> textView;
    QPointer<QWidget> textScrollView;
    QPointer<toolkit::BasicButton> imageButton;
    QPointer<QProgressBar> imageLoadingProgressIndicator;
    double textViewScrollViewHeightConstraint = 0;
    QPointer<toolkit::ColorView> bottomBarView;
    QPointer<QLabel> deckTitleLabel;
    QPointer<QWidget> restartView;
    QPointer<toolkit::ButtonWithImageSpace> repeatButton;
    QPointer<toolkit::ButtonWithImageSpace> shuffleButton;
    QPointer<toolkit::ButtonWithImageSpace> resetButton;
    QPointer<toolkit::BasicButton> flipButton;
    QPointer<toolkit::BasicButton> doneButton;
    QPointer<toolkit::BasicButton> previousButton;
    QPointer<toolkit::BasicButton> nextButton;
    QPointer<toolkit::ImageTextStateButton> dontKnowButton;
    QPointer<toolkit::ImageTextStateButton> knowButton;
    QPointer<toolkit::BasicButton> bottomShuffleButton;
    QPointer<toolkit::BasicButton> bottomRepeatButton;
    QPointer<QLabel> xOfXLabel;
    QPointer<toolkit::PercentCircleView> percentCircle;
    QPointer<QLabel> percentCircleImage;
    // The summary.
    QPointer<toolkit::ColorView> summaryView;
    QPointer<toolkit::ColorView> summaryInnerView;
    QPointer<QLabel> summaryTitle;
    QPointer<QLabel> summaryDescription;
    QPointer<QLabel> dontKnowImage;
    QPointer<QLabel> unmarkedImage;
    QPointer<QLabel> knowImage;
    QPointer<QLabel> dontKnowCount;
    QPointer<QLabel> unmarkedCount;
    QPointer<QLabel> knowCount;
    QPointer<toolkit::BasicButton> closeButton;
    // Starts empty whatever starCount says, so loop over the vector's own size. An entry can turn
    // null by itself while the size stays the same.
    std::vector<QPointer<QLabel>> stars;
    // Nothing to study.
    QPointer<QWidget> emptyView;
    QPointer<QLabel> emptyLabel;
    QPointer<toolkit::BasicButton> emptyCloseButton;

    // Unlike the durations above, this is an ordinary member and can differ from one controller to
    // the next.
    double animationDuration = 5.0;

    // State.
    std::shared_ptr<shell::AppConfiguration> appConfig;
    int cardIndex = 0;
    int reviewCount = 0;
    bool frontShowing = true;
    bool waitingForCards = true;
    // Weak, so the review does not keep its coordinator alive; lock it at each use and expect null
    // once the coordinator is gone.
    std::weak_ptr<windows::ReaderCoordinatorProtocol> delegate;
    ReviewType reviewType = ReviewType::all;
    // Three states: empty means no direction is set, true means next, false means previous. A
    // plain if on it asks only whether a direction is set, so going back also passes; read the
    // value to learn which way.
    std::optional<bool> slidingToNext;
    // An empty optional means nothing is cached, which differs from a cached QImage that is itself
    // null. Neither cache records which card it came from.
    std::optional<QImage> cachedFrontImage;
    std::optional<QImage> cachedBackImage;
    std::shared_ptr<FlashcardCardReviewViewModel> flashcardCardReviewViewModel;
    std::shared_ptr<FlashcardDeckReviewViewModel> flashcardDeckReviewViewModel;
    std::shared_ptr<account::UserViewModel> userViewModel;
    std::shared_ptr<library::BookViewModel> bookViewModel;
    // The review's own deck view model (the panel's keeps its filter), and
    // the one the review was opened with.
    std::shared_ptr<FlashcardDeckViewModel> flashcardDeckViewModel;
    std::shared_ptr<FlashcardDeckViewModel> openedDeckViewModel;
    // The hover shadow of the card (2 resting, 12 hovered).
    double cardShadowRadius = 2;

    // windows::FlashcardReviewScreenProtocol
    void configure(std::weak_ptr<windows::ReaderCoordinatorProtocol> delegate,
        std::shared_ptr<shell::AppConfiguration> appConfig,
        std::shared_ptr<FlashcardDeckViewModel> flashcardDeckViewModel,
        std::shared_ptr<account::UserViewModel> userViewModel,
        std::shared_ptr<library::BookViewModel> bookViewModel) override;

    void setUpKeyViewLoop();
    void startReview(ReviewType type);
    void updateNextButtonTip();
    void reload();
    // Both counts are plain ints, so swapped arguments compile without a warning: known cards
    // first, then all cards.
    void showStudyMenu(int knownCount, int cardCount);
    void beginReview();
    void showFirstCard();
    void showFront();
    void showBack();
    void showMarks(ProficiencyType proficiency);
    void showStudyChoice(bool show);
    void showCard(bool show);
    void showRestartMenu(bool show);
    void showSummary(bool show);
    void showNothingToStudy(bool show);
    void updateProgress(bool visible, bool complete);
    void driftStars();
    void scatterStars();
    void slideToCard(bool toNext);
    void flipCard();
    void previousCard();
    void nextCard();
    // Relies on 0 standing for no timer, so whatever ends the timer must also put timer_ back to
    // 0, or this goes on answering true.
    bool timerRunning() const { return timer_ != 0; }
    // The summary's three counts: known, not known, not marked.
    struct SummaryCounts {
        int know = 0;
        int dontKnow = 0;
        int unmarked = 0;
    };
    // Returns a copy, so marks made afterwards do not show in it; ask again for fresh counts.
    SummaryCounts summaryCounts() const;

    // toolkit::MouseClickProtocol
    void onSingleClick(QWidget* sender, const toolkit::Context& context) override;
    // toolkit::TextViewDelegate: Tab leaves the card text along the loop.
    bool doCommandBySelector(toolkit::TextView* view, const QString& selector) override;
    // toolkit::TrackingProtocol
    void onMouseEntered(QWidget* view) override;
    void onMouseExited(QWidget* view, bool atRightWindowEdge) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;
    void viewWillDisappear() override;
    void viewDidLayout() override;
    // Qt calls this for objects the filter was installed on. Returning true swallows the event,
    // and false lets it travel on to the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindButtons();
    void bindReview();
    void showFace(bool front);
    // A load may finish after another face has come up, which faceSerial_ detects: a load begun at
    // 4 that ends when the count is 5 no longer matches. The card comes by reference, so a
    // callback that outlives the call needs its own copy of the pointer.
    void loadFaceImage(bool front, const std::shared_ptr<FlashcardCardReviewViewModel>& card);
    void clearCachedImages();
    void moveStars();
    void stopTimer();
    void fillSummary();
    void focusAndAnnounce(QWidget* target, const QString& message);
    // Tells the face shown; moves the focus to it when `takeFocus`.
    void announceFace(const QString& message, bool takeFocus);
    void closeReview();
    bool voiceOverEnabled() const;
    QColor themeColor8C() const;
    QColor themeColor9C() const;
    void layoutOverlay();
    // The list holds raw pointers that do not turn null, so build it when needed instead of
    // storing it.
    QList<QWidget*> keyViewLoop() const;

    // Members are destroyed in reverse order, so the bags go before the view models declared above
    // them, and subscriptions end while those models are still held. Moving the bags above the
    // models would undo that.
    rx::DisposeBag disposeBag_;
    rx::DisposeBag deckDisposeBag_;
    rx::DisposeBag flashcardDeckReviewDisposeBag_;
    // Kept apart from the deck's bags so that card subscriptions can be replaced without ending
    // those of the deck.
    rx::DisposeBag cardDisposeBag_;
    rx::DisposeBag imageDisposeBag_;
    rx::DisposeBag summaryDisposeBag_;
    platform::NotificationObservation proficiencyObservation_;
    platform::MainClock::TimerId timer_ = 0;
    // Counts the faces shown, so that a picture load answers only the face
    // that asked for it.
    std::uint64_t faceSerial_ = 0;
};

} // namespace flashcards
