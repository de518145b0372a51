#pragma once

#include "engine/pageview/KRBookReaderProtocol.h"
#include "reader/core/model/ReaderBookModel.h"
#include "reader/core/model/ReaderTypes.h"
#include "reader/navigation/model/TTSViewModel.h"
#include "reader/navigation/model/TableOfContentsItemViewModel.h"
#include "reader/panels/model/PageLabelItem.h"
#include "rx/Rx.h"
#include "shell/adapters/StorageEntityProtocol.h"
#include "shell/adapters/StudyProtocols.h"
#include "shell/analytics/AnalyticsLogger.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace reader {

using PageLabelItemList = std::vector<PageLabelItem>;
using TitleAndLabel = std::pair<QString, QString>;

// The reader state of one open book tab: the open side panel, read-aloud,
// the navigation relays behind the location display, and the book's stored
// display settings with the operations that change them. Main thread only.
class ReaderViewModel : public rx::ReactiveViewModel,
                        public shell::AnalyticsLoggable,
                        public std::enable_shared_from_this<ReaderViewModel> {
public:
    // Key prefixes of the stored settings; each key is the prefix followed by
    // the book's identifier.
    static inline const QString bookFacingPagesKey = QStringLiteral("BookFacingPages");
    static inline const QString bookContentTextSize = QStringLiteral("BookContentTextSize");
    static inline const QString bookContentFontKey = QStringLiteral("BookContentFont");
    static inline const QString bookContentMarginKey = QStringLiteral("BookContentMargin");
    static inline const QString bookContentModeKey = QStringLiteral("BookContentMode");
    static inline const QString bookContentLineHeightKey = QStringLiteral("BookContentLineHeight");
    static inline const QString bookFastHighlightingKey = QStringLiteral("BookFastHighlighting");
    static inline const QString bookVerticalSwipeKey = QStringLiteral("BookVerticalSwipeKey");
    static inline const QString bookContinuousScrollingKey = QStringLiteral("BookContinuousScrolling");

    // The child entities of the user's storage that hold them.
    static inline const QString textSizeEntity = QStringLiteral("ContentTextSizeEntity");
    static inline const QString fontEntity = QStringLiteral("ContentFontNameEntity");
    static inline const QString marginEntity = QStringLiteral("ContentMarginEntity");
    static inline const QString modeEntity = QStringLiteral("ContentModeEntity");
    static inline const QString lineHeightEntity = QStringLiteral("ContentLineHeightEntity");
    static inline const QString fastHighlightingEntity = QStringLiteral("FastHighlightingEntity");
    static inline const QString continuousScrollingEntity = QStringLiteral("ContinuousScrollingEntity");
    static inline const QString facingPagesEntity = QStringLiteral("FacingPagesEntity");
    static inline const QString verticalSwipeEntity = QStringLiteral("VerticalSwipeIsOnUserDefaultKey");

    // The text size a reset returns to.
    static constexpr int defaultTextSize = 4;
    // The page request that raises the crash reporter's test crash while the
    // developer options are on.
    static inline const QString testCrashText = QStringLiteral("#testcrash#");

    // Reads the stored settings and applies them to the page view. The book
    // view model is held weakly; it outlives the reader.
    static std::shared_ptr<ReaderViewModel> make(std::weak_ptr<ReaderBookModel> bookViewModel,
        std::shared_ptr<KRBookReaderProtocol> navigationProtocol,
        std::shared_ptr<StorageEntityProtocol> appStorageRoot, const QString& userIdentifier,
        std::shared_ptr<FlashcardsProtocol> flashcards = nullptr);
    ~ReaderViewModel() override;

    const std::shared_ptr<KRBookReaderProtocol> navigationProtocol;
    std::shared_ptr<StorageEntityProtocol> userLevelStorage;
    // Set for a book, each giving its list while it is the one the reader
    // follows: the page labels once the book is known to have them, else the
    // flattened contents.
    std::optional<rx::Observable<PageLabelItemList>> pageLabels;
    std::optional<rx::Observable<TableOfContentsItemList>> flattenedTOCItems;

    rx::BehaviorRelay<bool> _ttsIsOn { false };
    rx::BehaviorRelay<SplitViewControllerStatus> _splitVCStatus { SplitViewControllerStatus::closed(
        SplitViewControllerMasterVCType::none) };
    const std::weak_ptr<ReaderBookModel> bookViewModel;
    rx::BehaviorRelay<std::optional<KRBookLocation>> _navigationDestination { std::nullopt };
    rx::BehaviorRelay<float> _scrubberValue { 0.0f };
    rx::BehaviorRelay<std::optional<QString>> _canGoBack { std::nullopt };
    rx::BehaviorRelay<std::optional<KRBookLocation>> _previousLocation { std::nullopt };
    rx::BehaviorRelay<std::optional<QString>> _canGoForward { std::nullopt };
    rx::BehaviorRelay<std::optional<QString>> _errorMessages { std::nullopt };
    rx::BehaviorRelay<std::optional<TitleAndLabel>> _scrubbingToastText { std::nullopt };
    // The font chooser's entries in font order, localised.
    const QStringList fontItems;
    rx::BehaviorRelay<rx::Unit> _contentControlsChanged { rx::Unit() };
    bool showPublisherContentControls = false;
    rx::BehaviorRelay<bool> _isContinuousScrollingOn { false };
    rx::BehaviorRelay<double> _scaleValue { 0.0 };
    rx::BehaviorRelay<std::optional<KRBookLocation>> navigationEvents { std::nullopt };
    rx::BehaviorRelay<std::optional<KRBookLocation>> scrollEvents { std::nullopt };

    rx::DisposeBag textSizeBag;
    rx::DisposeBag fontSelectionBag;
    rx::DisposeBag marginBag;
    rx::DisposeBag modeBag;
    rx::DisposeBag lineHeightBag;
    rx::DisposeBag fastHighlightingBag;
    rx::DisposeBag continuousScrollingBag;
    rx::DisposeBag resetToDefaultBag;
    rx::DisposeBag navigationEventsBag;
    rx::DisposeBag navigationInputBag;
    rx::DisposeBag readerTabBarBindingsBag;

    // The page request raises the test crash only while this is on (the
    // application targets the development service).
    bool developerOptionsEnabled = false;
    std::function<void()> testCrash;
    // The read-aloud engine the read-aloud view model is made over; the
    // page view's speech controller unless replaced before first use.
    std::function<std::shared_ptr<SpeechControllerProtocol>()> speechControllerSource;

    // Made on first use, then kept.
    std::shared_ptr<TTSViewModelProtocol> ttsViewModel();
    rx::Observable<bool> continuousScrollingIsOnDriver();
    // Chapter title and page label of the location being read.
    rx::Observable<TitleAndLabel> pageIndicator();

    // Stored settings, read afresh on every call.
    int savedTextSize() const;
    int savedFont() const;
    std::optional<int> savedMode() const;
    std::optional<double> savedLineHeight() const;
    std::optional<double> savedMargin() const;
    bool savedFastHighlighting() const;
    bool savedContinuousScrolling() const;
    bool hasContentSettings();

    // Setting commands.
    void applySavedContentSettings();
    void bindTextSize(rx::Observable<int> sizes);
    void bindMargin(rx::Observable<float> margins);
    void bindMode(rx::Observable<int> modes);
    void bindLineHeight(rx::Observable<float> lineHeights);
    void bindFastHighlighting(rx::Observable<bool> values);
    void bindContinuousScrolling(rx::Observable<bool> values);
    void bindResetToDefault(rx::Observable<rx::Unit> resets);
    // A row of the font chooser (a position in fontItems).
    void selectFont(int row);
    void bindFontSelection(rx::Observable<int> rows);
    void setTextSize(int size);
    void setFacingPages(bool facing);
    void fitWidth();
    void fitHeight();

    // Location lookups: the last entry that does not lie after the location,
    // the first entry when it lies before all of them.
    static std::optional<int> pageLabelIndex(
        const std::optional<KRBookLocation>& location, const PageLabelItemList& list);
    static std::optional<int> tocItemIndex(
        const std::optional<KRBookLocation>& location, const TableOfContentsItemList& list);
    // The entry at a fraction (0 the first, 1 the last) of the list.
    static std::optional<PageLabelItem> pageLabelItem(float fraction, const PageLabelItemList& list);
    static std::shared_ptr<TableOfContentsItemViewModel> tocItem(
        float fraction, const TableOfContentsItemList& list);
    // index / (count - 1); 0 without an index or with fewer than two entries.
    static float fraction(std::optional<int> index, std::size_t count);

    // Bindings of the book container and the panel tab bar.
    void bindNavigation(rx::Observable<KRBookLocation> didNavigate, rx::Observable<rx::Unit> historyCleared,
        rx::Observable<std::vector<KRBookLocation>> backNavigationLists,
        rx::Observable<KRBookLocation> didScroll);
    void bindScrubber(rx::Observable<float> value, rx::Observable<bool> scrubbing,
        rx::Observable<bool> released, rx::Observable<rx::Unit> trigger,
        rx::Observable<rx::Unit> secondTrigger);
    void bindGoToPage(rx::Observable<QString> requests);
    void bindTabSelection(rx::Observable<SplitViewControllerMasterVCType> taps);

    // What a typed or chosen page label does.
    void goToPage(const QString& text, const PageLabelItemList& labels);
    // The next panel status after a tap on a panel tab.
    static SplitViewControllerStatus statusAfterTap(
        const SplitViewControllerStatus& current, SplitViewControllerMasterVCType tapped);
    // The jump button's title for a location.
    QString jumpTitle(const KRBookLocation& location) const;

private:
    ReaderViewModel(std::weak_ptr<ReaderBookModel> bookViewModel,
        std::shared_ptr<KRBookReaderProtocol> navigationProtocol);
    void initialise(
        const std::shared_ptr<StorageEntityProtocol>& appStorageRoot, const QString& userIdentifier);

    QString bookIdentifier() const;
    QString analyticsIdentifier() const;
    std::shared_ptr<StorageEntityProtocol> settingEntity(const QString& name) const;
    QString key(const QString& prefix) const { return prefix + bookIdentifier(); }
    std::optional<double> savedChoice(const QString& entity, const QString& prefix,
        std::initializer_list<float> accepted, bool lineHeight) const;
    KRBookContentControls* publisherControls() const;
    void changeTextSize(int size);
    void changeContinuousScrolling(bool on);
    void resetToDefault();
    void updateJumpTargets(const KRBookLocation& current, const std::vector<KRBookLocation>& backList);
    // A history entry (where a screen page starts) and the place on that
    // page the page field showed: the last one shown, and the one of the
    // latest jump.
    struct ShownAtJump {
        KRBookLocation entry;
        KRBookLocation shown;
    };
    std::optional<ShownAtJump> lastShown_;
    std::optional<ShownAtJump> shownAtJump_;
    bool bookHasPageLabels() const;

    std::shared_ptr<TTSViewModelProtocol> ttsViewModel_;
    std::optional<rx::Observable<bool>> continuousScrollingDriver_;
    std::optional<rx::Observable<TitleAndLabel>> pageIndicator_;

    // What the page indicator, the scrubber and going to a page follow: the
    // page labels while the book is known to have them, else the contents.
    struct PageEntries {
        std::optional<PageLabelItemList> labels;
        std::optional<TableOfContentsItemList> items;
    };
    std::optional<rx::Observable<PageEntries>> entries_;
};

} // namespace reader
