#include "app/PanelLabel.h"

#include <QMouseEvent>
#include <algorithm>

namespace tarvex {

void PanelLabel::ShowText(const QString& text) {
    setText(text);
    if (!fixedSize_)
        resize(std::max(width(), fontMetrics().horizontalAdvance(text)), height());
}

void PanelLabel::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void PanelLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click)
        emit clicked();
}

} // namespace tarvex
