#pragma once

#include "toolkit/views/ColorView.h"

#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <vector>

#include <QFrame>
#include <QLabel>

namespace library {

// A row of the information panel's content results: a chapter heading with
// its number of hits, or a hit's snippet with its page label.
class ContentMatchItemView : public toolkit::ColorView {
    Q_OBJECT
public:
    static constexpr int trailingWidth = 40;

    explicit ContentMatchItemView(QWidget* parent = nullptr);

    void configure(const QString& chapterTitle, int count, int trailingInset);
    // The snippet as rich text (terms in bold), its plain text, the page
    // label (or ""), the snippet's height.
    void configure(const QString& snippetHtml, const QString& snippetText, const QString& trailingText,
        double textHeight, int trailingInset);
    static QString resultCountText(int count);

    bool isHeading() const { return heading_; }
    QLabel* textField() const { return textField_; }
    QLabel* trailingTextField() const { return trailingTextField_; }
    QFrame* bottomLine() const { return bottomLine_; }
    void setHighlighted(bool highlighted);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    QPointer<QLabel> textField_;
    QPointer<QLabel> trailingTextField_;
    QPointer<QFrame> bottomLine_;
    bool heading_ = false;
    int trailingInset_ = 15;
    int trailingWidth_ = trailingWidth;
    double textHeight_ = 19;
    // The whole snippet; the label shows the lines of it that fit.
    QString snippetHtml_;
};

// The panel's result table: rows stacked in a scroll area, their views kept
// and reused from one load to the next. Up and Down move the current row
// (shown in #E0E0E0); a click or Return opens it.
class ContentMatchTableView : public QScrollArea {
    Q_OBJECT
public:
    explicit ContentMatchTableView(QWidget* parent = nullptr);

    // Number of rows, and each row's height and set-up.
    std::function<int()> numberOfRows;
    std::function<double(int row)> heightOfRow;
    std::function<void(int row, ContentMatchItemView* view)> configureRow;
    // A row was chosen (click or Return).
    std::function<void(int row)> rowChosen;

    void reloadData();
    int rowCount() const { return static_cast<int>(shown_); }
    ContentMatchItemView* rowView(int row) const;
    int currentRow() const { return current_; }
    void setCurrentRow(int row);
    // Views made so far (reused across loads).
    int madeViews() const { return static_cast<int>(views_.size()); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOutRows();

    QWidget* content_ = nullptr;
    std::vector<QPointer<ContentMatchItemView>> views_;
    std::size_t shown_ = 0;
    int current_ = -1;
};

} // namespace library
