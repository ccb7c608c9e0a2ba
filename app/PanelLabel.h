#pragma once

#include <QLabel>

namespace tarvex {

// A label of the panel. The readouts double as controls, so a label reports a left click (press and release
// inside it); its presses never reach the window, which would start a drag. Unless its size is fixed, it
// widens to show its whole text: the design widths fit the design font, and a substitute may be wider.
class PanelLabel : public QLabel {
    Q_OBJECT

public:
    PanelLabel(bool fixedSize, QWidget* parent) : QLabel(parent), fixedSize_(fixedSize) {}

    void ShowText(const QString& text);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool fixedSize_;
    bool pressed_ = false;
};

} // namespace tarvex
