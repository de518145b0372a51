#pragma once

#ifndef Q_MOC_RUN
#include "library/model/BookViewModel.h"
#include "platform/menu/Responder.h"
#include "popups/Popups.h"
#include "reader/figures/FiguresReaderDelegate.h"
#include "reader/figures/model/FigureListViewModel.h"
#include "rx/Rx.h"
#include "shell/adapters/StorageEntityProtocol.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/images/DragSourceImageView.h"
#include "toolkit/views/BasicView.h"
#include "windows/TabScreens.h"
#endif

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>

#include <memory>
#include <optional>

namespace figures {

// Steps through the figures from the figure pane's gestures.
class FigureViewerScrollProtocol {
public:
    virtual ~FigureViewerScrollProtocol() = default;
    virtual void showNextFigure() = 0;
    virtual void showPreviousFigure() = 0;
};

// The image's scroll view: magnification between a minimum and a maximum,
// pinch gestures, and didEndLiveMagnify at the end of a pinch.
class MagnifyingScrollView : public QScrollArea {
    Q_OBJECT
public:
    explicit MagnifyingScrollView(QWidget* parent = nullptr);

    double magnification() const { return magnification_; }
    // Kept between the limits. The image's point under the view's centre
    // stays there.
    void setMagnification(double magnification);
    // The same, about a point of the viewport (a pinch's position).
    void setMagnification(double magnification, const QPointF& anchor);
    double minMagnification = 0.25;
    double maxMagnification = 8.0;
    bool allowsMagnification = true;
    // The image's size at magnification 1 (it fits the view).
    void setContentSize(const QSize& size);

signals:
    void didEndLiveMagnify();
    void magnificationChanged(double magnification);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    bool gesture(QEvent* event);
    // The content's point under the viewport's anchor, as a share of its
    // width and height.
    QPointF shareUnder(const QPointF& anchor) const;
    void scrollShareTo(const QPointF& share, const QPointF& anchor);
    double magnification_ = 1.0;
    QSize contentSize_;
};

// The upper pane: a began scroll gesture steps to the next (negative delta)
// or the previous figure; no scroll event goes further.
class FigureViewerScrollView : public toolkit::BasicView {
    Q_OBJECT
public:
    explicit FigureViewerScrollView(QWidget* parent = nullptr);
    FigureViewerScrollProtocol* scrollDelegate = nullptr;
    // Takes the wheel events of a child (the scroll view) as its own.
    void watch(QWidget* child);

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scrollWheel(QWheelEvent* event);
};

// A window that shows one figure or page image enlarged, with its caption,
// zoom, previous and next, and View in Book.
class FigureViewerViewController : public windows::FigureViewerViewController,
                                   public FigureViewerScrollProtocol,
                                   public toolkit::TrackingProtocol,
                                   public toolkit::DragImageProtocol,
                                   public popups::PopupsWillCloseProtocol,
                                   public toolkit::MouseClickProtocol,
                                   public platform::Responder {
    Q_OBJECT
public:
    static constexpr double maxFigureMagnification = 8.0;
    static constexpr double minFigureMagnification = 0.25;
    static constexpr double figureMagnificationStep = 0.5;
    static inline const QString frameEntityName = QStringLiteral("FigureViewerPopupEntity");

    explicit FigureViewerViewController(QObject* parent = nullptr);
    ~FigureViewerViewController() override;

    void populate(std::shared_ptr<library::BookViewModel> bookViewModel,
        std::shared_ptr<StorageEntityProtocol> userStorageEntity, std::vector<KRBookTextRange> pageFilter,
        std::weak_ptr<FiguresReaderDelegate> delegate);
    // The viewer's window is drawn in the reading mode of the book tab a
    // widget lies in (by default the one with the focus as it opens).
    void drawInThemeOf(const QWidget* place);
    void showWindow();
    void openFigure(const std::shared_ptr<FigureViewModel>& figure);
    void show(const std::shared_ptr<FigureViewModel>& figure);
    void showImage(const std::shared_ptr<KRBook>& book, const KRBookLocation& location, const QString& path,
        const QString& altText);
    void updateFigureNavigation();
    void setCaption(const QString& title, const QString& body);
    void updateZoomButtons();
    void setFigures(const FigureList& figures);
    void zoomIn();
    void zoomOut();
    void viewInBook();

    // FigureViewerScrollProtocol
    void showNextFigure() override;
    void showPreviousFigure() override;
    // TrackingProtocol
    void onMouseEntered(QWidget* view) override;
    void onMouseExited(QWidget* view, bool atRightWindowEdge) override;
    // DragImageProtocol
    bool canCopyImage() override { return true; }
    // PopupsWillCloseProtocol
    void popupWillClose(platform::Window* window) override;
    // Responder (the Window menu's figure-viewer commands)
    bool respondsToSelector(const QString& selector) const override;
    void performSelector(const QString& selector, QObject* sender) override;
    bool validateMenuItem(QAction* item) override;

    // The split view's limits: the caption pane is at most 140 high.
    int constrainMinCoordinate() const;
    int constrainMaxCoordinate() const;

    QPointer<QWidget> headerView;
    QPointer<QWidget> themePlace_;
    QPointer<toolkit::BasicButton> zoomLarger;
    QPointer<toolkit::BasicButton> zoomSmaller;
    QPointer<QLabel> titleTextField;
    QPointer<FigureViewerScrollView> figureView;
    QPointer<toolkit::DragSourceImageView> imageView;
    QPointer<toolkit::ColorView> descriptionView;
    QPointer<QLabel> figureTitle;
    QPointer<QLabel> figureDescription;
    QPointer<QSplitter> horizontalSplitView;
    QPointer<toolkit::BasicButton> previousFigure;
    QPointer<toolkit::BasicButton> nextFigure;
    QPointer<MagnifyingScrollView> figureScrollView;
    QPointer<QPushButton> viewInBookButton;
    QPointer<QLabel> workingSpinner;
    double figureDescriptionTopConstraint = 47;

    popups::Popups* currentPopup() const { return popup_.get(); }
    platform::Window* window() const;
    const std::shared_ptr<FigureListViewModel>& figureListViewModel() const { return figureListViewModel_; }
    const FigureList& figureVMs() const { return figureVMs_; }
    std::optional<int> figureIndex;
    const std::optional<KRBookLocation>& imageLocation() const { return imageLocation_; }
    const std::optional<QString>& imagePath() const { return imagePath_; }
    bool isLoading() const;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startSpinner(bool on);
    void showDecoded(const QImage& image);
    void layoutDescription();
    void closeViewer();
    bool windowManagerPresent() const;

    std::unique_ptr<popups::Popups> popup_;
    rx::DisposeBag disposeBag_;
    rx::DisposeBag uiDisposeBag_;
    rx::DisposeBag lvmDisposeBag_;
    std::weak_ptr<library::BookViewModel> bookViewModel_;
    std::weak_ptr<FiguresReaderDelegate> delegate_;
    std::shared_ptr<StorageEntityProtocol> userStorageEntity_;
    std::optional<KRBookLocation> imageLocation_;
    std::optional<QString> imagePath_;
    std::vector<KRBookTextRange> pageFilter_;
    std::shared_ptr<FigureListViewModel> figureListViewModel_;
    FigureList figureVMs_;
    int captionHeight_ = 100;
};

} // namespace figures
