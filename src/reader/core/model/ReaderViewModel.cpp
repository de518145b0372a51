/*
 * Holds the reading state of one book and ties the page view to the user's stored settings and the
 * book's lists. Start-up puts stored settings into the page view and builds entries_, one shared
 * stream carrying either the page labels or the contents; the page indicator, scrubber, jump
 * titles and go-to-page field follow it. A location becomes a list index, then a fraction of the
 * list, and a fraction leads back to an entry. Scrubber and go-to-page only set
 * _navigationDestination, whose subscription moves the page view. Setting commands change the page
 * view and then store the value under the user's entity.
 */
#include "reader/core/model/ReaderViewModel.h"

#include "crash/Crashes.h"
#include "platform/Localization.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace reader {

namespace {

// Keeps the raw-value order of fontTitles, on which selectFont relies when it takes a chooser row
// for a font.
QStringList localisedFontTitles()
{
    QStringList items;
    for (const auto& title : fontTitles())
        items << platform::localized(title);
    return items;
}

// Moves delivery to the main scheduler, so that subscribers touch the page view and the relays
// there, whatever thread the source emits on.
template <class T> rx::Observable<T> onMain(const rx::Observable<T>& source)
{
    return source.observeOn(rx::MainScheduler::instance());
}

// Compares canonically composed forms, so an accented letter typed as one character matches the
// same letter stored as base letter plus combining mark. Case still counts: "XII" does not match
// "xii".
bool sameText(const QString& a, const QString& b)
{
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// Whether the location does not lie after the entry's location.
bool notAfter(const KRBookLocation& location, const KRBookLocation& entry)
{
    return location.compare(entry) != 2;
}

// The last entry whose location the current one is not before; the first
// entry with a location when the current one lies before all of them.
template <class List, class LocationOf>
std::optional<int> lastEntryNotAfter(const KRBookLocation& location, const List& list, LocationOf locationOf)
{
    std::optional<int> first;
    std::optional<int> last;
    // Walks the whole list without stopping early, so among several entries that qualify the one
    // latest in the list wins. With entries at positions 10, 20 and 30, position 25 gives index 1,
    // and position 5 gives index 0 through the fallback to first.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto entry = locationOf(list[i]);
        // Entries without a location can be neither the match nor the fallback, but they still
        // count in the index that is returned.
        if (!entry)
            continue;
        if (!first)
            first = int(i);
        if (notAfter(*entry, location))
            last = int(i);
    }
    return last ? last : first;
}

std::optional<KRBookLocation> locationOfLabel(const PageLabelItem& item)
{
    return item.collection.getBookLocation(item.token);
}

std::optional<KRBookLocation> locationOfTocItem(const std::shared_ptr<TableOfContentsItemViewModel>& item)
{
    // A null entry is treated like one without a location, so the search steps over it.
    if (!item)
        return std::nullopt;
    return item->collection.getBookLocation(item->token);
}

// Maps a fraction to a list index, clamped to both ends. With five entries 0.5 gives floor(2.5) =
// 2, while 1.0 gives 5 and is clamped to 4. The count must not be 0, since count - 1 would wrap
// around, and the fraction must not be NaN; the callers rule out both first.
std::size_t indexAt(float fraction, std::size_t count)
{
    const double position = std::floor(double(count) * double(fraction));
    return std::size_t(std::clamp(position, 0.0, double(count - 1)));
}

} // namespace

ReaderViewModel::ReaderViewModel(
    std::weak_ptr<ReaderBookModel> bookViewModel, std::shared_ptr<KRBookReaderProtocol> navigationProtocol)
    : navigationProtocol(std::move(navigationProtocol))
    , bookViewModel(std::move(bookViewModel))
    , fontItems(localisedFontTitles())
    , testCrash([] { crash::Crashes::generateTestCrash(); })
{
    // The adapter shares the page view's ownership, so the controller lives
    // as long as its users.
    speechControllerSource
        = [page = this->navigationProtocol]() -> std::shared_ptr<SpeechControllerProtocol> {
        return std::make_shared<KRBookSpeechControllerAdapter>(
            std::shared_ptr<KRBookSpeechController>(page, &page->speechController()));
    };
}

ReaderViewModel::~ReaderViewModel() = default;

std::shared_ptr<ReaderViewModel> ReaderViewModel::make(std::weak_ptr<ReaderBookModel> bookViewModel,
    std::shared_ptr<KRBookReaderProtocol> navigationProtocol,
    std::shared_ptr<StorageEntityProtocol> appStorageRoot, const QString& userIdentifier,
    std::shared_ptr<FlashcardsProtocol> /*flashcards*/)
{
    // Built in two steps because initialise subscribes through weak_from_this, which is empty
    // until a shared_ptr owns the object. The constructor therefore must not subscribe anything
    // that needs it.
    std::shared_ptr<ReaderViewModel> model(
        new ReaderViewModel(std::move(bookViewModel), std::move(navigationProtocol)));
    model->initialise(appStorageRoot, userIdentifier);
    return model;
}

