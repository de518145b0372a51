#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace toolkit {

// A row or item view that a list may hand out again for another row: it
// forgets what it showed when it goes back to the pool.
class ReusableView {
public:
    virtual ~ReusableView() = default;
    virtual void prepareForReuse() = 0;
};

// The identifier under which a list keeps a view for reuse; views without
// one are deleted when they scroll out of sight.
void setReuseIdentifier(QWidget* view, const QString& identifier);
QString reuseIdentifier(const QWidget* view);

// The spare views of a list, by identifier. A view is hidden while it waits
// and is told prepareForReuse when it is handed out again.
class ReusePool {
public:
    ReusePool() = default;
    ReusePool(const ReusePool&) = delete;
    ReusePool& operator=(const ReusePool&) = delete;
    ~ReusePool();

    // Keeps the view when it has an identifier, else deletes it (later, so
    // that a view may go while its own event is handled).
    void enqueue(QWidget* view);
    // A spare view with the identifier, prepared for reuse, or none.
    QWidget* dequeue(const QString& identifier);
    int size() const;
    void clear();

    // Hides a view and deletes it once control is back in the event loop.
    static void discard(QWidget* view);

private:
    QHash<QString, QList<QPointer<QWidget>>> spare_;
};

} // namespace toolkit
