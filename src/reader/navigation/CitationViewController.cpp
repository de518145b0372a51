/*
 * Provides two small views: one shows a page's citation in several styles, the other the page's
 * address. For citations, configure supplies the accent colour and the application title,
 * updateCitations fetches the text of each style from the book, selectTab marks a tab and
 * showSelected puts the matching text and format on screen. configure should come before
 * updateCitations, since the title is written into one of the citations. Both views pass the text
 * on screen to a weakly held delegate for copying, and ask their presenter to close on Cancel.
 */
#include "reader/navigation/CitationViewController.h"

#include "platform/Localization.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/assets/AssetCatalog.h"
#include "reader/core/model/ReaderCoordinatorProtocol.h"
#include "shell/adapters/BookProtocol.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/images/ImageHelpers.h"
#include "toolkit/palette/FontPalette.h"
#include "toolkit/palette/Theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace navigation {

namespace {

// The text of a palette part in a role of the theme.
void setRole(QWidget* widget, toolkit::ColorRole role, QPalette::ColorRole part)
{
    toolkit::setRoleColor(widget, part, role);
}

// A button's text in a colour of its own by day (the brand's) and the
// role's at night.
void setButtonTextColor(QWidget* widget, toolkit::ColorRole role, const QColor& day)
{
    // Only ButtonText is changed in a fresh copy of the palette, so other parts, such as the
    // Button ground a tab is given, are kept.
    toolkit::onThemeColor(
        widget, role, day,
        [widget](const QColor& color) {
            QPalette palette = widget->palette();
            palette.setColor(QPalette::ButtonText, color);
            widget->setPalette(palette);
        },
        QStringLiteral("buttonText"));
}

toolkit::BasicButton* textButton(const QString& title, QWidget* parent)
{
    auto* button = new toolkit::BasicButton(parent);
    button->setText(title);
    button->setFont(toolkit::systemFont13());
    button->setBordered(false);
    button->setAcceptsFirst(true);
    setButtonTextColor(button, toolkit::ColorRole::StrongText,
        toolkit::themeColor(toolkit::ColorRole::StrongText, toolkit::Theme::Day));
    return button;
}

} // namespace

CitationViewController::CitationViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("CitationViewController"));
    // The order is that of the tabs: MLA, APA, Harvard, Vancouver. citations_ follows it too, so
    // one index picks title, citation and format, and a new style has to go to the same place in
    // all of them.
    formats_ = { platform::localized(QStringLiteral("Last Name, First Name. Title of Book, Edition. City of "
                                                    "Publication: Publisher, Year of Publication. Medium of "
                                                    "Publication")),
        platform::localized(QStringLiteral("apa_citation_format")),
        platform::localized(QStringLiteral("harvard_citation_format")),
        platform::localized(QStringLiteral("vancouver_citation_format")) };
}

CitationViewController::~CitationViewController() = default;

void CitationViewController::loadView()
{
    auto* root = new QWidget();
    root->setMinimumSize(520, 330);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(20, 16, 20, 16);
    tabBox_ = new QWidget(root);
    tabBox_->setObjectName(QStringLiteral("tabContainerBox"));
    auto* tabLayout = new QHBoxLayout(tabBox_);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    const QStringList titles = { QStringLiteral("MLA"), QStringLiteral("APA"), QStringLiteral("HARVARD"),
        QStringLiteral("VANCOUVER") };
    // tabs_ is indexed from 0 while selectTab counts from 1, hence i + 1 in the handler.
    for (int i = 0; i < tabCount; ++i) {
        auto* tab = textButton(platform::localized(titles[i]), tabBox_);
        tab->setObjectName(QStringLiteral("citationTab") + titles[i]);
        tab->setFont(toolkit::systemFont16());
        tab->setCheckable(true);
        // The chosen tab's box is drawn in the button ground of the theme.
        toolkit::setRoleColor(tab, QPalette::Button, toolkit::ColorRole::Ground);
        tab->setMinimumHeight(32);
        // The widest title (VANCOUVER) is shown whole.
        tab->setMinimumWidth(QFontMetrics(tab->font()).horizontalAdvance(tab->text()) + 24);
        platform::Accessibility::setRoleDescription(tab, platform::localized(QStringLiteral("tab")));
        tabs_[std::size_t(i)] = tab;
        tabLayout->addWidget(tab);
        // A click on a checkable button flips its state, so a click on the chosen tab unchecks it;
        // selectTab then checks it again.
        QObject::connect(tab, &QAbstractButton::clicked, this, [this, i] {
            selectTab(i + 1);
            showSelected();
        });
    }
    layout->addWidget(tabBox_);
    citationText_ = new QLabel(root);
    citationText_->setObjectName(QStringLiteral("citationText"));
    citationText_->setWordWrap(true);
    // Book data is shown as it is: angle brackets in a title are not read as markup, and copy
    // passes on the same text.
    citationText_->setTextFormat(Qt::PlainText);
    citationText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    citationText_->setFont(toolkit::systemFont13());
    // The fixed height keeps the format text below in place when citations of different length are
    // chosen.
    citationText_->setFixedHeight(120);
    citationText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRole(citationText_, toolkit::ColorRole::StrongText, QPalette::WindowText);
    layout->addWidget(citationText_);
    formatText_ = new QLabel(root);
    formatText_->setWordWrap(true);
    formatText_->setTextFormat(Qt::PlainText);
    formatText_->setFont(toolkit::systemFont13());
    setRole(formatText_, toolkit::ColorRole::StrongText, QPalette::WindowText);
    layout->addWidget(formatText_);
    accuracyText_ = new QLabel(root);
    accuracyText_->setFont(toolkit::systemFont13());
    setRole(accuracyText_, toolkit::ColorRole::StrongText, QPalette::WindowText);
    accuracyText_->setText(platform::localized(QStringLiteral("Check for accuracy before use.")));
    layout->addWidget(accuracyText_);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancelButton_ = textButton(platform::localized(QStringLiteral("Cancel")), root);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    copyButton_ = textButton(platform::localized(QStringLiteral("Copy")), root);
    copyButton_->setObjectName(QStringLiteral("copyButton"));
    buttons->addWidget(cancelButton_);
    buttons->addWidget(copyButton_);
    layout->addLayout(buttons);
    setView(root);
}

