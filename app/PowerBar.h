#pragma once

#include "power/TxPower.h"

#include <QProgressBar>

namespace tarvex {

// The power bar across the top of the panel. Its position is a place on the buttons' scale, which means
// nothing to a screen reader: that hears the reading in watts instead, and the hint (the power, or why the
// link is down) as the bar's description. The keyboard can reach it to hear both.
class PowerBar : public QProgressBar {
    Q_OBJECT

public:
    explicit PowerBar(QWidget* parent);

    void SetSpoken(const SpokenPower& spoken);
    const SpokenPower& Spoken() const { return spoken_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SpokenPower spoken_;
};

} // namespace tarvex
