/*
 * Passes TCP traffic between clients and a target port on localhost, recording what clients send
 * and replacing chosen reply lines. The sockets live in a Relay on the proxy's own thread, while
 * tests call the public methods from theirs. The two sides share the recorded bytes and the
 * rewrites under a mutex, and the number of clients to drop as an atomic. The thread must run
 * before the relay can listen, and the relay must be deleted before the thread quits.
 */
#include "tests/integration/rigctld/LoggingProxy.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <stdexcept>

namespace tarvex::test {

class LoggingProxy::Relay : public QObject {
public:
    Relay(int targetPort, std::function<void(const QByteArray&)> record,
          std::function<QByteArray(const QByteArray&)> rewrite, std::atomic<int>& clientsToDrop)
        : targetPort_(targetPort), record_(std::move(record)), rewrite_(std::move(rewrite)),
          clientsToDrop_(clientsToDrop) {
        connect(&server_, &QTcpServer::newConnection, this, [this] { Accept(); });
    }

    int Listen() { return server_.listen(QHostAddress::LocalHost) ? server_.serverPort() : 0; }

private:
    void Accept() {
        // One newConnection signal can stand for several waiting clients.
        while (QTcpSocket* client = server_.nextPendingConnection()) {
            // As a child of the client socket, the target socket is deleted with it.
            auto* target = new QTcpSocket(client);
            int left = clientsToDrop_;
            // Takes one off the count unless it is 0. A failed exchange reloads left, so a
            // DropClients call in between is not lost. With a count of 1, the first client sees
            // left at 1 and is dropped, and the next sees 0 and is relayed.
            while (left > 0 && !clientsToDrop_.compare_exchange_weak(left, left - 1))
                ;
            const bool drop = left > 0;
            connect(client, &QTcpSocket::readyRead, this, [this, client, target, drop] {
                const QByteArray bytes = client->readAll();
                record_(bytes);
                if (drop)
                    client->disconnectFromHost();
                else
                    target->write(bytes);
            });
            // Replies go on by whole lines, so that a line split between two reads is still rewritten.
            connect(target, &QTcpSocket::readyRead, this, [this, client, target] {
                while (target->canReadLine())
                    client->write(rewrite_(target->readLine()));
            });
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            connect(target, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            target->connectToHost(QHostAddress::LocalHost, static_cast<quint16>(targetPort_));
        }
    }

    int targetPort_;
    std::function<void(const QByteArray&)> record_;
    std::function<QByteArray(const QByteArray&)> rewrite_;
    std::atomic<int>& clientsToDrop_;
    // Parented to the relay so that moveToThread takes the server along.
    QTcpServer server_{this};
};

LoggingProxy::LoggingProxy(int targetPort) {
    relay_ = new Relay(
        targetPort, [this](const QByteArray& bytes) { Record(bytes); },
        [this](const QByteArray& line) { return Rewritten(line); }, clientsToDrop_);
    relay_->moveToThread(&thread_);
    thread_.start();
    // Blocks until the relay's thread has listened, so port_ is set before it is read here.
    QMetaObject::invokeMethod(
        relay_, [this] { port_ = relay_->Listen(); }, Qt::BlockingQueuedConnection);
    if (port_ == 0) {
        // The destructor does not run when the constructor throws, so the thread has to be stopped
        // here.
        Stop();
        throw std::runtime_error("the logging proxy cannot listen");
    }
}

LoggingProxy::~LoggingProxy() {
    Stop();
}

void LoggingProxy::Stop() {
    // The sockets must be deleted on the thread they live in, and this call needs its event loop
    // still running, hence before quit.
    QMetaObject::invokeMethod(
        relay_, [this] { delete relay_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

std::vector<std::string> LoggingProxy::ClientLines() const {
    const std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Bytes after the last line break are left out: "f\n+m" gives only "f".
    for (std::size_t end; (end = clientBytes_.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(clientBytes_.substr(start, end - start));
    return lines;
}

void LoggingProxy::DropClients(int count) {
    clientsToDrop_ = count;
}

void LoggingProxy::RewriteReplyLines(const std::string& from, const std::string& to) {
    const std::lock_guard lock(mutex_);
    // readLine keeps the line break, so both texts carry one for the whole-line comparison in
    // Rewritten.
    replyRewrites_.emplace_back(from + "\n", to + "\n");
}

QByteArray LoggingProxy::Rewritten(const QByteArray& line) const {
    const std::lock_guard lock(mutex_);
    for (const auto& [from, to] : replyRewrites_)
        if (line.toStdString() == from)
            return QByteArray::fromStdString(to);
    return line;
}

void LoggingProxy::Record(const QByteArray& bytes) {
    const std::lock_guard lock(mutex_);
    clientBytes_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace tarvex::test
