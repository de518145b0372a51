/*
 * Works out the size a view wants, fills a container with a view, and builds thin filled lines.
 */
#include "popups/LayoutHelpers.h"

#include "toolkit/palette/ColorPalette.h"

#include <QFrame>
#include <QVBoxLayout>
#include <QWidget>

namespace popups {

QSize preferredViewSize(QWidget* view)
{
    if (!view)
        return {};
    // Never below what the view needs: a smaller window would cut it off.
    const QSize least = view->minimumSize().expandedTo(view->minimumSizeHint());
    // Qt sets this attribute once a view is resized explicitly, so a size nobody chose falls
    // through to the hint. A view resized to 100 x 50 whose least size is 120 x 40 yields 120 x
    // 50.
    if (view->testAttribute(Qt::WA_Resized))
        return view->size().expandedTo(least);
    const QSize hint = view->sizeHint();
    return (hint.isValid() ? hint : view->size()).expandedTo(least);
}

void pinToEdges(QWidget* view, QWidget* container)
{
    if (!view || !container)
        return;
    auto* layout = container->layout();
    // A layout the container already has is reused with its own margins and spacing.
    if (!layout) {
        layout = new QVBoxLayout(container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    if (view->parentWidget() != container)
        view->setParent(container);
    if (layout->indexOf(view) < 0)
        layout->addWidget(view);
}

QWidget* makeSeparatorLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    // A QFrame with no shape set draws no frame, so the visible line is just this fill in the
    // palette's Window colour.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, toolkit::cloud4Color());
    line->setPalette(p);
    return line;
}

} // namespace popups
