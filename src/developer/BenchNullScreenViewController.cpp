/*
 * Builds the empty-result screen once in loadView and fills it in configure, which may be called
 * again with other content. The click connections are made a single time and look up the stored
 * callbacks when a click arrives, so configure only swaps the callbacks. Segment buttons are the
 * exception: they are deleted and rebuilt on each configure call.
 */
#include "developer/BenchNullScreenViewController.h"

#include "platform/accessibility/Accessibility.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

namespace developer {

namespace {

// Copies text, font, colour and alignment to the label. Without an alignment of its own the text
// is centred horizontally.
void show(QLabel* label, const toolkit::AttributedString& text)
{
    label->setText(text.string);
    label->setFont(text.attributes.effectiveFont());
    if (text.attributes.foregroundColor)
        label->setStyleSheet(QStringLiteral("color: %1;").arg(text.attributes.foregroundColor->name()));
    label->setAlignment(text.attributes.alignment.value_or(Qt::AlignHCenter));
}

} // namespace

BenchNullScreenViewController::BenchNullScreenViewController(QObject* parent)
    : ViewController(parent)
{
}

void BenchNullScreenViewController::loadView()
{
    auto* root = new QWidget;
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(16, 24, 16, 24);
    column->setSpacing(12);
    segmentsView_ = new QWidget(root);
    // Constructing a layout with a widget installs it there, so it is reached through layout()
    // from here on.
    new QHBoxLayout(segmentsView_);
    segmentsView_->layout()->setContentsMargins(0, 0, 0, 0);
    segmentsView_->layout()->setSpacing(0);
    segments_ = new QButtonGroup(root);
    segments_->setExclusive(true);
    column->addWidget(segmentsView_, 0, Qt::AlignHCenter);
    imageView_ = new QLabel(root);
    imageView_->setAlignment(Qt::AlignCenter);
    column->addWidget(imageView_);
    titleLabel_ = new QLabel(root);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setWordWrap(true);
    column->addWidget(titleLabel_);
    instructionsLabel_ = new QLabel(root);
    instructionsLabel_->setObjectName(QStringLiteral("instructionsLabel"));
    instructionsLabel_->setWordWrap(true);
    column->addWidget(instructionsLabel_);
    actionButton_ = new QPushButton(root);
    actionButton_->setObjectName(QStringLiteral("actionButton"));
    column->addWidget(actionButton_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(actionButton_, &QPushButton::clicked, this, [this] {
        if (action_)
            action_();
    });
    // idClicked reports clicks, not setChecked, so preselecting a segment in configure does not
    // call segmentChanged_.
    connect(segments_, &QButtonGroup::idClicked, this, [this](int id) {
        if (segmentChanged_)
            segmentChanged_(id);
    });
    setView(root);
}

void BenchNullScreenViewController::configure(const QImage& image, const QString& imageHelp,
    const toolkit::AttributedString& title, const toolkit::AttributedString& instructions,
    const Segments& segments, const Action& action, std::function<void(int)> segmentChanged)
{
    // Requested first because the widgets used below are created by loadView.
    view();
    imageView_->setPixmap(QPixmap::fromImage(image));
    imageView_->setToolTip(imageHelp);
    platform::Accessibility::setHelp(imageView_, imageHelp);
    show(titleLabel_, title);
    show(instructionsLabel_, instructions);
    // buttons() returns a separate list, so removing from the group does not disturb the loop.
    // Deleting a button also takes it out of the layout.
    for (QAbstractButton* old : segments_->buttons()) {
        segments_->removeButton(old);
        delete old;
    }
    for (int n = 0; n < segments.titles.size(); ++n) {
        auto* button = new QPushButton(segments.titles.at(n), segmentsView_);
        button->setCheckable(true);
        // A selected value outside the titles checks no button, and selectedSegment then returns
        // -1.
        button->setChecked(n == segments.selected);
        if (segments.width > 0)
            button->setFixedWidth(static_cast<int>(segments.width));
        // The id is the position in titles, which is what segmentChanged and selectedSegment
        // report: 0 for the first, 1 for the second.
        segments_->addButton(button, n);
        segmentsView_->layout()->addWidget(button);
    }
    actionButton_->setText(action.title);
    if (action.color.isValid())
        actionButton_->setStyleSheet(QStringLiteral("color: %1;").arg(action.color.name()));
    action_ = action.method;
    segmentChanged_ = std::move(segmentChanged);
}

QList<QPushButton*> BenchNullScreenViewController::segmentButtons() const
{
    QList<QPushButton*> out;
    if (segments_)
        for (QAbstractButton* button : segments_->buttons())
            out.append(static_cast<QPushButton*>(button));
    return out;
}

// Also -1 before the view is loaded, when there is no button group yet.
int BenchNullScreenViewController::selectedSegment() const
{
    return segments_ ? segments_->checkedId() : -1;
}

} // namespace developer
