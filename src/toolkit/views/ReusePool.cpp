#include "toolkit/views/ReusePool.h"

#include <QApplication>

#include <QVariant>

namespace toolkit {
namespace {

constexpr const char* identifierProperty = "rdReuseIdentifier";

} // namespace

void setReuseIdentifier(QWidget* view, const QString& identifier)
{
    if (view)
        view->setProperty(identifierProperty, identifier);
}

QString reuseIdentifier(const QWidget* view)
{
    return view ? view->property(identifierProperty).toString() : QString();
}

ReusePool::~ReusePool()
{
    clear();
}

void ReusePool::discard(QWidget* view)
{
    if (!view)
        return;
    view->hide();
    view->deleteLater();
}

void ReusePool::enqueue(QWidget* view)
{
    if (!view)
        return;
    const QString identifier = reuseIdentifier(view);
    if (identifier.isEmpty()) {
        discard(view);
        return;
    }
    // A view that holds the focus lets it go first: hidden with it, the
    // window would hand the focus along its chain, and a scroll area on the
    // way would scroll to wherever it landed.
    if (QWidget* focused = QApplication::focusWidget();
        focused && (focused == view || view->isAncestorOf(focused)))
        focused->clearFocus();
    view->hide();
    spare_[identifier].append(view);
}

QWidget* ReusePool::dequeue(const QString& identifier)
{
    auto it = spare_.find(identifier);
    while (it != spare_.end() && !it->isEmpty()) {
        QPointer<QWidget> view = it->takeLast();
        if (!view)
            continue;
        if (auto* reusable = dynamic_cast<ReusableView*>(view.data()))
            reusable->prepareForReuse();
        return view;
    }
    return nullptr;
}

int ReusePool::size() const
{
    int n = 0;
    for (const auto& list : spare_)
        n += static_cast<int>(list.size());
    return n;
}

void ReusePool::clear()
{
    for (auto& list : spare_) {
        for (auto& view : list)
            discard(view);
    }
    spare_.clear();
}

} // namespace toolkit