void ReaderViewModel::initialise(
    const std::shared_ptr<StorageEntityProtocol>& appStorageRoot, const QString& userIdentifier)
{
    // Without a storage root userLevelStorage stays null, and the model runs on defaults and
    // stores nothing.
    if (appStorageRoot)
        userLevelStorage = appStorageRoot->getOrCreateChild(userIdentifier);

    auto& page = *navigationProtocol;
    const auto continuous = settingEntity(continuousScrollingEntity);
    const bool storedContinuous = continuous && continuous->getBool(key(bookContinuousScrollingKey));
    // A stored "on" is reported only when the page view can scroll continuously at this moment;
    // the stored value itself is left as it was.
    _isContinuousScrollingOn.accept(storedContinuous && page.canSetContinuousScroll());

    const auto vertical = settingEntity(verticalSwipeEntity);
    page.setSwipeOrientationVertical(vertical && vertical->getBool(key(bookVerticalSwipeKey)));

    page.setFastHighlightMode(savedFastHighlighting());

    // A page view that cannot show facing pages gets no preference at all, not even "off".
    if (page.canSetFacingPages()) {
        const auto facing = settingEntity(facingPagesEntity);
        page.setPreferFacingPages(facing && facing->getBool(key(bookFacingPagesKey)));
    }

    // With no stored size (-1) the page view keeps the size it already has.
    if (const int size = savedTextSize(); size != -1)
        page.setTextSize(size);

    if (auto book = bookViewModel.lock()) {
        const auto labelsOf = [](ReaderBookModel& model) {
            return onMain(model.pageLabels())
                .filter([](const std::optional<KRPageLabelCollection>& labels) { return bool(labels); })
                .map([](const std::optional<KRPageLabelCollection>& labels) {
                    return pageLabelItems(*labels);
                });
        };
        const auto asLabels = [](const PageLabelItemList& list) {
            return PageEntries { list, std::nullopt };
        };
        const auto asItems = [](const TableOfContentsItemList& list) {
            return PageEntries { std::nullopt, list };
        };
        // Whether the book has page labels may be learnt after the tab is
        // made: the reader follows the contents until it is, and whichever
        // list the answer names from then on.
        const std::weak_ptr<ReaderBookModel> weakBook = book;
        // flatMapLatest drops the previous list's stream when the answer changes, so entries of
        // the old kind cannot arrive after the switch. The lambda holds the book model weakly,
        // because this stream is kept in the view model and would otherwise keep the book alive.
        // shareReplay(1) lets all users share one upstream subscription and hands the latest list
        // to those that subscribe later.
        entries_ = onMain(book->observeHasPageLabels())
                       .distinctUntilChanged()
                       .flatMapLatest([weakBook, labelsOf, asLabels, asItems](bool has) {
                           auto model = weakBook.lock();
                           if (!model)
                               return rx::empty<PageEntries>();
                           if (has)
                               return labelsOf(*model).map(asLabels);
                           return onMain(model->flattenedTableOfContents()).map(asItems);
                       })
                       .shareReplay(1);
        // Both derived streams are set together with entries_, and only if the book model was
        // alive; users must allow for their absence.
        pageLabels = entries_->filter([](const PageEntries& entries) { return bool(entries.labels); })
                         .map([](const PageEntries& entries) { return *entries.labels; });
        flattenedTOCItems = entries_->filter([](const PageEntries& entries) { return bool(entries.items); })
                                .map([](const PageEntries& entries) { return *entries.items; });
    }

    // The relay replays its current value on subscription. skip(1) drops that one, so that only
    // destinations set from now on move the page view.
    disposeBag.add(onMain(_navigationDestination.asObservable().skip(1))
                       .subscribe(rx::weakly(weak_from_this(),
                           [](ReaderViewModel& self, const std::optional<KRBookLocation>& location) {
                               if (location)
                                   self.navigationProtocol->navigate(*location);
                           })));

    // Runs after userLevelStorage is set, since the saved values are read from it.
    applySavedContentSettings();
}

// ---- identifiers and storage ------------------------------------------------

QString ReaderViewModel::bookIdentifier() const
{
    // Gives an empty string once the book model is gone or while it has no book.
    if (auto model = bookViewModel.lock())
        if (auto book = model->book())
            return book->identifier();
    return QString();
}

// Prefers the identifier in the book's metadata and falls back to the book's own; the result is
// empty without a book.
QString ReaderViewModel::analyticsIdentifier() const
{
    if (auto model = bookViewModel.lock())
        if (auto book = model->book()) {
            if (auto metadata = book->metadata())
                return metadata->getBookIdentifier();
            return book->identifier();
        }
    return QString();
}

bool ReaderViewModel::bookHasPageLabels() const
{
    auto model = bookViewModel.lock();
    return model && model->book() && model->hasPageLabels();
}

// Null when there is no user-level storage. The callers check for it, so reads fall back to a
// default and writes are dropped.
std::shared_ptr<StorageEntityProtocol> ReaderViewModel::settingEntity(const QString& name) const
{
    return userLevelStorage ? userLevelStorage->getOrCreateChild(name) : nullptr;
}

// Gives the controls only after showPublisherContentControls was turned on, which
// hasContentSettings and resetToDefault do, and only while they are enabled. The saved values
// below use this as their second source, after the user's own choice.
KRBookContentControls* ReaderViewModel::publisherControls() const
{
    if (!showPublisherContentControls)
        return nullptr;
    auto* controls = navigationProtocol->contentControls();
    return controls && controls->areContentControlsEnabled() ? controls : nullptr;
}

// ---- stored settings --------------------------------------------------------

int ReaderViewModel::savedTextSize() const
{
    const auto entity = settingEntity(textSizeEntity);
    if (!entity)
        return -1;
    // A stored 0 counts as no stored size, so 0 can never be restored as a text size.
    const auto size = entity->getInt(key(bookContentTextSize));
    return size == 0 ? -1 : int(size);
}

