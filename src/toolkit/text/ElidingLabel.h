#pragma once

#include <QLabel>

namespace toolkit {

// A one-line label whose text, when wider than the label, is drawn cut
// short with "…" at the end (or the middle, or the start). text() stays the
// whole text, so do the accessible name and, while cut, the tool tip; the
// label asks its layout for the text's width but takes less when that is
// all there is.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget* parent = nullptr);
    explicit ElidingLabel(const QString& text, QWidget* parent = nullptr);

    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return mode_; }
    // What the label shows for its present width.
    QString displayedText() const;
    bool isElided() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void updateToolTip();

    Qt::TextElideMode mode_ = Qt::ElideRight;
    // The tool tip the owner gave, kept while the label sets its own.
    QString ownToolTip_;
    bool settingToolTip_ = false;
};

} // namespace toolkit
