#pragma once

#include "feedback/GiveFeedbackViewModel.h"
#include "shell/config/AppConfiguration.h"
#include "toolkit/collections/KRCollectionView.h"
#include "toolkit/views/WeakRef.h"

#include <QColor>
#include <QPointer>

#include <any>
#include <memory>

class QLabel;

namespace toolkit {
class ColorView;
}

namespace feedback {

// The record behind one tag chip.
class KRTagCollectionDataSourceItem {
public:
    KRTagCollectionDataSourceItem(TagPtr tag, std::shared_ptr<shell::AppConfiguration> appConfig,
        toolkit::WeakRef<toolkit::KRCollectionViewProtocol> keyDelegate, std::any context)
        : tag(std::move(tag))
        , appConfig(std::move(appConfig))
        , keyDelegate(std::move(keyDelegate))
        , context(std::move(context))
    {
    }

    const TagPtr tag;
    const std::shared_ptr<shell::AppConfiguration> appConfig;
    toolkit::WeakRef<toolkit::KRCollectionViewProtocol> keyDelegate;
    const std::any context;
    bool hasFocusRing = false;
};

// One tag chip: a rounded box with the tag's name, filled while the tag is
// selected, on a focus view that shows the keyboard focus.
class TagCollectionViewItem : public toolkit::KRCollectionViewItem {
    Q_OBJECT
public:
    static constexpr const char* identifier = "TagCollectionViewItem";

    explicit TagCollectionViewItem(QWidget* parent = nullptr);

    QPointer<QLabel> tagNameLabel;
    QPointer<toolkit::ColorView> innerView;
    QPointer<toolkit::ColorView> focusView;
    QColor focusRingColor { "#0000FF" };

    void setFocusRing(bool on) override;
    void configure(const KRTagCollectionDataSourceItem& item);

    bool isSelected() const { return selected_; }
    QString name() const;
    QColor boxColor() const;
    // The colour of the name on a box of that colour: the one that reads.
    static QColor nameColor(const QColor& box);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintFocus();
    bool selected_ = false;
};

} // namespace feedback
