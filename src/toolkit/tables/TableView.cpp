#include "toolkit/tables/TableView.h"

#include "platform/input/KeyEvent.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVariantAnimation>

namespace toolkit {
namespace {

constexpr int insertDurationMs = 200;

} // namespace

TableView::TableView(QWidget* parent)
    : QScrollArea(parent)
    , document_(new QWidget)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    document_->setAutoFillBackground(true);
    setWidget(document_);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundColor(backgroundColor_);
}

TableView::~TableView() = default;

void TableView::setUsesAutomaticRowHeights(bool automatic)
{
    automaticRowHeights_ = automatic;
    relayout();
}

void TableView::setBackgroundColor(const QColor& color)
{
    backgroundColor_ = color;
    QPalette p = document_->palette();
    p.setColor(QPalette::Window, color);
    document_->setPalette(p);
    viewport()->setPalette(p);
}

TableView::Row TableView::makeRow(int row)
{
    Row r;
    r.view = viewForRow(row);
    if (r.view) {
        r.view->setParent(document_);
        r.view->installEventFilter(this);
        r.view->show();
    }
    return r;
}

void TableView::reloadData()
{
    for (auto& r : rows_) {
        if (r.view)
            delete r.view.data();
    }
    rows_.clear();
    const int count = rowCount();
    const bool hadSelection = selectedRow_ >= 0;
    selectedRow_ = -1;
    for (int i = 0; i < count; ++i) {
        rows_.push_back(makeRow(i));
        relayout();
        if (rows_.back().view)
            didAddRowView(rows_.back().view, i);
    }
    relayout();
    record({ TableRowChange::Kind::Reload, -1, TableRowAnimation::None });
    if (hadSelection)
        selectionDidChange();
}

void TableView::insertRow(int row, unsigned animation)
{
    row = std::clamp(row, 0, numberOfRows());
    rows_.insert(rows_.begin() + row, Row {});
    if (selectedRow_ >= row)
        ++selectedRow_;
    rows_[row] = makeRow(row);
    Row& inserted = rows_[row];
    if (animation != TableRowAnimation::None && isVisible() && inserted.view) {
        auto* anim = new QVariantAnimation(this);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        anim->setDuration(insertDurationMs);
        QPointer<QWidget> view = inserted.view;
        inserted.reveal = 0;
        inserted.animation = anim;
        connect(anim, &QVariantAnimation::valueChanged, this, [this, view](const QVariant& v) {
            for (auto& r : rows_) {
                if (r.view == view)
                    r.reveal = v.toDouble();
            }
            relayout();
        });
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
    relayout();
    record({ TableRowChange::Kind::Insert, row, animation });
    if (inserted.view)
        didAddRowView(inserted.view, row);
}

void TableView::removeRow(int row, unsigned animation)
{
    if (row < 0 || row >= numberOfRows())
        return;
    Row removed = rows_[row];
    rows_.erase(rows_.begin() + row);
    if (removed.animation)
        removed.animation->stop();
    if (removed.view) {
        removed.view->hide();
        removed.view->deleteLater();
    }
    bool selectionChanged = false;
    if (selectedRow_ == row) {
        selectedRow_ = -1;
        selectionChanged = true;
    } else if (selectedRow_ > row) {
        --selectedRow_;
    }
    relayout();
    record({ TableRowChange::Kind::Remove, row, animation });
    if (selectionChanged)
        selectionDidChange();
}

void TableView::noteHeightOfRowChanged(int row)
{
    if (row >= 0 && row < numberOfRows())
        relayout();
}

QWidget* TableView::viewAtRow(int row) const
{
    if (row < 0 || row >= numberOfRows())
        return nullptr;
    return rows_[row].view;
}

int TableView::rowForView(const QWidget* view) const
{
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        for (int i = 0; i < numberOfRows(); ++i) {
            if (rows_[i].view == w)
                return i;
        }
        if (w == this)
            break;
    }
    return -1;
}

double TableView::rowHeight(int row) const
{
    if (automaticRowHeights_) {
        if (QWidget* v = viewAtRow(row)) {
            const int width = viewport()->width();
            const int h = v->hasHeightForWidth() ? v->heightForWidth(width) : v->sizeHint().height();
            if (h > 0)
                return h;
        }
    }
    return heightOfRow(row);
}

QRectF TableView::frameOfRow(int row) const
{
    double y = 0;
    for (int i = 0; i < numberOfRows(); ++i) {
        const double h = rowHeight(i) * rows_[i].reveal;
        if (i == row)
            return QRectF(0, y, viewport()->width(), h);
        y += h;
    }
    return {};
}

void TableView::relayout()
{
    const int width = viewport()->width();
    double y = 0;
    for (int i = 0; i < numberOfRows(); ++i) {
        const double h = rowHeight(i) * rows_[i].reveal;
        if (QWidget* v = rows_[i].view)
            v->setGeometry(0, qRound(y), width, qRound(h));
        y += h;
    }
    document_->resize(width, std::max(qRound(y), viewport()->height()));
}

double TableView::fittingHeight() const
{
    double sum = 0;
    for (int i = 0; i < numberOfRows(); ++i)
        sum += rowHeight(i);
    return sum;
}

void TableView::setSelection(int row, bool fromMouseUp)
{
    if (row < -1 || row >= numberOfRows())
        row = -1;
    if (row == selectedRow_)
        return;
    selectedRow_ = row;
    leftMouseUp_ = fromMouseUp;
    selectionDidChange();
    leftMouseUp_ = false;
}

void TableView::selectRow(int row)
{
    setSelection(row, false);
}

void TableView::deselectRow(int row)
{
    if (row == selectedRow_)
        setSelection(-1, false);
}

QRectF TableView::visibleRect() const
{
    return QRectF(horizontalScrollBar()->value(), verticalScrollBar()->value(), viewport()->width(),
        viewport()->height());
}

void TableView::scrollToPoint(const QPointF& point)
{
    horizontalScrollBar()->setValue(qRound(point.x()));
    verticalScrollBar()->setValue(qRound(point.y()));
}

void TableView::scrollRowToVisible(int row)
{
    const QRectF frame = frameOfRow(row);
    if (frame.isNull())
        return;
    const QRectF visible = visibleRect();
    if (frame.top() < visible.top())
        verticalScrollBar()->setValue(qRound(frame.top()));
    else if (frame.bottom() > visible.bottom())
        verticalScrollBar()->setValue(qRound(frame.bottom() - visible.height()));
}

void TableView::keyPressEvent(QKeyEvent* event)
{
    const auto key = platform::KeyEvent::fromQt(*event);
    if (key.keyCode == platform::KeyCode::DownArrow || key.keyCode == platform::KeyCode::UpArrow) {
        if (numberOfRows() == 0)
            return;
        const bool down = key.keyCode == platform::KeyCode::DownArrow;
        int row = selectedRow_ < 0 ? (down ? 0 : numberOfRows() - 1) : selectedRow_ + (down ? 1 : -1);
        row = std::clamp(row, 0, numberOfRows() - 1);
        selectRow(row);
        scrollRowToVisible(row);
        return;
    }
    QScrollArea::keyPressEvent(event);
}

bool TableView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const int row = rowForView(qobject_cast<QWidget*>(watched));
        if (row >= 0)
            setSelection(row, true);
    }
    return QScrollArea::eventFilter(watched, event);
}

void TableView::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

void TableView::record(const TableRowChange& change)
{
    changes_.push_back(change);
    emit rowsChanged(change);
}

} // namespace toolkit