// selectTab runs before showSelected, because it brings selected_ into range and showSelected uses
// it as an index.
void CitationViewController::viewDidLoad()
{
    platform::Accessibility::setLabel(
        tabBox_, platform::localizedFormat(QStringLiteral("Tab bar, %d tabs"), QString::number(tabCount)));
    // A view made again for a later showing keeps the chosen tab.
    selectTab(selected_);
    showSelected();
    QObject::connect(copyButton_, &QAbstractButton::clicked, this, [this] { copy(); });
    QObject::connect(cancelButton_, &QAbstractButton::clicked, this, [this] {
        if (presenter_)
            presenter_->close();
    });
}

// The view is loaded first, because the Copy button and the tabs are recoloured here. Without a
// configuration the former colour and title stay. Citations already fetched are not rewritten with
// the new title; that takes another updateCitations.
void CitationViewController::configure(std::shared_ptr<shell::AppConfiguration> appConfig)
{
    view();
    appConfig_ = std::move(appConfig);
    if (appConfig_) {
        selectedButtonColor_ = appConfig_->themeColorA(6);
        appTitleAndVersion_ = appConfig_->bundleName() + QLatin1Char(' ') + appConfig_->shortVersionString();
        setButtonTextColor(copyButton_, toolkit::ColorRole::Link, selectedButtonColor_);
    }
    selectTab(selected_);
}

void CitationViewController::updateCitations()
{
    view();
    // Emptied first, so that without a location or a book no citation of an earlier page remains
    // and showSelected disables Copy.
    citations_ = {};
    if (location && book) {
        // The style number passed to the book is the index plus 1: index 1 asks for style 2. The
        // replacements match exact wording, so a citation that lacks the phrase is left as it is.
        citations_[1] = book->getAttribution(*location, 2)
                            .replace(QStringLiteral("[Korrin Tomebay version]"), appTitleAndVersion_)
                            .replace(QStringLiteral("Retrieved from"), platform::localized("Retrieved from"));
        citations_[0] = book->getAttribution(*location, 1);
        citations_[2]
            = book->getAttribution(*location, 3)
                  .replace(QStringLiteral("Available from:"), platform::localized("Available from:"));
        citations_[3] = book->getAttribution(*location, 4)
                            .replace(QStringLiteral("Retrieved from"), platform::localized("Retrieved from"));
    }
    showSelected();
}

