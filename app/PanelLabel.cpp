#include "app/PanelLabel.h"

#include "app/KeyboardFocus.h"
#include "app/PanelButton.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace tarvex {

namespace {

// Below this the text would no longer be readable; a longer text is cut rather than shrunk further.
constexpr int SmallestPixelSize = 6;
constexpr int Stretches[] = {QFont::Unstretched, QFont::SemiCondensed, QFont::Condensed};

// Whether the text's ink, laid out from the top left corner of the box as the label lays it out, stays
// inside the box. Ink that starts less than half a pixel before the box's edge (a glyph's overhang) is not
// worth a smaller size.
bool FitsInto(const QFont& font, const QString& text, const QSizeF& box, const QPaintDevice* device) {
    constexpr qreal overhang = 0.5;
    const QFontMetricsF metrics(font, device);
    const QRectF ink = metrics.tightBoundingRect(text).translated(0, metrics.ascent());
    const qreal width = std::max(metrics.horizontalAdvance(text), ink.right());
    return ink.left() >= -overhang && ink.top() >= -overhang && width <= box.width() &&
           ink.bottom() <= box.height();
}

} // namespace

PanelLabel::PanelLabel(const QFont& designFont, QWidget* parent) : QLabel(parent), designFont_(designFont) {
    setFont(designFont_);
    // The LCD font is registered after the panel is built; the fit made with a substitute is then redone.
    connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, &PanelLabel::FitFont);
}

void PanelLabel::ShowText(const QString& text) {
    setText(text);
    FitFont();
}

void PanelLabel::FitFont() {
    // Condensed first, which keeps the letters' height, then smaller.
    const QSizeF box = contentsRect().size();
    QFont font = designFont_;
    for (int size = designFont_.pixelSize(); size >= SmallestPixelSize; --size)
        for (int stretch : Stretches) {
            font.setPixelSize(size);
            font.setStretch(stretch);
            if (FitsInto(font, text(), box, this)) {
                if (font != this->font())
                    setFont(font);
                return;
            }
        }
    setFont(font);
}

void PanelLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    FitFont();
}

void PanelLabel::keyPressEvent(QKeyEvent* event) {
    if ((IsEnterKey(*event) || (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier)) &&
        !event->isAutoRepeat()) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void PanelLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    QPainter painter(this);
    DrawKeyboardFocus(*this, painter);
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
