/*
 * Draws the rows of a result list and runs the list that holds them. The table asks its owner for
 * row count, heights and contents through callbacks, and reloadData must be called when the
 * answers change. It keeps a pool of row views that only grows, places the first ones under each
 * other and has the owner configure them as heading or snippet. Mouse events on a row are caught
 * by the table's event filter, and both mouse and keyboard choices end in rowChosen.
 */
#include "library/info/ContentMatchItemView.h"

#include "library/info/InfoPanelStyle.h"

#include "platform/accessibility/Accessibility.h"
#include "toolkit/text/LineElision.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>

#include <cmath>

namespace library {

using info::boldFont;
using info::hex;
using info::setStyledText;

ContentMatchItemView::ContentMatchItemView(QWidget* parent)
    : toolkit::ColorView(parent)
{
    setObjectName(QStringLiteral("ContentMatchItemView"));
    textField_ = new QLabel(this);
    textField_->setObjectName(QStringLiteral("matchText"));
    textField_->setWordWrap(true);
    textField_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    trailingTextField_ = new QLabel(this);
    trailingTextField_->setObjectName(QStringLiteral("matchTrailing"));
    bottomLine_ = new QFrame(this);
    bottomLine_->setFrameShape(QFrame::HLine);
    bottomLine_->setStyleSheet(QStringLiteral("color: #DADADA"));
    // The children let mouse events through to the row itself. The table's event filter is
    // installed on the row only, so a label that took the click would keep the row from being
    // chosen.
    for (QWidget* child : { static_cast<QWidget*>(textField_.data()),
             static_cast<QWidget*>(trailingTextField_.data()), static_cast<QWidget*>(bottomLine_.data()) })
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString ContentMatchItemView::resultCountText(int count)
{
    return info::resultCountText(count);
}

void ContentMatchItemView::configure(const QString& chapterTitle, int count, int trailingInset)
{
    heading_ = true;
    snippetHtml_.clear();
    trailingInset_ = trailingInset;
    // Rows are reused, so this undoes the wrapping and rich text that an earlier snippet set-up
    // may have left.
    textField_->setWordWrap(false);
    textField_->setTextFormat(Qt::PlainText);
    setStyledText(textField_, chapterTitle, boldFont(16), hex("#000000"));
    textField_->setToolTip(chapterTitle);
    platform::Accessibility::setHelp(textField_, chapterTitle);
    setWantsLayer(true);
    textHeight_ = 19;
    const QString countText = resultCountText(count);
    const QFont countFont = toolkit::systemFont(15, toolkit::SystemFontWeight::Light);
    setStyledText(trailingTextField_, countText, countFont, hex("#1C1C1C"));
    trailingTextField_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    trailingTextField_->setToolTip(countText);
    // The heading's count gets as much room as its text needs: a measured 61.3 is rounded up to
    // 62, plus 2 spare, giving 64.
    trailingWidth_ = static_cast<int>(std::ceil(QFontMetricsF(countFont).horizontalAdvance(countText))) + 2;
    bottomLine_->hide();
    layOut();
}

void ContentMatchItemView::configure(const QString& snippetHtml, const QString& snippetText,
    const QString& trailingText, double textHeight, int trailingInset)
{
    heading_ = false;
    trailingInset_ = trailingInset;
    textField_->setWordWrap(true);
    textField_->setTextFormat(Qt::RichText);
    setStyledText(textField_, snippetHtml, toolkit::systemFont(13), hex("#3C3C3C"));
    // The full snippet is kept because layOut replaces the label's text with a shortened one.
    // Shortening the label's own text again would lose words for good when the row grows wider.
    snippetHtml_ = snippetHtml;
    textField_->setToolTip(snippetText);
    platform::Accessibility::setHelp(textField_, snippetText);
    setWantsLayer(true);
    bottomLine_->show();
    textHeight_ = textHeight;
    setStyledText(trailingTextField_, trailingText, toolkit::systemFont(12, toolkit::SystemFontWeight::Light),
        hex("#1C1C1C"));
    trailingTextField_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    trailingTextField_->setToolTip(trailingText);
    // Goes back to the fixed column of 40, since a heading set-up may have left a measured width
    // here.
    trailingWidth_ = trailingWidth;
    layOut();
}

void ContentMatchItemView::setHighlighted(bool highlighted)
{
    setBackgroundColor(highlighted ? hex("#E0E0E0") : QColor(Qt::transparent));
    update();
}

void ContentMatchItemView::resizeEvent(QResizeEvent* event)
{
    toolkit::ColorView::resizeEvent(event);
    layOut();
}

void ContentMatchItemView::layOut()
{
    const int w = width();
    // The text starts at 12 and stops 10 before the trailing label. With a row 368 wide, a
    // trailing width of 40 and an inset of 15, it gets 368 - 50 - 15 - 12 = 291 and ends at 303,
    // while the trailing label starts at 313.
    const int textWidth = std::max(0, w - (trailingWidth_ + 10) - trailingInset_ - 12);
    const int textTop = heading_ ? 9 : 6;
    const int textHeight = static_cast<int>(std::ceil(textHeight_));
    textField_->setGeometry(12, textTop, textWidth, textHeight);
    // A snippet longer than its lines ends in "…" on the last line that fits.
    if (!heading_ && !snippetHtml_.isEmpty()) {
        // A height of 48 with a line spacing of 16 gives 3 lines. The inner max prevents a
        // division by zero, the outer one keeps at least one line.
        const int lines = std::max(1, textHeight / std::max(1, textField_->fontMetrics().lineSpacing()));
        textField_->setText(
            toolkit::elideRichTextToLines(snippetHtml_, textField_->font(), textWidth, lines));
        // Rich text's lines can stand a pixel taller than the font's.
        textField_->resize(textWidth, std::max(textHeight, textField_->heightForWidth(textWidth)));
    }
    trailingTextField_->setGeometry(w - trailingInset_ - trailingWidth_, textTop, trailingWidth_, 19);
    bottomLine_->setGeometry(12, height() - 1, std::max(0, w - 12 - trailingInset_), 1);
}

} // namespace library

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace library {

ContentMatchTableView::ContentMatchTableView(QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("contentMatchTableView"));
    setFrameShape(QFrame::NoFrame);
    // The scroll area does not size its content, so layOutRows has to resize content_ whenever the
    // rows change.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("contentMatchRows"));
    setWidget(content_);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, info::hex("#F6F6F6"));
    viewport()->setPalette(palette);
    viewport()->setAutoFillBackground(true);
    // Must follow setWidget, which turns this property on; left on, the rows' container would
    // paint over the viewport's colour.
    content_->setAutoFillBackground(false);
}

