// Tarvex: a control panel for an amateur-radio transceiver.

#include "app/DisplayPlatform.h"
#include "app/ProgramPath.h"
#include "app/TarvexApplication.h"
#include "app/Unit1.h"
#include "settings/SettingsLocation.h"

int main(int argc, char** argv) {
    if (const auto platform = tarvex::PreferredPlatform(tarvex::SettingsEnvironment::DefaultVariable))
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform));

    // The panel follows the desktop's scale exactly, 125 % and 150 % included: rounding 125 % down would
    // leave it as small as the scale was set to mend, and rounding 150 % up would make it a third larger than
    // asked. Its controls are plain rectangles and text, which fractional scales draw cleanly.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    tarvex::TarvexApplication application(argc, argv);

    tarvex::TForm1 form1(
        {tarvex::SettingsFilePath(tarvex::FileSystemPath(QCoreApplication::applicationFilePath()))});
    form1.show();
    return QApplication::exec();
}