int ReaderViewModel::savedFont() const
{
    // The user's stored font comes first, then the publisher's current one, then 0, the default
    // font. hasAttribute is asked because a stored 0 is a real choice here, unlike with the text
    // size.
    const auto entity = settingEntity(fontEntity);
    if (entity && entity->hasAttribute(key(bookContentFontKey)))
        return int(entity->getInt(key(bookContentFontKey)));
    if (auto* controls = publisherControls())
        return controls->getFont();
    return 0;
}

std::optional<int> ReaderViewModel::savedMode() const
{
    const auto entity = settingEntity(modeEntity);
    if (entity && entity->hasAttribute(key(bookContentModeKey)))
        return int(entity->getInt(key(bookContentModeKey)));
    // Unlike the font, a mode has no default here: none tells hasContentSettings that neither
    // source has one.
    if (auto* controls = publisherControls())
        return controls->getMode();
    return std::nullopt;
}

// Reads a setting limited to a few values. The flag picks which of the publisher's values stands
// in when nothing is stored: the line height if true, the page margin if false.
std::optional<double> ReaderViewModel::savedChoice(const QString& entityName, const QString& prefix,
    std::initializer_list<float> accepted, bool lineHeight) const
{
    const auto entity = settingEntity(entityName);
    if (entity && entity->hasAttribute(key(prefix))) {
        const double stored = entity->getFloat(key(prefix));
        // The setters widen a float to double for storage, so the value is narrowed again before
        // the exact comparison with the accepted floats.
        const float single = float(stored);
        if (std::find(accepted.begin(), accepted.end(), single) != accepted.end())
            return stored;
        // A stored value outside the list gives none and does not fall through to the publisher's
        // value. A stored line height of 3.0, for example, ends up as the 1.0 that
        // applySavedContentSettings puts in for none.
        return std::nullopt;
    }
    if (auto* controls = publisherControls())
        return double(lineHeight ? controls->getLineHeight() : controls->getPageMargin());
    return std::nullopt;
}

std::optional<double> ReaderViewModel::savedLineHeight() const
{
    return savedChoice(lineHeightEntity, bookContentLineHeightKey, { 1.0f, 1.5f, 2.0f }, true);
}

std::optional<double> ReaderViewModel::savedMargin() const
{
    return savedChoice(marginEntity, bookContentMarginKey, { 1.0f, 2.5f, 5.0f }, false);
}

bool ReaderViewModel::savedFastHighlighting() const
{
    const auto entity = settingEntity(fastHighlightingEntity);
    return entity && entity->getBool(key(bookFastHighlightingKey));
}

bool ReaderViewModel::savedContinuousScrolling() const
{
    const auto entity = settingEntity(continuousScrollingEntity);
    return entity && entity->getBool(key(bookContinuousScrollingKey));
}

// Tells whether there is anything to apply, and as a side effect turns on
// showPublisherContentControls when the controls are enabled. From then on the saved values can
// fall back to the publisher's.
bool ReaderViewModel::hasContentSettings()
{
    auto* controls = navigationProtocol->contentControls();
    if (controls && controls->areContentControlsEnabled()) {
        showPublisherContentControls = true;
        return true;
    }
    // Asked directly and not through savedFont, which answers 0 both for a stored default font and
    // for nothing stored.
    const auto font = settingEntity(fontEntity);
    if (font && font->hasAttribute(key(bookContentFontKey)))
        return true;
    return savedTextSize() != -1 || savedMode() || savedLineHeight() || savedMargin();
}

// ---- setting commands -------------------------------------------------------

void ReaderViewModel::applySavedContentSettings()
{
    auto* controls = navigationProtocol->contentControls();
    // hasContentSettings has to run before the values are read below, because it sets the flag
    // that publisherControls checks.
    if (!controls || !hasContentSettings())
        return;
    // setAll takes every value at once, so whatever has neither a stored nor a publisher's value
    // goes out as font 0, line height 1.0, margin 1.0 or mode 0. The text size is not part of
    // this; initialise sets it on its own.
    controls->setAll(savedFont(), float(savedLineHeight().value_or(1.0)), float(savedMargin().value_or(1.0)),
        savedMode().value_or(0));
}

void ReaderViewModel::bindTextSize(rx::Observable<int> sizes)
{
    // A fresh bag ends the previous subscription, so binding again replaces the old source and one
    // change is not handled twice. The other bind methods with a bag of their own work the same
    // way.
    textSizeBag = rx::DisposeBag();
    textSizeBag.add(onMain(sizes).distinctUntilChanged().subscribe(
        rx::weakly(weak_from_this(), [](ReaderViewModel& self, int size) { self.changeTextSize(size); })));
}

// Applies each new margin to the publisher's controls and stores it. Without controls the value is
// dropped and not stored either, so storage holds no margin that was never applied through here.
void ReaderViewModel::bindMargin(rx::Observable<float> margins)
{
    marginBag = rx::DisposeBag();
    marginBag.add(onMain(margins).distinctUntilChanged().subscribe(
        rx::weakly(weak_from_this(), [](ReaderViewModel& self, float margin) {
            auto* controls = self.navigationProtocol->contentControls();
            if (!controls)
                return;
            controls->setPageMargin(margin);
            if (auto entity = self.settingEntity(marginEntity))
                entity->setFloat(double(margin), self.key(bookContentMarginKey));
            // Sent last, so that whoever reacts to the notice finds the new value both in the
            // controls and in storage.
            self._contentControlsChanged.accept(rx::Unit());
        })));
}

