/*
 * Builds the highlighter sheet in code and keeps the chosen colour as a button position, which the
 * colors table turns into a colour number. The choice lives in selectedButton_, outside the view,
 * so buttons of a freshly loaded view are painted from it. A click runs through radioButtonClicked
 * to selectColor, which repaints the old and new buttons and renews the placeholder. save uses
 * that placeholder as the name when none was typed, checks for duplicates and leaves the actual
 * change to the delegate.
 */
#include "reader/highlighters/AddHighlighterViewController.h"

#include "engine/highlights/KRHighlighter.h"
#include "platform/Localization.h"
#include "platform/accessibility/Accessibility.h"
#include "reader/highlighters/SheetGround.h"
#include "reader/highlighters/model/HighlighterSwatch.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/palette/ColorPalette.h"
#include "toolkit/palette/Theme.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace highlighters {

namespace {

QString ui(const char* key)
{
    return platform::localized(QString::fromUtf8(key));
}

// Taken from the table, so the loops and range checks below follow its size.
constexpr int positions = int(AddHighlighterViewController::colors.size());

} // namespace

AddHighlighterViewController::AddHighlighterViewController(QObject* parent)
    : platform::ViewController(parent)
{
    setIdentifier(QString::fromLatin1(storyboardIdentifier));
}

void AddHighlighterViewController::reloadView()
{
    if (isViewLoaded())
        setView(nullptr);
}

void AddHighlighterViewController::loadView()
{
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("addHighlighter"));
    root->setAutoFillBackground(true);
    drawSheetGround(root);
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(10);

    colorsGroupBox_ = new QGroupBox(root);
    colorsGroupBox_->setObjectName(QStringLiteral("colorsGroupBox"));
    colorsGroupBox_->setFlat(true);
    colorsGroupBox_->setAccessibleName(ui("Highlighter color"));
    auto* grid = new QGridLayout(colorsGroupBox_);
    grid->setSpacing(8);
    // A second load would otherwise append its buttons behind those of the earlier view, and
    // positions 0 to 9 would still point at the old ones.
    colorButtons_.clear();
    for (int i = 0; i < positions; ++i) {
        auto* b = new toolkit::BasicButton(colorsGroupBox_);
        b->setObjectName(QStringLiteral("colorButton%1").arg(i + 1));
        b->setFlat(true);
        b->setCheckable(true);
        b->setFixedSize(35, 35);
        b->setIconSize(QSize(35, 35));
        b->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        // Five buttons to a row: position 7 lands in row 1, column 2.
        grid->addWidget(b, i / 5, i % 5);
        connect(b, &QPushButton::clicked, this, [this, b] { radioButtonClicked(b); });
        colorButtons_.push_back(b);
    }
    layout->addWidget(colorsGroupBox_);

    highlightNameTextField_ = new QLineEdit(root);
    highlightNameTextField_->setObjectName(QStringLiteral("highlightNameTextField"));
    highlightNameTextField_->setAccessibleName(ui("Highlighter name"));
    toolkit::setThemedStyleSheet(
        highlightNameTextField_, QStringLiteral("QLineEdit { color: {StrongText}; font-size: 14px; }"));
    toolkit::setRoleColor(highlightNameTextField_, QPalette::Base, toolkit::ColorRole::Ground);
    layout->addWidget(highlightNameTextField_);

    publicCheckBox_ = new QCheckBox(ui("Public"), root);
    publicCheckBox_->setObjectName(QStringLiteral("publicCheckBox"));
    toolkit::setThemedStyleSheet(publicCheckBox_, QStringLiteral("color: {StrongText}; font-size: 13px;"));
    publicCheckBox_->setChecked(false);
    layout->addWidget(publicCheckBox_);
    privateLabel_ = new QLabel(ui("Private Highlighters can only be seen by you."), root);
    privateLabel_->setObjectName(QStringLiteral("privateLabel"));
    toolkit::setThemedStyleSheet(privateLabel_, QStringLiteral("color: {StrongText}; font-size: 13px;"));
    layout->addWidget(privateLabel_);

    auto* buttons = new QHBoxLayout;
    cancelButton_ = new toolkit::BasicButton(root);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setText(ui("Cancel"));
    saveButton_ = new toolkit::BasicButton(root);
    saveButton_->setObjectName(QStringLiteral("saveButton"));
    saveButton_->setText(ui("Save"));
    for (auto* b : { cancelButton_, saveButton_ }) {
        toolkit::setRoleColor(b, QPalette::Button, toolkit::ColorRole::SunkenGround);
        toolkit::setThemedStyleSheet(
            b, QStringLiteral("QPushButton { color: {StrongText}; font-size: 13px; padding: 3px 14px; }"));
    }
    buttons->addStretch(1);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(saveButton_);
    layout->addLayout(buttons);
    setView(root);

    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel(); });
    connect(saveButton_, &QPushButton::clicked, this, [this] { save(); });
    // Comes last because it writes to the name field and to the buttons made above.
    setupColorButtons();
}

