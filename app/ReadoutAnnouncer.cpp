/*
 * Limits how often spoken names change: Show stores the newest names, and Publish sets them at
 * once or when the single-shot timer fires.
 */
#include "app/ReadoutAnnouncer.h"

#include "app/PanelLayout.h"

#include <QWidget>

namespace tarvex {

ReadoutAnnouncer::ReadoutAnnouncer(QWidget& vfoA, QWidget& vfoB, QWidget& split)
    : vfoA_(vfoA), vfoB_(vfoB), split_(split) {
    due_.setSingleShot(true);
    connect(&due_, &QTimer::timeout, this, &ReadoutAnnouncer::Publish);
    pending_ = SpeakReadout({}, false);
    Publish();
}

void ReadoutAnnouncer::Show(const SpokenReadout& spoken) {
    pending_ = spoken;
    // The running timer will publish whatever is in pending_ by then, so restarting it would only
    // delay the names.
    if (due_.isActive())
        return;
    // With names published at 0 ms, a change at 300 ms waits 700 ms; another at 600 ms replaces it
    // and goes out at the same time.
    const qint64 wait = GapMs - sincePublished_.elapsed();
    if (wait <= 0)
        Publish();
    else
        due_.start(static_cast<int>(wait));
}

void ReadoutAnnouncer::Publish() {
    // Names that changed back while waiting cause no announcement and do not restart the gap.
    if (pending_ == published_)
        return;
    published_ = pending_;
    SetSpokenName(vfoA_, published_.vfoA);
    SetSpokenName(vfoB_, published_.vfoB);
    SetSpokenName(split_, published_.split);
    sincePublished_.start();
}

} // namespace tarvex
