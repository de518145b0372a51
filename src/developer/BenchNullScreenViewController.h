/*
 * Declares a screen controller whose widgets come into being in loadView and get their content
 * from configure. Callers pass the texts, segments and callbacks in one call, then read the state
 * back through the accessors.
 */
#pragma once

// The bench's empty-result screen, as the notebook panel has one: an image,
// a title, the instructions, a two-segment control and an action button.

#include "platform/ViewController.h"
#include "toolkit/views/AttributedString.h"

#include <QButtonGroup>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStringList>

#include <functional>

namespace developer {

class BenchNullScreenViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr const char* storyboardIdentifier = "BenchNullScreenViewController";

    struct Segments {
        QStringList titles; // two
        // Zero or less leaves the buttons at their natural width; fractions are cut, so 80.7 gives
        // 80.
        double width = 0; // of each segment
        // Zero-based index into titles.
        int selected = 0;
    };
    struct Action {
        QString title;
        QColor color;
        // May be empty; a click then does nothing.
        std::function<void()> method;
    };

    explicit BenchNullScreenViewController(QObject* parent = nullptr);

    void configure(const QImage& image, const QString& imageHelp, const toolkit::AttributedString& title,
        const toolkit::AttributedString& instructions, const Segments& segments, const Action& action,
        std::function<void(int)> segmentChanged);

    // The widget accessors return null until the view has been loaded.
    QLabel* imageView() const { return imageView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* instructionsLabel() const { return instructionsLabel_; }
    QPushButton* actionButton() const { return actionButton_; }
    QList<QPushButton*> segmentButtons() const;
    int selectedSegment() const;

protected:
    void loadView() override;

private:
    // QPointers turn null when the widget tree is destroyed, so they never dangle.
    QPointer<QLabel> imageView_;
    QPointer<QLabel> titleLabel_;
    QPointer<QLabel> instructionsLabel_;
    QPointer<QWidget> segmentsView_;
    QPointer<QButtonGroup> segments_;
    QPointer<QPushButton> actionButton_;
    std::function<void()> action_;
    std::function<void(int)> segmentChanged_;
};

} // namespace developer
