#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace platform {

// Owns one root view, created on first use, and receives the view's life-cycle
// calls. Child controllers are kept in order; the controller tree and the view
// tree are separate, as the containers decide where a child's view goes.
class ViewController : public QObject {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    // The root view, loaded on first use (loadView, then viewDidLoad).
    QWidget* view();
    bool isViewLoaded() const { return view_ != nullptr; }
    // Replaces the root view (the controller takes ownership).
    void setView(QWidget* view);

    QString title() const { return title_; }
    void setTitle(const QString& title) { title_ = title; }

    // The storyboard identifier the controller was made under.
    QString identifier() const { return identifier_; }
    void setIdentifier(const QString& identifier) { identifier_ = identifier; }

    void addChild(ViewController* child);
    void removeFromParent();
    QList<ViewController*> childControllers() const;
    ViewController* parentController() const { return parent_; }

    // The controller whose view is `view` or the nearest ancestor view.
    static ViewController* owning(const QWidget* view);

protected:
    // Creates the root view; the default is an empty widget.
    virtual void loadView();
    virtual void viewDidLoad() { }
    virtual void viewWillAppear() { }
    virtual void viewDidAppear() { }
    virtual void viewWillDisappear() { }
    virtual void viewDidDisappear() { }
    virtual void viewWillLayout() { }
    virtual void viewDidLayout() { }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach(QWidget* view);

    QPointer<QWidget> view_;
    QPointer<ViewController> parent_;
    QList<QPointer<ViewController>> children_;
    QString title_;
    QString identifier_;
    bool appeared_ = false;
};

} // namespace platform
