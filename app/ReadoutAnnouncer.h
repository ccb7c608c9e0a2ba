#pragma once

#include "panel/SpokenReadout.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

namespace tarvex {

// Gives the readouts their spoken names. Each new name is a change a screen reader announces, so while a dial
// spins they change at most once a second: a change within a second of the last one waits until that second
// is over and then goes out with the newest names. The last names always go out.
class ReadoutAnnouncer : public QObject {
    Q_OBJECT

public:
    static constexpr int GapMs = 1000;

    ReadoutAnnouncer(QWidget& vfoA, QWidget& vfoB, QWidget& split);

    void Show(const SpokenReadout& spoken);

private:
    void Publish();

    QWidget& vfoA_;
    QWidget& vfoB_;
    QWidget& split_;
    SpokenReadout published_;
    SpokenReadout pending_;
    QElapsedTimer sincePublished_;
    QTimer due_;
};

} // namespace tarvex
