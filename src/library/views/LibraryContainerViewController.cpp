#include "library/views/LibraryContainerViewController.h"

#include "platform/Localization.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace library {

using platform::localized;

void LibraryContainerViewController::loadView()
{
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    tab1_ = new QPushButton(localized("Library"), view);
    tab1_->setObjectName("tabButton1");
    tab2_ = new QPushButton(localized("Classes"), view);
    tab2_->setObjectName("tabButton2");
    tab3_ = new QPushButton(localized("Explore"), view);
    tab3_->setObjectName("tabButton3");
    for (auto* button : { tab1_, tab2_, tab3_ }) {
        button->setCheckable(true);
        bar->addWidget(button);
    }
    bar->addStretch();
    tab2_->hide();
    tab3_->hide();
    layout->addLayout(bar);
    body_ = new QHBoxLayout;
    stack_ = new QStackedWidget(view);
    body_->addWidget(stack_, 1);
    layout->addLayout(body_, 1);
    setView(view);
    connect(tab1_, &QPushButton::clicked, this, [this] { tabClicked(1); });
    connect(tab2_, &QPushButton::clicked, this, [this] { tabClicked(2); });
    connect(tab3_, &QPushButton::clicked, this, [this] { tabClicked(3); });
    selectTabButton(tab1_);
}

void LibraryContainerViewController::tabClicked(int tab)
{
    auto coordinator = delegate.lock();
    if (!coordinator)
        return;
    if (tab == 1) {
        coordinator->showLibraryTab();
        return;
    }
    const QString title = tab == 2 && coordinator->hasClasses() ? localized("Classes") : localized("Explore");
    if (coordinator->notifyIfOffline(title)) {
        coordinator->showLibraryTab();
        return;
    }
    selectTabButton(tab == 2 ? tab2_ : tab3_);
    updateTabAccessibility(tab);
    if (tab == 2 && coordinator->hasClasses())
        coordinator->showClasses();
    else
        coordinator->showExplore();
}

void LibraryContainerViewController::embed(platform::ViewController* child)
{
    view();
    if (!child)
        return;
    addChild(child);
    if (stack_->indexOf(child->view()) < 0)
        stack_->addWidget(child->view());
    stack_->setCurrentWidget(child->view());
    current_ = child;
}

void LibraryContainerViewController::transition(platform::ViewController* to)
{
    embed(to);
}

void LibraryContainerViewController::selectTabButton(QPushButton* button)
{
    for (auto* tab : { tab1_, tab2_, tab3_ })
        if (tab)
            tab->setChecked(tab == button);
}

void LibraryContainerViewController::updateTabAccessibility(int selectedTab)
{
    int number = 1;
    for (auto* tab : { tab1_, tab2_, tab3_ }) {
        if (!tab)
            continue;
        tab->setAccessibleDescription(number == selectedTab ? localized("selected tab") : QString());
        ++number;
    }
}

void LibraryContainerViewController::setupTabButtons(bool libraryIsEmpty)
{
    view();
    auto coordinator = delegate.lock();
    const bool classes = coordinator && coordinator->hasClasses() && !libraryIsEmpty;
    const bool explore = coordinator && coordinator->hasExplore() && !libraryIsEmpty;
    // The second button is Classes when there are classes, else Explore.
    tab2_->setText(classes ? localized("Classes") : localized("Explore"));
    tab2_->setVisible(classes || explore);
    tab3_->setVisible(classes && explore);
}

void LibraryContainerViewController::showInfoPanel(
    platform::ViewController* panel, std::function<void()> completion)
{
    view();
    if (panel) {
        if (panel_ != panel) {
            addChild(panel);
            body_->addWidget(panel->view());
            panel_ = panel;
        }
        panel->view()->show();
    }
    if (completion)
        completion();
}

void LibraryContainerViewController::hideInfoPanel()
{
    if (panel_)
        panel_->view()->hide();
}

} // namespace library
