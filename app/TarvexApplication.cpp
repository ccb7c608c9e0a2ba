#include "app/TarvexApplication.h"

#include "app/ErrorBox.h"
#include "resources/Resources.h"

#include <QIcon>

namespace tarvex {

TarvexApplication::TarvexApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Tarvex");
    setApplicationDisplayName("Tarvex");
    InitTarvexResources();
    setWindowIcon(QIcon(ProgramIconResource));
}

void TarvexApplication::NameInstance(const QString& rigName) {
    if (!rigName.isEmpty())
        setApplicationDisplayName(QStringLiteral("Tarvex (%1)").arg(rigName));
}

bool TarvexApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentError();
        return false;
    }
}

} // namespace tarvex
