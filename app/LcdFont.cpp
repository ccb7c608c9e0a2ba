/*
 * Loads the embedded font into Qt's font database and later removes it by the id it got.
 */
#include "app/LcdFont.h"

#include <QFile>
#include <QFontDatabase>

namespace tarvex {

void LcdFont::Register() {
    QFile resource(LcdFontResource);
    if (!resource.open(QIODevice::ReadOnly))
        return;
    // A failed load gives -1, which Unregister takes as nothing to remove.
    id_ = QFontDatabase::addApplicationFontFromData(resource.readAll());
}

void LcdFont::Unregister() {
    if (id_ == -1)
        return;
    QFontDatabase::removeApplicationFont(id_);
    id_ = -1;
}

} // namespace tarvex
