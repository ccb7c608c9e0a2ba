#pragma once

#include <QApplication>

namespace tarvex {

// The application object: the program's title, icon and embedded resources. Its message loop is the last net
// for errors: one that escapes an event handler is shown in the error box and the program goes on. Handlers
// are guarded themselves (ErrorBox.h); this catches what a forgotten guard lets through.
class TarvexApplication : public QApplication {
    Q_OBJECT

public:
    TarvexApplication(int& argc, char** argv);

    // A named instance's windows and boxes carry its radio's name in their titles: "Tarvex (Bravo)".
    void NameInstance(const QString& rigName);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace tarvex
