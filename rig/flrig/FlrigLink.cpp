#include "rig/flrig/FlrigLink.h"

#include <QDeadlineTimer>
#include <QUrl>

namespace tarvex {

namespace {

std::string HttpPost(const std::string& authority, const std::string& body) {
    return "POST /RPC2 HTTP/1.1\r\nHost: " + authority +
           "\r\nContent-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace

FlrigLink::FlrigLink(QObject* parent) : QObject(parent) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (!queue_.empty())
            Fail(QStringLiteral("no answer to %1 within %2 s")
                     .arg(QString::fromStdString(queue_.front().method))
                     .arg(CallLimitMs / 1000));
    });
    connect(&socket_, &QTcpSocket::connected, this, &FlrigLink::WriteNext);
    connect(&socket_, &QTcpSocket::readyRead, this, &FlrigLink::OnReadyRead);
    connect(&socket_, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { OnSocketGone(socket_.errorString()); });
    connect(&socket_, &QTcpSocket::disconnected, this,
            [this] { OnSocketGone(QStringLiteral("flrig closed the connection")); });
}

FlrigLink::~FlrigLink() {
    // The socket's farewell signals must not reach a half-destroyed link.
    socket_.disconnect(this);
    socket_.abort();
}

void FlrigLink::SetAddress(const std::string& host, int port) {
    Reset();
    host_ = QString::fromStdString(host);
    port_ = static_cast<quint16>(port);
    // The host goes into a header line: only a valid host name or address may.
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host_, QUrl::StrictMode);
    url.setPort(port);
    const bool valid = url.isValid() && !host_.isEmpty() && port > 0 && port <= 65535;
    authority_ = valid ? url.authority(QUrl::FullyEncoded).toStdString() : std::string();
}

void FlrigLink::Call(std::string method, XmlRpcValue::Array params, ResultHandler onResult) {
    std::string body;
    try {
        body = XmlRpcCall(method, params);
    } catch (const XmlRpcError& error) {
        // Not sendable: the call goes to the end of the queue so that it fails in its turn.
        body.clear();
        problem_ = QString::fromStdString(method + ": " + error.what());
    }
    queue_.push_back({std::move(method), std::move(body), std::move(onResult)});
    if (queue_.size() == 1)
        WriteNext();
}

void FlrigLink::WriteNext() {
    if (queue_.empty() || answer_)
        return;
    const PendingCall& next = queue_.front();
    if (authority_.empty()) {
        Fail(QStringLiteral("\"%1\" is not a host name or address").arg(host_));
        return;
    }
    if (next.body.empty()) {
        Fail(problem_);
        return;
    }
    if (!deadline_.isActive())
        deadline_.start(CallLimitMs);
    if (socket_.state() == QAbstractSocket::UnconnectedState)
        socket_.connectToHost(host_, port_);
    if (socket_.state() != QAbstractSocket::ConnectedState)
        return; // connected() comes back here
    const std::string request = HttpPost(authority_, next.body);
    answer_.emplace(MaxAnswerBytes);
    socket_.write(request.data(), static_cast<qint64>(request.size()));
}

void FlrigLink::OnReadyRead() {
    const QByteArray bytes = socket_.readAll();
    if (!answer_)
        return; // nothing asked: not ours to answer
    switch (answer_->Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
    case HttpReply::State::Incomplete:
        return;
    case HttpReply::State::Failed:
        Fail(QString::fromStdString(answer_->Problem()));
        return;
    case HttpReply::State::Complete:
        break;
    }
    const std::string body = answer_->Body();
    if (!answer_->KeepsAlive()) {
        closing_ = true;
        socket_.abort();
        closing_ = false;
    }
    answer_.reset();
    OnAnswer(body);
}

void FlrigLink::OnAnswer(const std::string& body) {
    PendingCall call = std::move(queue_.front());
    XmlRpcResponse response;
    try {
        response = ParseXmlRpcResponse(body);
    } catch (const XmlRpcError& error) {
        Fail(QString::fromStdString(call.method + ": " + error.what()));
        return;
    }
    if (response.fault) {
        Fail(QStringLiteral("%1 failed: %2 (fault %3)")
                 .arg(QString::fromStdString(call.method), QString::fromStdString(response.faultString))
                 .arg(response.faultCode));
        return;
    }
    queue_.pop_front();
    deadline_.stop();
    const unsigned generation = generation_;
    if (call.onResult)
        call.onResult(response.value);
    // The handler may have reset the link; what is queued now is the new link's.
    if (generation == generation_)
        WriteNext();
}

void FlrigLink::OnSocketGone(const QString& reason) {
    // A kept-alive connection that flrig closes while nothing is asked is opened again for the next call.
    if (closing_ || queue_.empty())
        return;
    Fail(reason);
}

void FlrigLink::Reset() {
    ++generation_;
    deadline_.stop();
    queue_.clear();
    answer_.reset();
    // abort() may emit disconnected; the queue is already empty, so that is ignored.
    socket_.abort();
}

void FlrigLink::Fail(const QString& reason) {
    Reset();
    problem_ = reason;
    if (!quiet_)
        emit Failed(reason);
}

std::optional<XmlRpcValue> FlrigLink::CallAndWait(std::string method, XmlRpcValue::Array params,
                                                  int timeoutMs) {
    quiet_ = true;
    std::optional<XmlRpcValue> result;
    problem_.clear();
    const unsigned generation = generation_;
    Call(std::move(method), std::move(params), [&result](const XmlRpcValue& value) { result = value; });
    const QDeadlineTimer deadline(timeoutMs);
    // The socket's signals do the work as in the event loop; these waits only let them come.
    while (!result && generation == generation_ && !deadline.hasExpired()) {
        const int remaining = static_cast<int>(deadline.remainingTime());
        const QAbstractSocket::SocketState state = socket_.state();
        if (state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState)
            socket_.waitForConnected(remaining);
        else if (state != QAbstractSocket::ConnectedState)
            break;
        else if (socket_.bytesToWrite() > 0)
            socket_.waitForBytesWritten(remaining);
        else
            socket_.waitForReadyRead(remaining);
    }
    if (!result && generation == generation_)
        Fail(QStringLiteral("no answer within %1 s").arg(timeoutMs / 1000.0));
    quiet_ = false;
    return result;
}

} // namespace tarvex
