/*
 * Shows a book's citation in one style as a section that folds open and shut. loadView builds the
 * widgets closed, and configure then fills in the style's name, the citation text and the
 * accessibility details. A click on the title starts toggleExpanded, which moves the height in
 * timed steps, and didToggleExpanded settles the state once the last step is done. The citation
 * text kept by configure is also what the copy button hands to the coordinator. Focus on the
 * section's controls and the end of a toggle both call the owner's focus method.
 */
#include "library/info/InfoPanelExpandableItem.h"

#include "library/info/InfoPanelStyle.h"

#include "engine/books/KRBook.h"
#include "platform/Localization.h"
#include "platform/MainClock.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "toolkit/buttons/MouseOver.h"
#include "toolkit/images/ImageHelpers.h"

#include <QFrame>
#include <QLabel>

#include <algorithm>

namespace library {

using info::boldFont;
using info::hex;
using info::setStyledText;
using platform::Accessibility;
using platform::AccessibilityRole;
using platform::localized;
using platform::localizedFormat;

InfoPanelExpandableItem::InfoPanelExpandableItem()
{
    setIdentifier(QStringLiteral("InfoPanelExpandableItem"));
}

// Both arrows are turned from one tinted chevron. The title button keeps its old image until it is
// set again, so callers set it after this.
void InfoPanelExpandableItem::makeArrows(const QColor& color)
{
    const QImage chevron
        = toolkit::tintedImage(platform::AssetCatalog::image(QStringLiteral("chevron_left_large")), color);
    upArrowImage_ = toolkit::rotatedImage(chevron, 270);
    downArrowImage_ = toolkit::rotatedImage(chevron, 90);
}

void InfoPanelExpandableItem::loadView()
{
    theView_ = new toolkit::BasicView;
    theView_->setObjectName(QStringLiteral("InfoPanelExpandableItem"));
    theView_->setWantsLayer(true);
    theView_->setBackgroundColor(hex("#F6F6F6"));
    theView_->focusMeDelegate.set(this);
    theView_->setAcceptsFirst(false);
    theView_->resize(368, collapsedHeight);
    innerView_ = new toolkit::BasicView(theView_);
    innerView_->setAcceptsFirst(false);
    innerView_->setWantsLayer(true);
    innerView_->setBorderColor(hex("#DADADA"));
    innerView_->setBackgroundColor(hex("#FFFFFF"));
    titleButton_ = new toolkit::BasicButton(innerView_);
    titleButton_->setObjectName(QStringLiteral("citationTitle"));
    titleButton_->setFlat(true);
    titleButton_->setLayoutDirection(theView_->layoutDirection());
    // The title is aligned to the side where reading starts, taken from the view's layout
    // direction.
    titleButton_->setStyleSheet(theView_->layoutDirection() == Qt::LeftToRight
            ? QStringLiteral("text-align: left")
            : QStringLiteral("text-align: right"));
    actionButton_ = new toolkit::BasicButton(innerView_);
    actionButton_->setObjectName(QStringLiteral("copyCitation"));
    actionButton_->setFlat(true);
    topTextField_ = new QLabel(innerView_);
    topTextField_->setObjectName(QStringLiteral("citationText"));
    topTextField_->setWordWrap(true);
    topTextField_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    topTextField_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    warningImage_ = new QLabel(innerView_);
    bottomTextField_ = new QLabel(innerView_);
    bottomTextField_->setWordWrap(true);
    auto* topLine = new QFrame(innerView_);
    topLine->setObjectName(QStringLiteral("topLine"));
    topLine->setFrameShape(QFrame::HLine);
    // The parts have fixed places in the inner view, and opening only changes that view's height.
    // What lies below its lower edge is clipped, so the citation at 52 to 144 and the copy button
    // at 148 to 176 come into sight as the frame grows.
    innerView_->setGeometry(0, 4, 368, collapsedHeight - 8);
    titleButton_->setGeometry(8, 4, 352, 37);
    topLine->setGeometry(8, 44, 352, 1);
    topTextField_->setGeometry(16, 52, 336, 92);
    actionButton_->setGeometry(16, 148, 80, 28);
    warningImage_->setGeometry(16, 186, 16, 16);
    bottomTextField_->setGeometry(38, 182, 314, 28);
    makeArrows(hex("#007FAD"));
    // Needs both theView_ and innerView_, so it can run only after they are made.
    setHeight(collapsedHeight);
    isExpanded_ = false;
    topLine->hide();
    titleButton_->setImage(downArrowImage_);
    actionButton_->hide();
    setTextsShown(false);
    connect(titleButton_, &QPushButton::clicked, this, [this] { toggleExpanded(); });
    // The text is read at the moment of the click, so the button copies the citation set by the
    // latest configure. If the delegate has gone, nothing happens.
    connect(actionButton_, &QPushButton::clicked, this, [this] {
        if (auto delegate = delegate_.lock())
            delegate->copyCitationToClipboard(citationText_);
    });
    setView(theView_);
}

// A closed section's texts are hidden, not only cut off by its frame, so
// that a screen reader does not report them as showing.
void InfoPanelExpandableItem::setTextsShown(bool shown)
{
    for (QLabel* label : { topTextField_.data(), warningImage_.data(), bottomTextField_.data() })
        if (label)
            label->setVisible(shown);
}

void InfoPanelExpandableItem::setHeight(int height)
{
    height_ = height;
    theView_->setFixedHeight(height);
    // The inner view stands 4 below the top and 4 above the bottom: a height of 100 leaves it 92.
    // Heights under 8 give 0.
    innerView_->setGeometry(0, 4, theView_->width(), std::max(0, height - 8));
}

// These longer names go into tool tips and announcements; the title button shows the short style
// name that configure picks.
QString InfoPanelExpandableItem::itemNameFor(int format)
{
    switch (format) {
    case 1:
        return localized(QStringLiteral("MLA Citation"));
    case 3:
        return localized(QStringLiteral("HARVARD Citation"));
    case 4:
        return localized(QStringLiteral("VANCOUVER Citation"));
    default:
        return localized(QStringLiteral("APA Citation"));
    }
}

// Only the fixed English phrases inside the attribution are translated, and which phrase is looked
// for depends on the style. A text without the phrase comes back unchanged, and so does an empty
// one.
QString InfoPanelExpandableItem::citation(const QString& attribution, int format, const QString& versionText)
{
    QString text = attribution;
    switch (format) {
    case 1:
        break;
    case 3:
        text.replace(QStringLiteral("Available from:"), localized(QStringLiteral("Available from:")));
        break;
    case 4:
        text.replace(QStringLiteral("Retrieved from"), localized(QStringLiteral("Retrieved from")));
        break;
    // With the version text "App 2.1", a title followed by the bracketed mark and a full stop ends
    // in "[App 2.1]."; with an empty version the blank goes too, so the full stop follows the
    // title directly.
    default:
        // The program and its version stand as the format of the copy read,
        // in brackets after the title (not run on from it); without a
        // version the mark goes with the blank before it.
        text.replace(versionText.isEmpty() ? QStringLiteral(" [Korrin Tomebay version]")
                                           : QStringLiteral("[Korrin Tomebay version]"),
            versionText.isEmpty() ? QString() : QLatin1Char('[') + versionText + QLatin1Char(']'));
        text.replace(QStringLiteral("Retrieved from"), localized(QStringLiteral("Retrieved from")));
        break;
    }
    return text;
}

void InfoPanelExpandableItem::configure(const std::shared_ptr<BookViewModel>& book,
    const std::weak_ptr<LibraryCoordinatorProtocol>& delegate, int format, const QColor& arrowColor,
    const QColor& copyMouseOverColor, const QString& versionText, std::function<void()> focusMethod)
{
    // The widgets used below are made in loadView, so the view is asked for first.
    view();
    delegate_ = delegate;
    focusMethod_ = std::move(focusMethod);
    makeArrows(arrowColor);
    titleButton_->setImage(downArrowImage_);
    citationText_.clear();
    itemName_.clear();
    // Codes 1, 3 and 4 stand and any other becomes 2, so 0 or 7 gives APA. The title, the
    // attribution and the item name all use this one code and cannot disagree.
    const int code = format == 1 || format == 3 || format == 4 ? format : 2;
    const QString styleName = code == 1 ? QStringLiteral("MLA")
        : code == 3                     ? QStringLiteral("HARVARD")
        : code == 4                     ? QStringLiteral("VANCOUVER")
                                        : QStringLiteral("APA");
    titleButton_->setAttributedTitle({ localized(styleName), { boldFont(16), hex("#000000"), {}, false } });
    titleButton_->setText(localized(styleName));
    // Without a book or its engine book the attribution is empty, and the citation stays empty as
    // well.
    const auto engineBook = book ? book->krBook() : nullptr;
    citationText_ = citation(engineBook ? engineBook->getAttribution(code) : QString(), code, versionText);
    itemName_ = itemNameFor(code);
    // The tool tip and the property below describe the closed state; didToggleExpanded replaces
    // both on every toggle.
    titleButton_->setToolTip(localizedFormat(QStringLiteral("%@, Collapsed, click to expand"), itemName_));
    Accessibility::setRole(titleButton_, AccessibilityRole::DisclosureTriangle);
    titleButton_->setProperty("accessibilityExpanded", false);
    titleButton_->focusMeDelegate.set(this);
    setStyledText(topTextField_, citationText_, toolkit::systemFont(14), hex("#1C1C1C"));
    topTextField_->setToolTip(citationText_);
    toolkit::setMouseOverTitle(actionButton_, localized(QStringLiteral("Copy")), toolkit::systemFont(14),
        hex("#006C94"), copyMouseOverColor, Qt::AlignCenter, toolkit::MouseMode::textColorOnMouseOver);
    actionButton_->focusMeDelegate.set(this);
    const QString note = localized(QStringLiteral("Always check citation for accuracy before use."));
    QFont noteFont = toolkit::helveticaItalicFont(13).value_or(toolkit::systemFont(13));
    // Set on the chosen font either way, so that the system font used as a fallback is slanted
    // too.
    noteFont.setItalic(true);
    setStyledText(bottomTextField_, note, noteFont, hex("#757575"));
    bottomTextField_->setToolTip(note);
    // The texts have no role while the section is closed. didToggleExpanded gives the two text
    // labels theirs on opening; the warning image keeps None.
    for (QWidget* hidden : { static_cast<QWidget*>(topTextField_.data()),
             static_cast<QWidget*>(warningImage_.data()), static_cast<QWidget*>(bottomTextField_.data()) })
        Accessibility::setRole(hidden, AccessibilityRole::None);
}

bool InfoPanelExpandableItem::showsUpArrow() const
{
    // The last test covers two equal arrows, for instance two empty images, where a match with the
    // up arrow would say nothing about the state.
    return titleButton_ && titleButton_->image() == upArrowImage_ && upArrowImage_ != downArrowImage_;
}

void InfoPanelExpandableItem::toggleExpanded()
{
    view();
    // This is the state being left. isExpanded_ itself changes only in didToggleExpanded, after
    // the last step.
    const bool expanded = isExpanded_;
    titleButton_->setImage(expanded ? downArrowImage_ : upArrowImage_);
    actionButton_->setVisible(!expanded);
    // The texts show as the section opens; they go when it has closed.
    if (!expanded)
        setTextsShown(true);
    // The line has no member of its own and is found by the object name given in loadView, so the
    // two names must match.
    if (auto* line = innerView_->findChild<QFrame*>(QStringLiteral("topLine")))
        line->setVisible(!expanded);
    const int target = expanded ? collapsedHeight : expandedHeight;
    // Starts from the height reached so far, so a click during a running animation causes no jump.
    const int start = height_;
    // Each toggle takes a new number. Steps of an earlier animation see that theirs is out of date
    // and stop, so two animations never set the height in turn.
    const int generation = ++generation_;
    const double begin = platform::MainClock::current().now();
    const QPointer<InfoPanelExpandableItem> self(this);
    // The function holds a shared pointer to itself, which keeps it alive between steps. That is a
    // cycle, so both places where the animation ends set it to null; otherwise it would never be
    // freed.
    auto tick = std::make_shared<std::function<void()>>();
    *tick = [self, generation, begin, start, target, tick] {
        // The section may be destroyed between two steps, so the guarded pointer is tested before
        // anything else is read through it.
        if (!self || self->generation_ != generation) {
            *tick = nullptr;
            return;
        }
        // Progress comes from the clock and not from a count of steps, so late steps make the
        // movement coarser but not longer.
        const double fraction
            = std::clamp((platform::MainClock::current().now() - begin) / animationSeconds, 0.0, 1.0);
        // From 50 to 250 at a fraction of 0.5 this gives 50 + 100 = 150. At 1.0 it lands exactly
        // on the target, and closing works the same way with a negative difference.
        self->setHeight(start + static_cast<int>((target - start) * fraction));
        if (fraction < 1.0) {
            platform::mainAfter(1.0 / 60.0, *tick);
            return;
        }
        *tick = nullptr;
        self->didToggleExpanded();
    };
    platform::mainAfter(1.0 / 60.0, *tick);
}

void InfoPanelExpandableItem::didToggleExpanded()
{
    // Flipped first, so the branches below describe the state just reached.
    isExpanded_ = !isExpanded_;
    if (!isExpanded_) {
        // Waits until the movement is over, so the texts stay visible while the frame closes over
        // them.
        setTextsShown(false);
        Accessibility::setRole(topTextField_, AccessibilityRole::None);
        Accessibility::setRole(bottomTextField_, AccessibilityRole::None);
        titleButton_->setToolTip(
            localizedFormat(QStringLiteral("%@, Collapsed, click to expand"), itemName_));
        titleButton_->setProperty("accessibilityExpanded", false);
        Accessibility::announce(localizedFormat(QStringLiteral("Collapsed the %@ section"), itemName_));
    } else {
        titleButton_->setToolTip(
            localizedFormat(QStringLiteral("%@, Expanded, click to collapse"), itemName_));
        titleButton_->setProperty("accessibilityExpanded", true);
        Accessibility::announce(localizedFormat(QStringLiteral("Expanded the %@ section"), itemName_));
        Accessibility::setRole(topTextField_, AccessibilityRole::StaticText);
        Accessibility::setRole(bottomTextField_, AccessibilityRole::StaticText);
        Accessibility::setElement(topTextField_, true);
    }
    // Copies the tool tip into the help text, so it has to come after the branches that set it.
    Accessibility::setHelp(titleButton_, titleButton_->toolTip());
    // Only a section that stands in a shown window tells the screen reader
    // and scrolls itself into sight.
    QWidget* window = theView_->window();
    // A widget without a parent is its own window, so the comparison with theView_ rules out a
    // section that has not been placed anywhere.
    if (window && window != theView_ && window->isVisible()) {
        Accessibility::postLayoutChanged(window);
        if (focusMethod_)
            focusMethod_();
    }
}

void InfoPanelExpandableItem::focusMe(QWidget*, const toolkit::Context&, bool focused)
{
    // The view and both buttons report their focus here. Only gaining focus calls the owner's
    // method; losing it is ignored.
    if (focused && focusMethod_)
        focusMethod_();
}

} // namespace library
