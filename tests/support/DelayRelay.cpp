#include "tests/support/DelayRelay.h"

#include <stdexcept>

namespace tarvex::test {

DelayRelay::DelayRelay(int targetPort, Options options) {
    process_.setProgram(QStringLiteral(TARVEX_LINKDELAY_PATH));
    process_.setArguments({"--to", QString::number(targetPort), "--delay", QString::number(options.delayMs),
                           "--byte-gap", QString::number(options.byteGapMs)});
    process_.start();
    if (!process_.waitForReadyRead(5000))
        throw std::runtime_error("linkdelay did not start");
    const QByteArray line = process_.readLine().trimmed();
    if (!line.startsWith("listening "))
        throw std::runtime_error("linkdelay said " + line.toStdString());
    port_ = line.mid(10).toInt();
}

DelayRelay::~DelayRelay() {
    // The end of its input ends it.
    process_.closeWriteChannel();
    if (!process_.waitForFinished(3000))
        process_.kill();
}

void DelayRelay::Command(const std::string& line) {
    process_.write((line + "\n").c_str());
    while (!process_.canReadLine())
        if (!process_.waitForReadyRead(3000))
            throw std::runtime_error("linkdelay did not answer " + line);
    const QByteArray answer = process_.readLine().trimmed();
    if (answer != "ok")
        throw std::runtime_error("linkdelay answered " + answer.toStdString() + " to " + line);
}

} // namespace tarvex::test
