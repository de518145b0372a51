/*
 * Checks the drop target for EPUB files and a few small views for disabling, accessibility labels,
 * arrow colouring, gradients and scroll forwarding. The drop tests write real files to a scratch
 * folder, wrap their paths in mime data and hand it straight to the view, first to draggingEntered
 * and then to performDragOperation, so no real drag is needed. A recording delegate shows which
 * URLs come through.
 */
#include "ToolkitTestSupport.h"

#include "support/TestEnvironment.h"
#include "toolkit/views/AccessibilityHiddenViewController.h"
#include "toolkit/views/BaseViews.h"
#include "toolkit/views/DragAndDropView.h"

#include <QDir>
#include <QFile>
#include <QMimeData>

using namespace toolkit;

namespace {

// Stores one list per call, so a single drop of two files can be told from two separate drops.
class DropDelegate : public QObject, public DragAndDropViewProtocol {
public:
    std::vector<QList<QUrl>> drops;
    void filesDropped(const QList<QUrl>& urls) override { drops.push_back(urls); }
};

// An existing file of the same name is overwritten. The file is closed when the function returns,
// so the contents are written out before the caller uses the path.
QString writeFile(const QString& name, const QByteArray& contents)
{
    const QString path = QDir(testsupport::scratchDir()).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(contents);
    return path;
}

// The start of an EPUB container: a zip whose first entry is the stored
// "mimetype" file.
QByteArray epubBytes()
{
    QByteArray bytes("PK\x03\x04", 4);
    // A zip entry's header is 30 bytes long, 4 of signature and 26 more, zero here. The name
    // "mimetype" therefore starts at offset 30 and the stored contents at 38.
    bytes.append(QByteArray(26, '\0'));
    bytes.append("mimetypeapplication/epub+zip");
    return bytes;
}

// The caller owns the returned object. Paths that start with "http" become web addresses, the
// others local file URLs.
QMimeData* dragOf(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const auto& p : paths)
        urls.append(p.startsWith("http") ? QUrl(p) : QUrl::fromLocalFile(p));
    data->setUrls(urls);
    return data;
}

TEST(DragAndDropView, acceptsOnlyEpubFiles)
{
    const QString a = writeFile("a.epub", epubBytes());
    const QString b = writeFile("b.epub", epubBytes());
    const QString pdf = writeFile("c.pdf", "%PDF-1.4\n");
    DragAndDropView view;
    DropDelegate delegate;
    view.delegate.set(&delegate);

    // Refused are a file of another type, a folder, and a web address even though it ends in
    // ".epub". The drop is tried after each refusal as well and must also fail, without reaching
    // the delegate.
    for (const QStringList& refused : { QStringList { pdf }, QStringList { testsupport::scratchDir() },
             QStringList { "https://example.com/book.epub" } }) {
        std::unique_ptr<QMimeData> data(dragOf(refused));
        EXPECT_FALSE(view.draggingEntered(data.get()));
        EXPECT_FALSE(view.isReceivingDrag());
        EXPECT_FALSE(view.performDragOperation(data.get()));
    }
    EXPECT_TRUE(delegate.drops.empty());

    // One EPUB is enough for a mixed drag to be accepted. The PDF is left out at the drop, and the
    // two books keep their order.
    std::unique_ptr<QMimeData> data(dragOf({ a, pdf, b }));
    EXPECT_TRUE(view.draggingEntered(data.get()));
    EXPECT_TRUE(view.isReceivingDrag());
    EXPECT_DOUBLE_EQ(view.alphaValue(), 0.3);
    view.resize(200, 100);
    testsupport::saveScreenshot(&view, QStringLiteral("toolkit-drop-target-receiving"));
    EXPECT_TRUE(view.performDragOperation(data.get()));
    // An ASSERT, because the next line reads element 0.
    ASSERT_EQ(delegate.drops.size(), 1u);
    EXPECT_EQ(delegate.drops[0], (QList<QUrl> { QUrl::fromLocalFile(a), QUrl::fromLocalFile(b) }));
    EXPECT_FALSE(view.isReceivingDrag());
    EXPECT_DOUBLE_EQ(view.alphaValue(), 1.0);
}

TEST(DragAndDropView, dropWithoutDelegateIsNotPerformed)
{
    const QString a = writeFile("d.epub", epubBytes());
    DragAndDropView view;
    std::unique_ptr<QMimeData> data(dragOf({ a }));
    // Entering does not depend on a delegate, but the drop does. The failed drop still ends the
    // receiving state.
    EXPECT_TRUE(view.draggingEntered(data.get()));
    EXPECT_FALSE(view.performDragOperation(data.get()));
    EXPECT_FALSE(view.isReceivingDrag());
}

TEST(DragAndDropView, disabledViewsLetClicksThrough)
{
    DisableView view;
    view.setDisabled(true);
    // With this attribute Qt passes mouse events to whatever lies beneath the view.
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    view.setDisabled(false);
    EXPECT_FALSE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(AccessibilityWrapperView, sumsItsSubviewsLabels)
{
    AccessibilityWrapperView wrapper;
    EXPECT_EQ(wrapper.accessibilityLabel(), QString(""));
    auto* a = new QWidget(&wrapper);
    auto* unlabelled = new QWidget(&wrapper);
    auto* b = new QWidget(&wrapper);
    (void)unlabelled;
    platform::Accessibility::setLabel(a, QStringLiteral("A"));
    platform::Accessibility::setLabel(b, QStringLiteral("B"));
    // Each label is added with a space before it, hence the leading space, and the unlabelled
    // child adds nothing, not even a space.
    EXPECT_EQ(wrapper.accessibilityLabel(), QStringLiteral(" A B"));
}

TEST(ArrowColorView, addsABackingOnlyWhenAsked)
{
    QWidget window;
    auto* plain = new ArrowColorView(&window);
    window.show();
    EXPECT_TRUE(window.findChildren<ArrowColorBackgroundView*>().isEmpty());
    QWidget other;
    auto* colored = new ArrowColorView;
    // Flag and colour are set while the view has no parent yet; once it is in a shown parent, one
    // backing must exist with that colour.
    colored->setColorArrow(true);
    colored->setArrowColor(Qt::red);
    colored->setParent(&other);
    other.resize(120, 80);
    other.show();
    const auto backings = other.findChildren<ArrowColorBackgroundView*>();
    ASSERT_EQ(backings.size(), 1);
    EXPECT_EQ(backings[0]->bgColor(), QColor(Qt::red));
    EXPECT_EQ(backings[0]->geometry(), other.rect());
    // The backing must follow later size changes of the window, not just take its size once.
    other.resize(200, 100);
    QApplication::processEvents();
    EXPECT_EQ(backings[0]->geometry(), other.rect());
    (void)plain;
}

TEST(GradientView, runsFromTopToBottom)
{
    GradientView view;
    view.resize(20, 100);
    const QImage image = view.grab().toImage();
    // The red channel grows downwards, so the view is darker at the top. Rows 1 and 98 keep off
    // the outermost pixels.
    EXPECT_LT(image.pixelColor(10, 1).red(), image.pixelColor(10, 98).red());
    EXPECT_TRUE(NoVerticalView().wantsForwardedScrollEventsForAxis(ScrollAxis::Vertical));
    EXPECT_FALSE(NoVerticalView().wantsForwardedScrollEventsForAxis(ScrollAxis::Horizontal));
    AccessibilityHiddenViewController controller;
    EXPECT_FALSE(controller.hideFromAccessibility());
}

} // namespace
