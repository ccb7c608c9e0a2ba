// Tarvex: a control panel for an amateur-radio transceiver.

#include "app/TarvexApplication.h"
#include "app/Unit1.h"
#include "settings/SettingsLocation.h"

int main(int argc, char** argv) {
    // The panel is drawn to the pixel; high-DPI scaling would stretch it.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    tarvex::TarvexApplication application(argc, argv);

    tarvex::TForm1 form1({tarvex::SettingsFilePath(QCoreApplication::applicationFilePath().toStdString())});
    form1.show();
    return QApplication::exec();
}