void ReaderViewModel::bindMode(rx::Observable<int> modes)
{
    modeBag = rx::DisposeBag();
    // Repeated values are filtered per binding only: after binding again, the first mode is
    // applied and stored even if it equals the last one.
    modeBag.add(onMain(modes).distinctUntilChanged().subscribe(
        rx::weakly(weak_from_this(), [](ReaderViewModel& self, int mode) {
            auto* controls = self.navigationProtocol->contentControls();
            if (!controls)
                return;
            controls->setMode(mode);
            if (auto entity = self.settingEntity(modeEntity))
                entity->setInt(mode, self.key(bookContentModeKey));
            self._contentControlsChanged.accept(rx::Unit());
        })));
}

void ReaderViewModel::bindLineHeight(rx::Observable<float> lineHeights)
{
    lineHeightBag = rx::DisposeBag();
    lineHeightBag.add(
        onMain(lineHeights)
            .distinctUntilChanged()
            .subscribe(rx::weakly(weak_from_this(), [](ReaderViewModel& self, float lineHeight) {
                auto* controls = self.navigationProtocol->contentControls();
                if (!controls)
                    return;
                controls->setLineHeight(lineHeight);
                // Stored as a double, from which savedChoice recovers the same float. Only 1.0,
                // 1.5 and 2.0 are accepted when it is read back.
                if (auto entity = self.settingEntity(lineHeightEntity))
                    entity->setFloat(double(lineHeight), self.key(bookContentLineHeightKey));
                self._contentControlsChanged.accept(rx::Unit());
            })));
}

// Needs no publisher's controls, because the mode belongs to the page view itself. Repeated values
// are not filtered out, so each one is set and stored again.
void ReaderViewModel::bindFastHighlighting(rx::Observable<bool> values)
{
    fastHighlightingBag = rx::DisposeBag();
    fastHighlightingBag.add(
        onMain(values).subscribe(rx::weakly(weak_from_this(), [](ReaderViewModel& self, bool on) {
            self.navigationProtocol->setFastHighlightMode(on);
            if (auto entity = self.settingEntity(fastHighlightingEntity))
                entity->setBool(on, self.key(bookFastHighlightingKey));
        })));
}

void ReaderViewModel::bindContinuousScrolling(rx::Observable<bool> values)
{
    continuousScrollingBag = rx::DisposeBag();
    // The first value after binding is taken as the source's present state and dropped. Otherwise
    // merely binding a source that replays its state would log an analytics event and write the
    // setting.
    continuousScrollingBag.add(onMain(values).skip(1).subscribe(rx::weakly(
        weak_from_this(), [](ReaderViewModel& self, bool on) { self.changeContinuousScrolling(on); })));
}

void ReaderViewModel::bindResetToDefault(rx::Observable<rx::Unit> resets)
{
    resetToDefaultBag = rx::DisposeBag();
    resetToDefaultBag.add(onMain(resets).subscribe(
        rx::weakly(weak_from_this(), [](ReaderViewModel& self, rx::Unit) { self.resetToDefault(); })));
}

void ReaderViewModel::bindFontSelection(rx::Observable<int> rows)
{
    fontSelectionBag = rx::DisposeBag();
    fontSelectionBag.add(onMain(rows).subscribe(
        rx::weakly(weak_from_this(), [](ReaderViewModel& self, int row) { self.selectFont(row); })));
}

void ReaderViewModel::selectFont(int row)
{
    // The chooser lists the fonts in font order: the row is the font.
    const auto font = fontNameFromRawValue(row);
    auto* controls = navigationProtocol->contentControls();
    // fontNameFromRawValue already rejects rows below 0 and above 6; the size check ties the row
    // to the list actually offered. A rejected row changes and stores nothing.
    if (!font || row >= fontItems.size() || !controls)
        return;
    controls->setFont(rawValue(*font));
    if (auto entity = settingEntity(fontEntity))
        entity->setInt(row, key(bookContentFontKey));
    _contentControlsChanged.accept(rx::Unit());
}

// The direct way in, past the filter for repeated values that bindTextSize puts before the same
// change.
void ReaderViewModel::setTextSize(int size)
{
    changeTextSize(size);
}

void ReaderViewModel::changeTextSize(int size)
{
    // Read before the new size is set, as the direction of the change is known only from the old
    // one. Going from 3 to 4 logs font_increase; an unchanged size logs nothing but is still set
    // and stored.
    const int current = navigationProtocol->textSize();
    const shell::AnalyticsParameters parameters { { QStringLiteral("qzid"), analyticsIdentifier() } };
    if (current < size)
        logEvent(shell::AnalyticsEvent::font_increase, parameters);
    else if (current > size)
        logEvent(shell::AnalyticsEvent::font_decrease, parameters);
    navigationProtocol->setTextSize(size);
    if (auto entity = settingEntity(textSizeEntity))
        entity->setInt(size, key(bookContentTextSize));
}

void ReaderViewModel::changeContinuousScrolling(bool on)
{
    logEvent(on ? shell::AnalyticsEvent::cscroll_on : shell::AnalyticsEvent::cscroll_off,
        { { QStringLiteral("qzid"), analyticsIdentifier() },
            { QStringLiteral("content"), QStringLiteral("pdf") } });
    navigationProtocol->setContinuousScroll(on);
    // The relay follows the page view's change, so observers of the driver are told once the page
    // view has been given the new state.
    _isContinuousScrollingOn.accept(on);
    if (auto entity = settingEntity(continuousScrollingEntity))
        entity->setBool(on, key(bookContinuousScrollingKey));
}