// Numbers run from 1 to tabCount; anything else, such as 0, falls back to 1. The texts are not
// touched, so a caller that changes the tab also has to call showSelected.
void CitationViewController::selectTab(int number)
{
    view();
    if (number < 1 || number > tabCount)
        number = 1;
    selected_ = number;
    const QImage bar = toolkit::tintedImage(
        platform::AssetCatalog::image(QStringLiteral("bluebar")), selectedButtonColor_);
    for (int i = 1; i <= tabCount; ++i) {
        auto* tab = tabs_[std::size_t(i - 1)].data();
        const bool on = i == number;
        // Every tab is set on each call, so exactly one ends up checked and carries the bar; the
        // others get an empty image.
        tab->setChecked(on);
        tab->setImage(on ? bar : QImage());
        if (on)
            setButtonTextColor(tab, toolkit::ColorRole::Link, selectedButtonColor_);
        else
            setButtonTextColor(tab, toolkit::ColorRole::StrongText,
                toolkit::themeColor(toolkit::ColorRole::StrongText, toolkit::Theme::Day));
        platform::Accessibility::setHelp(tab,
            platform::localizedFormat(
                on ? QStringLiteral("Tab %d of %d, selected") : QStringLiteral("Tab %d of %d, not selected"),
                QString::number(i), QString::number(tabCount)));
    }
}

// selected_ counts from 1 and the arrays from 0: tab 3 reads index 2, the Harvard texts.
void CitationViewController::showSelected()
{
    const QString text = citations_[std::size_t(selected_ - 1)];
    citationText_->setText(text);
    citationText_->setToolTip(text);
    formatText_->setText(formats_[std::size_t(selected_ - 1)]);
    // An empty citation cannot be copied: the clipboard keeps what it has.
    copyButton_->setEnabled(!text.trimmed().isEmpty());
}

void CitationViewController::copy()
{
    // Takes the text on screen, so what is copied is what the user sees. The check covers a call
    // made while the button is disabled. If the delegate is gone, nothing is copied.
    const QString text = citationText_->text();
    if (text.trimmed().isEmpty())
        return;
    if (auto delegate = readerDelegate.lock())
        delegate->copyCitationToPasteboard(text);
}

// ---- page link ----------------------------------------------------------------

CopyURLViewController::CopyURLViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QStringLiteral("CopyURLViewController"));
}

CopyURLViewController::~CopyURLViewController() = default;

void CopyURLViewController::loadView()
{
    auto* root = new QWidget();
    root->setMinimumSize(460, 160);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(20, 16, 20, 16);
    urlText_ = new QLabel(root);
    urlText_->setObjectName(QStringLiteral("urlTextArea"));
    urlText_->setTextFormat(Qt::PlainText);
    urlText_->setWordWrap(true);
    urlText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    urlText_->setFont(toolkit::systemFont13());
    // A label paints its Window colour only when it fills its background, so the sunken ground set
    // below needs this.
    urlText_->setAutoFillBackground(true);
    urlText_->setMinimumHeight(60);
    urlText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRole(urlText_, toolkit::ColorRole::SunkenGround, QPalette::Window);
    setRole(urlText_, toolkit::ColorRole::StrongText, QPalette::WindowText);
    platform::Accessibility::setLabel(urlText_, platform::localized(QStringLiteral("Page URL")));
    layout->addWidget(urlText_);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancelButton_ = textButton(platform::localized(QStringLiteral("Cancel")), root);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    copyButton_ = textButton(platform::localized(QStringLiteral("Copy")), root);
    copyButton_->setObjectName(QStringLiteral("copyButton"));
    // Read once while the view is made, so appConfig has to be set earlier for Copy to get the
    // accent colour.
    if (appConfig)
        setButtonTextColor(copyButton_, toolkit::ColorRole::Link, appConfig->themeColorA(6));
    buttons->addWidget(cancelButton_);
    buttons->addWidget(copyButton_);
    layout->addLayout(buttons);
    setView(root);
    // The text is read at the click, so one connection serves each address updateURL sets later.
    QObject::connect(copyButton_, &QAbstractButton::clicked, this, [this] {
        const QString text = urlText_->text();
        if (text.trimmed().isEmpty())
            return;
        if (auto delegate = coordinatorDelegate.lock())
            delegate->copyURLToPasteboard(text);
    });
    QObject::connect(cancelButton_, &QAbstractButton::clicked, this, [this] {
        if (presenter_)
            presenter_->close();
    });
}

void CopyURLViewController::updateURL()
{
    view();
    if (location && book) {
        const QString url = book->getBookUrlForLocation(*location);
        urlText_->setText(url);
        // Brings the button back after an earlier call without a location or book had hidden it.
        copyButton_->show();
        // An empty address cannot be copied: the clipboard keeps what it has.
        copyButton_->setEnabled(!url.trimmed().isEmpty());
        return;
    }
    // The message goes into the same label that Copy reads, so the button is hidden to keep the
    // message from being copied as an address.
    urlText_->setText(platform::localized(QStringLiteral("Can't get book URL!")));
    copyButton_->hide();
}

} // namespace navigation