// The placeholder is more than a hint: save() takes it as the name when the field is blank, so it
// has to change with the selected colour. Without a configuration it is empty.
void AddHighlighterViewController::setPlaceholder(KRHighlighterColorEnum color)
{
    highlightNameTextField_->setPlaceholderText(
        appConfig ? appConfig->highlighterColorName(color) : QString());
    QPalette pal = highlightNameTextField_->palette();
    pal.setColor(QPalette::PlaceholderText, QColor(0x75, 0x75, 0x75));
    highlightNameTextField_->setPalette(pal);
}

void AddHighlighterViewController::setupColorButtons()
{
    // The placeholder names the colour a save would use: the one still
    // selected from the last use of the sheet, else colour 0.
    const bool kept = selectedButton_ && *selectedButton_ >= 0 && *selectedButton_ < positions;
    setPlaceholder(kept ? colors[std::size_t(*selectedButton_)] : 0);
    for (int i = 0; i < positions; ++i)
        setupColorButton(i);
}

// Sets what stays fixed for a button (role, name, tooltip), then leaves the icon and check mark,
// which change with the selection, to updateColorButton().
void AddHighlighterViewController::setupColorButton(int position)
{
    if (position < 0 || position >= int(colorButtons_.size()) || !appConfig)
        return;
    auto* b = colorButtons_[std::size_t(position)];
    // Position and colour number differ: position 0 holds colour 5, and colour 0 sits at position
    // 4.
    const KRHighlighterColorEnum color = colors[std::size_t(position)];
    const QString brandName = appConfig->highlighterColorName(color);
    platform::Accessibility::setRole(b, platform::AccessibilityRole::RadioButton);
    b->setAccessibleName(brandName);
    const QString tip = platform::localizedFormat(
        QStringLiteral("%@ %@ Highlighter %@"), plainColorName(color), QString(), brandName);
    b->setToolTip(tip);
    platform::Accessibility::setHelp(b, tip);
    updateColorButton(position);
}

// Paints one button from selectedButton_, so callers must change the selection first and then call
// this for both the button that lost it and the one that gained it.
void AddHighlighterViewController::updateColorButton(int position)
{
    if (position < 0 || position >= int(colorButtons_.size()) || !appConfig)
        return;
    const KRHighlighterColorEnum color = colors[std::size_t(position)];
    const QColor light = appConfig->highlighterLightColor(color);
    const QColor dark = appConfig->highlighterDarkColor(color);
    // With either colour missing, the button keeps its present icon and check mark.
    if (!light.isValid() || !dark.isValid())
        return;
    auto* b = colorButtons_[std::size_t(position)];
    const bool selected = selectedButton_ && *selectedButton_ == position;
    b->setChecked(selected);
    b->setIcon(QPixmap::fromImage(
        highlighterSwatch(selected ? std::optional<QColor>(dark) : std::nullopt, dark, light, false, false)));
}

void AddHighlighterViewController::radioButtonClicked(QObject* sender)
{
    // A sender that is not one of the colour buttons leaves the selection as it is.
    const auto it = std::find(colorButtons_.begin(), colorButtons_.end(), sender);
    if (it != colorButtons_.end())
        selectColor(int(it - colorButtons_.begin()));
}

