#pragma once

#include "toolkit/tables/PanelCellView.h"
#include "toolkit/views/AttributedString.h"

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
class ImageView;
} // namespace toolkit

namespace panels {

// Heights of the empty-state rows of the panels (points).
constexpr double nullScreenHeightTall = 392;
constexpr double nullScreenHeight = 340;
constexpr double nullScreenHeightShort = 316;

// The empty-state row that fills a panel with nothing to show: a picture, a
// title, instructions and an optional action button.
class NullScreenCellView : public toolkit::PanelCellView {
    Q_OBJECT
public:
    static constexpr const char* identifier = "NullScreenCellView";

    explicit NullScreenCellView(QWidget* parent = nullptr);
    ~NullScreenCellView() override;

    QPointer<QLabel> instructionsTextField;
    QPointer<toolkit::ImageView> nullImageView;
    QPointer<QLabel> titleTextField;
    double instructionConstraint = 65;
    QPointer<toolkit::BasicButton> nullActionButton;
    double instructionBottomConstraint = 2;
    QColor buttonNormalColor { 0x00, 0x7F, 0xAD };
    QColor buttonHightlightColor { 0x00, 0x5A, 0x75 };
    std::unique_ptr<rx::DisposeBag> disposeBag;

    virtual void configure(const std::optional<QImage>& image, const std::optional<QString>& imageToolTip,
        const std::optional<toolkit::AttributedString>& title,
        const std::optional<toolkit::AttributedString>& instructions, const std::optional<QColor>& background,
        const std::optional<QString>& buttonTitle, const std::shared_ptr<shell::AppConfiguration>& appConfig);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRow();
};

} // namespace panels
