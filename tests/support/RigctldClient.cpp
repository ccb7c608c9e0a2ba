#include "tests/support/RigctldClient.h"

#include <stdexcept>

namespace tarvex::test {

RigctldClient::RigctldClient(int port) {
    socket_.connectToHost("127.0.0.1", static_cast<quint16>(port));
    if (!socket_.waitForConnected(3000))
        throw std::runtime_error("rigctld does not accept a second client");
}

std::string RigctldClient::Ask(const std::string& line, const std::string& field) {
    socket_.write((line + "\n").c_str());
    std::string answer;
    while (answer.find("RPRT") == std::string::npos || answer.back() != '\n') {
        if (!socket_.waitForReadyRead(3000))
            throw std::runtime_error("rigctld did not answer " + line);
        answer += socket_.readAll().toStdString();
    }
    const auto at = answer.find(field + ": ");
    return at == std::string::npos
               ? ""
               : answer.substr(at + field.size() + 2, answer.find('\n', at) - at - field.size() - 2);
}

} // namespace tarvex::test