// Clears the old selection before checking the new position, so selectColor(-1) leaves nothing
// selected and save() then does nothing. Clicking the selected button again makes Qt uncheck it;
// it is deselected and selected anew here, and the repaint checks it again.
void AddHighlighterViewController::selectColor(int position)
{
    if (selectedButton_) {
        const int old = *selectedButton_;
        // Reset before the repaint, which would otherwise still find the old button selected.
        selectedButton_.reset();
        updateColorButton(old);
    }
    if (position < 0 || position >= positions || position >= int(colorButtons_.size()))
        return;
    selectedButton_ = position;
    updateColorButton(position);
    setPlaceholder(colors[std::size_t(position)]);
}

void AddHighlighterViewController::loadHighlighter()
{
    // Forces the view to load, since the fields used below are null until loadView() has run.
    view();
    if (!highlighter)
        return;
    highlightNameTextField_->setText(highlighter->getLabel());
    publicCheckBox_->setChecked(highlighter->isShared());
    if (!appConfig)
        return;
    const QColor own = toolkit::colorFromHexString(highlighter->getHexColor());
    for (int i = 0; i < positions; ++i) {
        // The highlighter is matched to a button by its light colour, and the first match wins. If
        // none matches, the earlier selection and placeholder stay.
        if (appConfig->highlighterLightColor(colors[std::size_t(i)]) != own)
            continue;
        if (selectedButton_) {
            const int old = *selectedButton_;
            selectedButton_.reset();
            updateColorButton(old);
        }
        selectedButton_ = i;
        updateColorButton(i);
        // An emptied name then takes the highlighter's own colour name.
        setPlaceholder(colors[std::size_t(i)]);
        return;
    }
}

// Needs a selected colour and a name that no other highlighter has. Each failed check returns
// without changing the sheet, so the user can correct the input and save again.
void AddHighlighterViewController::save()
{
    if (!selectedButton_ || *selectedButton_ < 0 || *selectedButton_ >= positions
        || *selectedButton_ >= int(colorButtons_.size()))
        return;
    QString name = highlightNameTextField_->text();
    // A name of blanks only is no name.
    if (name.trimmed().isEmpty()) {
        // With blanks typed and a placeholder of "Yellow", the highlighter is saved as "Yellow".
        name = highlightNameTextField_->placeholderText();
        if (name.isEmpty())
            return;
    }
    // Locked once, so the delegate stays alive through the calls below.
    auto d = delegate.lock();
    for (const auto& h : existingHighlighters) {
        // The edited highlighter is skipped by pointer, so it can keep its own name. This needs
        // the list to hold the same object as highlighter, not a copy.
        if (!h || h == highlighter)
            continue;
        // Names are compared as typed, with case and outer blanks counting: "Verbs" and "verbs"
        // are two names.
        if (h->getLabel() == name) {
            if (d)
                d->showDuplicateNameAlert();
            return;
        }
    }
    const KRHighlighterColorEnum color = colors[std::size_t(*selectedButton_)];
    const bool shared = publicCheckBox_->isChecked();
    if (!d)
        return;
    // An edited highlighter is updated in place, and without one a new highlighter is added.
    // Closing the sheet is left to the delegate.
    if (highlighter)
        d->updateHighlighter(highlighter, color, name, shared);
    else
        d->addHighlighter(name, color, shared);
}

void AddHighlighterViewController::cancel()
{
    if (auto d = delegate.lock())
        d->dismissAddHighlighter();
}

void AddHighlighterViewController::didSlide()
{
    // Checked first because view() would build the sheet just to focus it.
    if (!isViewLoaded() || !highlightNameTextField_)
        return;
    // A Qt widget receives the keyboard only in the active window, so the window is activated
    // before the focus is set.
    if (QWidget* window = view()->window())
        window->activateWindow();
    highlightNameTextField_->setFocus(Qt::OtherFocusReason);
}

} // namespace highlighters
