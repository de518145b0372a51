#pragma once

#include "toolkit/tables/PanelCellView.h"
#include "toolkit/views/AttributedString.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPointer>

#include <memory>
#include <optional>

namespace shell {
class AppConfiguration;
}

namespace toolkit {
class BasicButton;
}

namespace panels {

// The heading row of a group: a main text, an optional trailing text (a
// count) and an optional trailing button (a chevron). Assistive technology
// reads the row and its button, not the two texts.
class ChapterHeaderCellView : public toolkit::PanelCellView {
    Q_OBJECT
public:
    static constexpr const char* identifier = "ChapterHeaderCellView";

    explicit ChapterHeaderCellView(QWidget* parent = nullptr);
    ~ChapterHeaderCellView() override;

    struct Values {
        std::optional<toolkit::AttributedString> mainText;
        std::optional<toolkit::AttributedString> trailingText;
        std::optional<QImage> trailingImage;
        // The trailing button's description; without a button, the row's
        // accessibility label.
        std::optional<QString> trailingImageToolTip;
        std::optional<QColor> highlightColor;
        double mainTextIndent = 8;
        double bottomLineIndent = 0;
        bool alwaysIndentTrailingText = false;
        bool hasBottomLine = true;
        std::shared_ptr<shell::AppConfiguration> appConfig;
    };

    double trailingTextConstraint = 8;
    QPointer<QLabel> mainTextField;
    QPointer<QLabel> trailingTextField;
    QPointer<toolkit::BasicButton> trailingButton;
    QPointer<QFrame> bottomLine;
    double bottomLineLeadingConstraint = 0;
    double mainTextLeadingConstraint = 8;
    std::unique_ptr<rx::DisposeBag> disposeBag;
    std::shared_ptr<shell::AppConfiguration> appConfig;
    QString trailingButtonText;

    virtual void configure(const Values& values);

    // Return or Space on the selected row: clicks a visible trailing button.
    bool handleKeyAction(QWidget* window) override;
    // An accessibility press clicks a visible trailing button.
    virtual bool accessibilityPerformPress();
    // Where the trailing button's accessibility frame lies (the whole row, in
    // screen coordinates) after the last draw in a window.
    QRect trailingButtonAccessibilityFrame() const { return buttonAccessibilityFrame_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutRow();

    QRect buttonAccessibilityFrame_;
};

} // namespace panels
