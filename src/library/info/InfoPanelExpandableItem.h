#pragma once

#include "library/model/BookViewModel.h"
#include "library/model/LibraryCoordinatorProtocol.h"

#include "platform/ViewController.h"
#include "toolkit/buttons/BasicButton.h"
#include "toolkit/views/BasicView.h"
#include "toolkit/views/Protocols.h"

#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>

#include <QLabel>

namespace library {

// One collapsible citation of the book in a style (1 MLA, 2 APA, 3 HARVARD,
// 4 VANCOUVER; any other code is APA): the style's name as a disclosure
// title and, expanded, the citation with "Copy" and the accuracy note. The
// height follows over 0.3 s on the main clock; the texts and the
// announcement change when it ends.
class InfoPanelExpandableItem : public platform::ViewController, public toolkit::FocusMeProtocol {
    Q_OBJECT
public:
    static constexpr int collapsedHeight = 53;
    static constexpr int expandedHeight = 225;
    static constexpr double animationSeconds = 0.3;

    InfoPanelExpandableItem();

    void configure(const std::shared_ptr<BookViewModel>& book,
        const std::weak_ptr<LibraryCoordinatorProtocol>& delegate, int format, const QColor& arrowColor,
        const QColor& copyMouseOverColor, const QString& versionText, std::function<void()> focusMethod);
    // The citation as shown: the engine's citation of the style with the
    // style's rewrites.
    static QString citation(const QString& attribution, int format, const QString& versionText);
    static QString itemNameFor(int format);

    void toggleExpanded();
    void didToggleExpanded();

    bool isExpanded() const { return isExpanded_; }
    int viewHeight() const { return height_; }
    const QString& citationText() const { return citationText_; }
    const QString& itemName() const { return itemName_; }
    toolkit::BasicButton* titleButton() const { return titleButton_; }
    toolkit::BasicButton* actionButton() const { return actionButton_; }
    QLabel* topTextField() const { return topTextField_; }
    bool showsUpArrow() const;

    void focusMe(QWidget* sender, const toolkit::Context& context, bool focused) override;

protected:
    void loadView() override;

private:
    void makeArrows(const QColor& color);
    void setHeight(int height);
    void setTextsShown(bool shown);

    QPointer<toolkit::BasicView> theView_;
    QPointer<toolkit::BasicView> innerView_;
    QPointer<toolkit::BasicButton> titleButton_;
    QPointer<toolkit::BasicButton> actionButton_;
    QPointer<QLabel> topTextField_;
    QPointer<QLabel> warningImage_;
    QPointer<QLabel> bottomTextField_;
    QImage upArrowImage_;
    QImage downArrowImage_;
    bool isExpanded_ = false;
    bool animating_ = false;
    int height_ = collapsedHeight;
    int generation_ = 0;
    QString citationText_;
    QString itemName_;
    std::weak_ptr<LibraryCoordinatorProtocol> delegate_;
    std::function<void()> focusMethod_;
};

} // namespace library
