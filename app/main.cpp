// Tarvex: a control panel for an amateur-radio transceiver.

#include "app/DisplayPlatform.h"
#include "app/ErrorBox.h"
#include "app/Instance.h"
#include "app/ProgramPath.h"
#include "app/TarvexApplication.h"
#include "app/Unit1.h"
#include "settings/SettingsLocation.h"

#include <cstdlib>
#include <iostream>
#include <optional>

int main(int argc, char** argv) {
    if (const auto platform = tarvex::PreferredPlatform(tarvex::SettingsEnvironment::DefaultVariable))
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform));

    // The panel follows the desktop's scale exactly, 125 % and 150 % included: rounding 125 % down would
    // leave it as small as the scale was set to mend, and rounding 150 % up would make it a third larger than
    // asked. Its controls are plain rectangles and text, which fractional scales draw cleanly.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    tarvex::TarvexApplication application(argc, argv);

    std::optional<tarvex::Instance> instance;
    try {
        instance = tarvex::StartInstance(QCoreApplication::arguments(),
                                         tarvex::FileSystemPath(QCoreApplication::applicationFilePath()));
    } catch (const std::exception& error) {
        // Said on the terminal too, for a start from a shell or a script.
        std::cerr << "tarvex: " << tarvex::ErrorBoxText(error.what()) << '\n';
        tarvex::ShowErrorBox(error.what());
        return EXIT_FAILURE;
    }
    application.NameInstance(instance->rigName);

    tarvex::TForm1 form1({.settingsFile = instance->settingsFile, .rigName = instance->rigName});
    form1.show();
    return QApplication::exec();
}