void ContentMatchTableView::reloadData()
{
    // No callback or a negative answer counts as an empty table.
    const int count = numberOfRows ? std::max(0, numberOfRows()) : 0;
    // Views are added but not removed: loads of 10, 3 and 7 rows make 10 views in all, and show
    // 10, 3 and 7 of them.
    while (static_cast<int>(views_.size()) < count) {
        auto* view = new ContentMatchItemView(content_);
        view->installEventFilter(this);
        views_.emplace_back(view);
    }
    shown_ = static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < views_.size(); ++i)
        if (views_[i])
            views_[i]->setVisible(i < shown_);
    current_ = -1;
    // Rows get their width before they are configured, so a snippet is cut to the right width at
    // once.
    layOutRows();
    for (int row = 0; row < count; ++row) {
        auto* view = views_[static_cast<std::size_t>(row)].data();
        // Clears the highlight a reused view may still carry, as current_ was reset without
        // touching the old row.
        view->setHighlighted(false);
        if (configureRow)
            configureRow(row, view);
    }
}

void ContentMatchTableView::layOutRows()
{
    const int width = viewport()->width();
    int y = 0;
    for (std::size_t i = 0; i < shown_; ++i) {
        // Each height is rounded before it is added up, so rows meet without gaps: three rows of
        // 40.4 stand at 0, 40 and 80. Without a callback a row is 40 high.
        const int h = heightOfRow ? static_cast<int>(std::lround(heightOfRow(static_cast<int>(i)))) : 40;
        if (views_[i])
            views_[i]->setGeometry(0, y, width, h);
        y += h;
    }
    content_->resize(width, y);
}

ContentMatchItemView* ContentMatchTableView::rowView(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    return views_[static_cast<std::size_t>(row)];
}

void ContentMatchTableView::setCurrentRow(int row)
{
    if (auto* old = rowView(current_))
        old->setHighlighted(false);
    // A row out of range becomes -1, for which rowView gives null, so such a call just clears the
    // highlight.
    current_ = row >= 0 && row < rowCount() ? row : -1;
    if (auto* view = rowView(current_)) {
        view->setHighlighted(true);
        ensureWidgetVisible(view, 0, 0);
    }
}

void ContentMatchTableView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Down:
        // Movement stops at both ends. With no current row, Down gives min(last, 0) and Up gives
        // max(0, -2), so either key starts at row 0.
        if (rowCount() > 0)
            setCurrentRow(std::min(rowCount() - 1, current_ + 1));
        event->accept();
        return;
    case Qt::Key_Up:
        if (rowCount() > 0)
            setCurrentRow(std::max(0, current_ - 1));
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current_ >= 0 && rowChosen)
            rowChosen(current_);
        event->accept();
        return;
    default:
        QScrollArea::keyPressEvent(event);
    }
}

bool ContentMatchTableView::eventFilter(QObject* watched, QEvent* event)
{
    // A press on a row is swallowed here, since the choice is made on release.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        for (const auto& view : views_)
            if (view == watched)
                return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            for (int row = 0; row < rowCount(); ++row)
                if (views_[static_cast<std::size_t>(row)] == watched) {
                    setFocus(Qt::MouseFocusReason);
                    // The row is made current before the callback runs, so a handler that reads
                    // currentRow() sees the chosen row.
                    setCurrentRow(row);
                    if (rowChosen)
                        rowChosen(row);
                    return true;
                }
    }
    // The base class filters events of its content widget to keep the scroll bars right, so other
    // events must reach it.
    return QScrollArea::eventFilter(watched, event);
}

void ContentMatchTableView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // Heights are asked for again at the new width, and rows whose size changes cut their snippets
    // anew in their own resizeEvent; configureRow is not called.
    layOutRows();
}

} // namespace library
