#include "app/PowerBar.h"

#include "app/KeyboardFocus.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPainter>
#include <mutex>

namespace tarvex {

namespace {

// A number, or no value at all.
QVariant Value(const std::optional<std::int32_t>& number) {
    return number ? QVariant(*number) : QVariant();
}

// The bar to assistive technology: a progress bar whose value is the power in watts.
class PowerBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit PowerBarAccessible(PowerBar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value)
            return QString::fromStdString(Bar().Spoken().text);
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return Value(Bar().Spoken().watts); }
    void setCurrentValue(const QVariant&) override {} // the bar shows; the buttons set
    QVariant maximumValue() const override { return Value(Bar().Spoken().top); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    const PowerBar& Bar() const { return *static_cast<const PowerBar*>(object()); }
};

QAccessibleInterface* PowerBarInterface(const QString&, QObject* object) {
    auto* bar = qobject_cast<PowerBar*>(object);
    return bar != nullptr ? new PowerBarAccessible(bar) : nullptr;
}

} // namespace

PowerBar::PowerBar(QWidget* parent) : QProgressBar(parent) {
    static std::once_flag factoryInstalled;
    std::call_once(factoryInstalled, [] { QAccessible::installFactory(PowerBarInterface); });
    setFocusPolicy(Qt::TabFocus);
    spoken_.text = "no reading";
}

void PowerBar::SetSpoken(const SpokenPower& spoken) {
    if (spoken == spoken_)
        return;
    spoken_ = spoken;
    QAccessibleValueChangeEvent changed(this, Value(spoken_.watts));
    QAccessible::updateAccessibility(&changed);
}

bool PowerBar::event(QEvent* event) {
    // The hint is the description a screen reader hears; a new one is news (the link went down, or why).
    if (event->type() == QEvent::ToolTipChange) {
        QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
    return QProgressBar::event(event);
}

void PowerBar::paintEvent(QPaintEvent* event) {
    QProgressBar::paintEvent(event);
    QPainter painter(this);
    DrawKeyboardFocus(*this, painter);
}

} // namespace tarvex