void ReaderViewModel::resetToDefault()
{
    // Logged before the check for controls, so the event counts the request even when there is
    // nothing to reset.
    logEvent(shell::AnalyticsEvent::CC_Reset, { { QStringLiteral("qzid"), analyticsIdentifier() } });
    auto* controls = navigationProtocol->contentControls();
    if (!controls)
        return;
    controls->resetAllToDefault();
    // Taken anew after the reset, because this flag decides whether the saved values may fall back
    // to the publisher's once the stored ones are gone.
    showPublisherContentControls = controls->areContentControlsEnabled();
    const std::pair<QString, QString> stored[] = { { fontEntity, bookContentFontKey },
        { modeEntity, bookContentModeKey }, { lineHeightEntity, bookContentLineHeightKey },
        { marginEntity, bookContentMarginKey }, { textSizeEntity, bookContentTextSize } };
    // The attributes are removed and not overwritten with defaults: a stored value, even a default
    // one, would keep taking precedence over the publisher's.
    for (const auto& [entityName, prefix] : stored) {
        if (auto entity = settingEntity(entityName); entity && entity->hasAttribute(key(prefix)))
            entity->removeAttribute(key(prefix));
    }
    // Goes straight to the page view, since changeTextSize would store the size again that was
    // just removed and log a size change.
    navigationProtocol->setTextSize(defaultTextSize);
    _contentControlsChanged.accept(rx::Unit());
}

void ReaderViewModel::setFacingPages(bool facing)
{
    navigationProtocol->setPreferFacingPages(facing);
    if (auto entity = settingEntity(facingPagesEntity))
        entity->setBool(facing, key(bookFacingPagesKey));
}

void ReaderViewModel::fitWidth()
{
    navigationProtocol->fitToWidth();
    logEvent(shell::AnalyticsEvent::fit_to_screen, { { QStringLiteral("qzid"), analyticsIdentifier() } });
}

void ReaderViewModel::fitHeight()
{
    navigationProtocol->fitToHeight();
    logEvent(shell::AnalyticsEvent::fit_to_screen, { { QStringLiteral("qzid"), analyticsIdentifier() } });
}

// ---- derived members --------------------------------------------------------

std::shared_ptr<TTSViewModelProtocol> ReaderViewModel::ttsViewModel()
{
    // Made on first use and then kept, so the subscription below is added only once and later
    // callers share the same object.
    if (ttsViewModel_)
        return ttsViewModel_;
    std::shared_ptr<BookProtocol> book;
    if (auto model = bookViewModel.lock())
        book = model->book();
    // The speech controller comes from a replaceable source and may be null, as may the book. The
    // on/off stream is filtered, so repeating the same state does not reach the view model twice.
    auto tts = TTSViewModel::make(book, speechControllerSource ? speechControllerSource() : nullptr,
        onMain(_ttsIsOn.asObservable()).distinctUntilChanged(), userLevelStorage);
    // Lets the speech side switch itself off: the request goes through _ttsIsOn, so other
    // observers of that state hear of it too.
    disposeBag.add(tts->_shouldTurnOffTTS.asObservable().subscribe(
        rx::weakly(weak_from_this(), [](ReaderViewModel& self, rx::Unit) { self._ttsIsOn.accept(false); })));
    ttsViewModel_ = tts;
    return ttsViewModel_;
}

rx::Observable<bool> ReaderViewModel::continuousScrollingIsOnDriver()
{
    if (!continuousScrollingDriver_)
        continuousScrollingDriver_ = onMain(_isContinuousScrollingOn.asObservable());
    return *continuousScrollingDriver_;
}

rx::Observable<TitleAndLabel> ReaderViewModel::pageIndicator()
{
    if (pageIndicator_)
        return *pageIndicator_;
    // Scrolling and navigating count alike; whichever reported last decides the page shown.
    auto locations = rx::merge(navigationEvents.asObservable(), scrollEvents.asObservable());
    const std::weak_ptr<ReaderViewModel> weak = weak_from_this();
    if (entries_) {
        // combineLatest also fires when the list changes, so labels that arrive late retitle the
        // current place without waiting for a movement. The lambda holds the model weakly, because
        // the stream is kept in the model and a strong pointer would form a cycle.
        pageIndicator_ = rx::combineLatest(locations, *entries_,
            [weak](const std::optional<KRBookLocation>& location, const PageEntries& entries) {
                if (!weak.lock())
                    return TitleAndLabel();
                if (entries.labels) {
                    const auto& list = *entries.labels;
                    // Goes from location to index to fraction and back to an entry, the same steps
                    // a scrubber position takes, so both name a page in the same way. An unknown
                    // location gives fraction 0 and with it the first entry.
                    const auto item
                        = pageLabelItem(fraction(pageLabelIndex(location, list), list.size()), list);
                    if (!item)
                        return TitleAndLabel();
                    return TitleAndLabel(item->collection.getChapterTitle(item->token),
                        item->collection.getPageLabel(item->token));
                }
                if (!entries.items)
                    return TitleAndLabel();
                const auto& list = *entries.items;
                const auto item = tocItem(fraction(tocItemIndex(location, list), list.size()), list);
                if (!item)
                    return TitleAndLabel();
                return TitleAndLabel(
                    item->collection.getTitle(item->token), item->collection.getPageLabel(item->token));
            }).shareReplay(1);
    } else {
        // Without a book there is nothing to follow, so a single blank title is all this stream
        // emits.
        pageIndicator_ = rx::just(TitleAndLabel());
    }
    return *pageIndicator_;
}

