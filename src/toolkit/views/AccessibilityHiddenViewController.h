#pragma once

#include "platform/ViewController.h"

#include <memory>

namespace library {
class BookViewModel;
}

namespace toolkit {

// The base of the library's sub-screens that can hide themselves from the
// screen reader while another screen is shown over them.
class AccessibilityHiddenViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit AccessibilityHiddenViewController(QObject* parent = nullptr);

    bool hideFromAccessibility() const { return hideFromAccessibility_; }
    // Subclasses extend it to give their header buttons and scroll areas the
    // empty role (hidden) or their own role back.
    virtual void setHideFromAccessibility(bool hide) { hideFromAccessibility_ = hide; }

    // Shows a book's card focused; the base does nothing.
    virtual void focusBook(const std::shared_ptr<library::BookViewModel>& book) { (void)book; }

private:
    bool hideFromAccessibility_ = false;
};

} // namespace toolkit
