#pragma once

#include <QFont>
#include <QLabel>

namespace tarvex {

// A label of the panel. It keeps the box it was given: when its text is wider or taller than the box in the
// design font (a substitute font can be), it draws the text condensed or in a smaller size of that font, so
// that no text is cut and no label paints over its neighbours. The readouts double as controls, so a label
// reports a left click (press and release inside it); its presses never reach the window, which would start a
// drag. A readout the keyboard can reach takes Space or Enter as that click.
class PanelLabel : public QLabel {
    Q_OBJECT

public:
    PanelLabel(const QFont& designFont, QWidget* parent);

    void ShowText(const QString& text);

signals:
    void clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitFont();

    QFont designFont_;
    bool pressed_ = false;
};

} // namespace tarvex