// ---- lookups ----------------------------------------------------------------

std::optional<int> ReaderViewModel::pageLabelIndex(
    const std::optional<KRBookLocation>& location, const PageLabelItemList& list)
{
    // None stands for "cannot tell", which fraction turns into 0. It also results when no entry in
    // the list has a location.
    if (!location || list.empty())
        return std::nullopt;
    return lastEntryNotAfter(*location, list, locationOfLabel);
}

std::optional<int> ReaderViewModel::tocItemIndex(
    const std::optional<KRBookLocation>& location, const TableOfContentsItemList& list)
{
    if (!location || list.empty())
        return std::nullopt;
    return lastEntryNotAfter(*location, list, locationOfTocItem);
}

std::optional<PageLabelItem> ReaderViewModel::pageLabelItem(float fraction, const PageLabelItemList& list)
{
    // A NaN has to be stopped here, because clamping does not remove it and turning it into an
    // index is undefined. Fractions outside 0 to 1 are allowed and land on the first or last
    // entry.
    if (list.empty() || std::isnan(fraction))
        return std::nullopt;
    return list[indexAt(fraction, list.size())];
}

std::shared_ptr<TableOfContentsItemViewModel> ReaderViewModel::tocItem(
    float fraction, const TableOfContentsItemList& list)
{
    if (list.empty() || std::isnan(fraction))
        return nullptr;
    return list[indexAt(fraction, list.size())];
}

// Spreads the indices evenly so that the last entry lies at exactly 1.0: index 3 of five entries
// gives 3 / 4 = 0.75, which indexAt turns back into floor(3.75) = 3. A list of one entry gives 0
// and so avoids dividing by zero.
float ReaderViewModel::fraction(std::optional<int> index, std::size_t count)
{
    if (!index || count < 2)
        return 0.0f;
    return float(*index) / float(count - 1);
}

// ---- bindings ---------------------------------------------------------------

QString ReaderViewModel::jumpTitle(const KRBookLocation& location) const
{
    auto model = bookViewModel.lock();
    auto book = model ? model->book() : nullptr;
    // Without page labels there is no page to name, so the button carries a plain localized
    // "Back".
    if (!book || !model->hasPageLabels())
        return platform::localized(QStringLiteral("Back"));
    const QString label = book->getPageLabel(location);
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    bool fits = false;
    // Only labels that are whole numbers get the prefix: "12" becomes "Pg. 12", while "xii" stays
    // as it is. The conversion checks the range, so a row of digits too long for 64 bits is also
    // shown bare.
    if (wholeNumber.match(label).hasMatch())
        label.toLongLong(&fits);
    return fits ? QStringLiteral("Pg. ") + label : label;
}

void ReaderViewModel::updateJumpTargets(
    const KRBookLocation& current, const std::vector<KRBookLocation>& backList)
{
    // An empty history offers neither direction. _previousLocation keeps its last value.
    if (backList.empty()) {
        _canGoBack.accept(std::nullopt);
        _canGoForward.accept(std::nullopt);
        return;
    }
    const KRBookLocation& previous = backList.front();
    _previousLocation.accept(previous);
    // The title names the page as the page field showed it when the user
    // left it.
    const KRBookLocation& titled
        = shownAtJump_ && shownAtJump_->entry == previous ? shownAtJump_->shown : previous;
    // A result of 0 means the same place: the reader stands on the front entry of the list, so
    // forward is offered, and anywhere else back is. The opposite title is cleared first, so the
    // two are never set at once.
    if (current.compare(previous) == 0) {
        _canGoBack.accept(std::nullopt);
        _canGoForward.accept(jumpTitle(titled));
    } else {
        _canGoForward.accept(std::nullopt);
        _canGoBack.accept(jumpTitle(titled));
    }
}

