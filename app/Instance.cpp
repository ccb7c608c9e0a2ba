#include "app/Instance.h"

#include "settings/RigName.h"
#include "settings/SettingsLocation.h"
#include "settings/SettingsStore.h"

#include <QCommandLineParser>
#include <stdexcept>

namespace tarvex {

Instance StartInstance(const QStringList& arguments, const std::filesystem::path& executable) {
    QCommandLineParser parser;
    const QCommandLineOption rigNameOption(QStringLiteral("rig-name"),
                                           QStringLiteral("Runs the instance for the radio NAME."),
                                           QStringLiteral("NAME"));
    parser.addOption(rigNameOption);
    if (!parser.parse(arguments))
        throw std::runtime_error(parser.errorText().toStdString());
    if (!parser.positionalArguments().isEmpty())
        throw std::runtime_error("Unexpected argument \"" +
                                 parser.positionalArguments().front().toStdString() +
                                 "\"; the only option is --rig-name NAME");

    Instance instance{QString(), SettingsFilePath(executable)};
    if (!parser.isSet(rigNameOption))
        return instance;
    // Given twice, the last one counts, as for most programs' options.
    instance.rigName = parser.value(rigNameOption);
    const std::string name = instance.rigName.toStdString();
    if (const auto problem = RigNameProblem(name))
        throw std::runtime_error(*problem);
    instance.settingsFile = NamedSettingsFilePath(instance.settingsFile, name);
    SettingsStore(instance.settingsFile).ClaimRigctldPort();
    return instance;
}

} // namespace tarvex
