#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

namespace library {

// Keyboard walking through the library's type-ahead list: Down from the
// search field goes to the first row shown, Down and Up move between the
// rows (Up from the first goes back to the field), Escape closes the list and
// returns to the field, in the field too while the list is open. Return and
// Space on a row are the row's own.
class TypeAheadKeyboard : public QObject {
    Q_OBJECT
public:
    using Rows = std::function<std::vector<QWidget*>()>;

    // close() closes the list and tells whether it was open.
    TypeAheadKeyboard(
        QWidget* searchField, Rows visibleRows, std::function<bool()> close, QObject* parent = nullptr);

    // Rows to walk; each gets the key handling.
    void watch(QWidget* row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool move(QWidget* from, int step);

    QPointer<QWidget> field_;
    Rows rows_;
    std::function<bool()> close_;
};

} // namespace library