void ReaderViewModel::bindNavigation(rx::Observable<KRBookLocation> didNavigate,
    rx::Observable<rx::Unit> historyCleared, rx::Observable<std::vector<KRBookLocation>> backNavigationLists,
    rx::Observable<KRBookLocation> didScroll)
{
    // Ends the subscriptions to an earlier page view's events. The shared values below are created
    // anew for each binding, so no back list is carried over.
    navigationEventsBag = rx::DisposeBag();
    auto& bag = navigationEventsBag;
    const std::weak_ptr<ReaderViewModel> weak = weak_from_this();
    // While the reader follows the page labels the jumps are re-evaluated on
    // each navigation, while it follows the contents on every position
    // input. Labels that arrive later re-evaluate them at once, for the
    // last navigation.
    const auto withLabels = std::make_shared<bool>(bookHasPageLabels());

    // The back list of a navigation is reported before the navigation is
    // handled; keep the latest.
    auto backList = std::make_shared<std::optional<std::vector<KRBookLocation>>>();
    // The page view's history entry is where the screen page the user left
    // starts; the field showed the place navigated or scrolled to on it.
    bag.add(backNavigationLists.subscribe(
        rx::weakly(weak, [backList](ReaderViewModel& self, const std::vector<KRBookLocation>& list) {
            // At this point lastShown_ still describes the page being left. If that screen page
            // starts at A and the field showed B, the pair is (A, B); a list with A in front then
            // keeps the pair, and the jump title names B's page.
            if (!list.empty() && self.lastShown_ && self.lastShown_->entry == list.front())
                self.shownAtJump_ = self.lastShown_;
            *backList = list;
        })));
    // What the page field shows and where its screen page starts, after the
    // list of the same event was seen.
    bag.add(rx::merge(didNavigate, didScroll)
                .subscribe(rx::weakly(weak, [](ReaderViewModel& self, const KRBookLocation& location) {
                    const auto start
                        = self.navigationProtocol ? self.navigationProtocol->currentLocation() : std::nullopt;
                    // Without a known start the old pair is dropped, since it could later match a
                    // history entry it does not belong to.
                    if (start)
                        self.lastShown_ = ShownAtJump { *start, location };
                    else
                        self.lastShown_.reset();
                })));
    bag.add(didNavigate.subscribe(rx::weakly(weak, [](ReaderViewModel& self, const KRBookLocation&) {
        // Checked first because ttsViewModel() creates the view model on first use, which a mere
        // navigation should not cause while read-aloud is off.
        if (self._ttsIsOn.value())
            self.ttsViewModel()->stopForNavigation();
    })));
    // navigationEvents feeds the page indicator and also remembers the last navigation, which the
    // handler for late labels below reads back.
    bag.add(didNavigate.subscribe(rx::weakly(weak, [](ReaderViewModel& self, const KRBookLocation& location) {
        self.navigationEvents.accept(location);
    })));
    bag.add(didScroll.subscribe(rx::weakly(weak,
        [](ReaderViewModel& self, const KRBookLocation& location) { self.scrollEvents.accept(location); })));
    bag.add(historyCleared.subscribe(rx::weakly(weak, [](ReaderViewModel& self, rx::Unit) {
        self._canGoBack.accept(std::nullopt);
        self._canGoForward.accept(std::nullopt);
    })));

    auto locations = rx::merge(didNavigate, didScroll);
    if (entries_) {
        // One evaluated position: the place, its fraction for the scrubber, and whether that
        // fraction came from page labels or from the contents.
        struct Position {
            KRBookLocation location;
            float value = 0.0f;
            bool labels = false;
        };
        // Evaluates again on each movement and on each new list. A location at index 3 of five
        // labels, for example, moves the scrubber to 0.75.
        bag.add(rx::combineLatest(
            locations, *entries_, [weak](const KRBookLocation& location, const PageEntries& entries) {
                if (!weak.lock())
                    return Position { location, 0.0f, bool(entries.labels) };
                if (entries.labels)
                    return Position { location,
                        fraction(pageLabelIndex(location, *entries.labels), entries.labels->size()), true };
                if (entries.items)
                    return Position { location,
                        fraction(tocItemIndex(location, *entries.items), entries.items->size()), false };
                return Position { location, 0.0f, false };
            }).subscribe(rx::weakly(weak, [backList, withLabels](ReaderViewModel& self, const Position& p) {
            self._scrubberValue.accept(p.value);
            // The exchange runs only when labels are in use, so arrived is true just once, for the
            // first position worked out from labels after a binding that began without them.
            const bool arrived = p.labels && !std::exchange(*withLabels, p.labels);
            // Until a first back list is reported the jump titles are left untouched; the scrubber
            // has already been moved.
            if (!*backList)
                return;
            // With the contents each position counts, scrolls included. When labels have just
            // arrived the last navigation is used instead of p.location, which may come from a
            // scroll.
            if (!p.labels)
                self.updateJumpTargets(p.location, **backList);
            else if (const auto navigated = self.navigationEvents.value(); arrived && navigated)
                self.updateJumpTargets(*navigated, **backList);
        })));
    }

    // The case with labels: only navigations re-evaluate the jumps, so scrolling moves the
    // scrubber but leaves the titles alone.
    bag.add(didNavigate.subscribe(
        rx::weakly(weak, [backList, withLabels](ReaderViewModel& self, const KRBookLocation& location) {
            if (*withLabels && *backList)
                self.updateJumpTargets(location, **backList);
        })));
}

