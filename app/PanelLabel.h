#pragma once

#include <QLabel>

namespace tarvex {

// A label of the panel. The readouts double as controls, so a label reports a left click (press and release
// inside it); its presses never reach the window, which would start a drag.
class PanelLabel : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

} // namespace tarvex
