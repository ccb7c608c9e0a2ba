#include "rig/rigctld/HamlibModels.h"

#include "rig/rigctld/HamlibPrograms.h"

#include <QProcess>
#include <charconv>
#include <optional>
#include <stdexcept>

namespace tarvex {

namespace {

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The text of a column from its start up to the start of the next one.
std::string_view Column(std::string_view line, std::size_t start, std::size_t end) {
    if (start >= line.size())
        return {};
    return Trimmed(line.substr(start, end == std::string_view::npos ? end : end - start));
}

struct Columns {
    std::size_t maker, model, version, status;
};

std::optional<Columns> FindColumns(std::string_view header) {
    const Columns columns{header.find("Mfg"), header.find("Model"), header.find("Version"),
                          header.find("Status")};
    if (header.find("Rig #") == std::string_view::npos || columns.maker == std::string_view::npos ||
        columns.model == std::string_view::npos || columns.version == std::string_view::npos ||
        columns.status == std::string_view::npos ||
        !(columns.maker < columns.model && columns.model < columns.version &&
          columns.version < columns.status))
        return std::nullopt;
    return columns;
}

} // namespace

std::vector<HamlibModel> ParseRigList(std::string_view listing) {
    std::vector<HamlibModel> models;
    std::optional<Columns> columns;
    while (!listing.empty()) {
        const auto end = listing.find('\n');
        const std::string_view line = listing.substr(0, end);
        listing = end == std::string_view::npos ? std::string_view() : listing.substr(end + 1);
        if (!columns) {
            columns = FindColumns(line);
            continue;
        }
        const std::string_view numberText = Column(line, 0, columns->maker);
        int number = 0;
        const auto [rest, error] =
            std::from_chars(numberText.data(), numberText.data() + numberText.size(), number);
        if (numberText.empty() || error != std::errc() || rest != numberText.data() + numberText.size() ||
            number <= 0)
            continue;
        // A maker or model name as long as its column has no blank before the next one; such a line is
        // not read rather than read wrongly.
        if (line.size() <= columns->status || line[columns->model - 1] != ' ' ||
            line[columns->version - 1] != ' ')
            continue;
        const std::string_view status = Column(line, columns->status, std::string_view::npos);
        models.push_back({number, std::string(Column(line, columns->maker, columns->model)),
                          std::string(Column(line, columns->model, columns->version)),
                          std::string(status.substr(0, status.find_first_of(" \t")))});
    }
    return models;
}

std::vector<HamlibModel> LoadHamlibModels(const std::string& rigctld) {
    const QString program = RigctldProgram(rigctld);
    if (program.isEmpty())
        throw std::runtime_error(RigctldMissingProblem(rigctld).toStdString() +
                                 ", so the radio models cannot be listed");
    QProcess lister;
    lister.setStandardInputFile(QProcess::nullDevice());
    lister.start(program, {QStringLiteral("-l")});
    if (!lister.waitForFinished(10000) || lister.exitStatus() != QProcess::NormalExit ||
        lister.exitCode() != 0) {
        lister.kill();
        lister.waitForFinished(1000);
        throw std::runtime_error(
            program.toStdString() + " -l did not list the radio models: " +
            QString::fromLocal8Bit(lister.readAllStandardError()).trimmed().toStdString());
    }
    const QByteArray listing = lister.readAllStandardOutput();
    return ParseRigList(std::string_view(listing.constData(), static_cast<std::size_t>(listing.size())));
}

} // namespace tarvex