void ReaderViewModel::bindScrubber(rx::Observable<float> value, rx::Observable<bool> scrubbing,
    rx::Observable<bool> released, rx::Observable<rx::Unit> /*trigger*/,
    rx::Observable<rx::Unit> /*secondTrigger*/)
{
    navigationInputBag = rx::DisposeBag();
    auto& bag = navigationInputBag;
    const std::weak_ptr<ReaderViewModel> weak = weak_from_this();

    // Shared by the subscriptions below and kept alive by them. At most one of labels and items is
    // set, according to the list the reader follows.
    struct State {
        bool scrubbing = false;
        std::optional<float> lastScrub;
        std::optional<PageLabelItemList> labels;
        std::optional<TableOfContentsItemList> items;
        bool firstRelease = true;
    };
    auto state = std::make_shared<State>();
    // Replays the latest list on subscription, so the slider can be used at once if the list is
    // already known. Without entries_ both lists stay empty and the slider leads nowhere.
    if (entries_)
        bag.add(entries_->subscribe([state](const PageEntries& entries) {
            state->labels = entries.labels;
            state->items = entries.items;
        }));
    bag.add(scrubbing.subscribe([state](bool on) { state->scrubbing = on; }));

    // The entry under a slider position: (title, label, location).
    struct Entry {
        QString title;
        QString label;
        std::optional<KRBookLocation> location;
    };
    // Reads the lists at the time of the call, so a switch from contents to labels during a drag
    // takes effect at the next position. None for an empty list or before any list has come.
    auto entryAt = [state](float position) -> std::optional<Entry> {
        if (state->labels) {
            if (auto item = pageLabelItem(position, *state->labels))
                return Entry { item->collection.getChapterTitle(item->token),
                    item->collection.getPageLabel(item->token),
                    item->collection.getBookLocation(item->token) };
        } else if (state->items) {
            if (auto item = tocItem(position, *state->items))
                return Entry { item->collection.getTitle(item->token),
                    item->collection.getPageLabel(item->token),
                    item->collection.getBookLocation(item->token) };
        }
        return std::nullopt;
    };

    bag.add(value.subscribe(rx::weakly(weak, [state, entryAt](ReaderViewModel& self, float position) {
        // Values also change when the slider merely follows the page; only those set while the
        // user drags may show the toast or become a target.
        if (!state->scrubbing)
            return;
        state->lastScrub = position;
        if (auto entry = entryAt(position))
            self._scrubbingToastText.accept(TitleAndLabel(entry->title, entry->label));
    })));

    bag.add(released.subscribe(rx::weakly(weak, [state, entryAt](ReaderViewModel& self, bool isReleased) {
        // Clears the toast for each value, whether or not a navigation follows.
        self._scrubbingToastText.accept(std::nullopt);
        // The first value is taken as the control's initial state and never navigates. The
        // exchange comes before the other checks, so it is used up even if it says "not released".
        const bool first = std::exchange(state->firstRelease, false);
        if (first || !isReleased || !state->lastScrub)
            return;
        // Looked up again at release, so the target comes from the list followed now, even if it
        // was replaced since the toast was shown.
        const auto entry = entryAt(*state->lastScrub);
        if (!entry || !entry->location)
            return;
        if (state->labels)
            self.logEvent(shell::AnalyticsEvent::scrubber_change);
        // Does not navigate by itself; the subscription made in initialise passes the location on
        // to the page view.
        self._navigationDestination.accept(entry->location);
    })));
}

void ReaderViewModel::bindGoToPage(rx::Observable<QString> requests)
{
    // pageLabels and entries_ are set together in initialise, so this check also covers the
    // dereference of entries_ below.
    if (!pageLabels)
        return;
    // Requests go to the labels the reader follows at the time; none while it
    // follows the contents.
    disposeBag.add(requests
                       .withLatestFrom(*entries_,
                           [](const QString& text, const PageEntries& entries) {
                               // Pairs each request with the latest list only. A new list does not
                               // repeat an old request, and a request made before the first list
                               // is dropped.
                               return std::make_pair(text, entries.labels);
                           })
                       .filter([](const std::pair<QString, std::optional<PageLabelItemList>>& request) {
                           return bool(request.second);
                       })
                       .map([](const std::pair<QString, std::optional<PageLabelItemList>>& request) {
                           return std::make_pair(request.first, *request.second);
                       })
                       .subscribe(rx::weakly(weak_from_this(),
                           [](ReaderViewModel& self, const std::pair<QString, PageLabelItemList>& request) {
                               self.goToPage(request.first, request.second);
                           })));
}

void ReaderViewModel::goToPage(const QString& text, const PageLabelItemList& labels)
{
    auto model = bookViewModel.lock();
    if (!model || !model->hasPageLabels() || text.isEmpty())
        return;
    // Checked before the label search, so with developer options on this text is never looked up
    // or reported as a missing page. With them off it is treated like any other label.
    if (developerOptionsEnabled && text == testCrashText && testCrash) {
        testCrash();
        return;
    }
    // Read-aloud stops before the search, hence also when the page turns out not to exist.
    ttsViewModel()->stopForNavigation();
    if (labels.empty())
        return;
    // The first label with the same text wins, so of two pages both labelled "1" the earlier in
    // the list is opened.
    for (const auto& item : labels) {
        if (sameText(item.collection.getPageLabel(item.token), text)) {
            // A matching label without a location ends the search quietly: the page does exist, so
            // the error message below would be untrue.
            if (auto location = item.collection.getBookLocation(item.token))
                _navigationDestination.accept(location);
            return;
        }
    }
    _errorMessages.accept(platform::localizedFormat(
        QStringLiteral("Page %@ doesn't exist in this title, please try another page."), text));
}

// Tapping the open panel closes it, and any other tap opens the tapped one. With toc open, toc
// gives closed(toc) and notebook gives open(notebook); from closed(toc), toc opens again. The
// closed status keeps the type, so the panel used last stays known.
SplitViewControllerStatus ReaderViewModel::statusAfterTap(
    const SplitViewControllerStatus& current, SplitViewControllerMasterVCType tapped)
{
    if (current.isOpen() && current.masterVCType == tapped)
        return SplitViewControllerStatus::closed(tapped);
    return SplitViewControllerStatus::open(tapped);
}

void ReaderViewModel::bindTabSelection(rx::Observable<SplitViewControllerMasterVCType> taps)
{
    readerTabBarBindingsBag = rx::DisposeBag();
    readerTabBarBindingsBag.add(taps.subscribe(
        rx::weakly(weak_from_this(), [](ReaderViewModel& self, SplitViewControllerMasterVCType tapped) {
            // Works from the relay's value at the time of the tap, so a status set elsewhere in
            // between is respected.
            self._splitVCStatus.accept(statusAfterTap(self._splitVCStatus.value(), tapped));
        })));
}

} // namespace reader
