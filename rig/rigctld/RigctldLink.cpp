#include "rig/rigctld/RigctldLink.h"

#include "rig/rigctld/RigctldCommands.h"

#include <QDeadlineTimer>
#include <QThread>

namespace tarvex {

RigctldLink::RigctldLink(QObject* parent) : QObject(parent) {
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (state_ == State::Connecting)
            Fail(QStringLiteral("rigctld did not accept the connection within %1 ms").arg(ConnectTimeoutMs));
        else if (!queue_.empty())
            Fail(QStringLiteral("rigctld did not answer \"%1\" within %2 ms")
                     .arg(QString::fromStdString(queue_.front().line))
                     .arg(RequestTimeoutMs));
    });
    connect(&socket_, &QTcpSocket::connected, this, &RigctldLink::OnConnected);
    connect(&socket_, &QTcpSocket::readyRead, this, &RigctldLink::OnReadyRead);
    connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        droppedByPeer_ = error == QAbstractSocket::RemoteHostClosedError;
        Fail(socket_.errorString());
    });
    connect(&socket_, &QTcpSocket::disconnected, this, [this] {
        droppedByPeer_ = true;
        Fail(QStringLiteral("rigctld closed the connection"));
    });
}

RigctldLink::~RigctldLink() {
    // The socket's farewell signals must not reach a half-destroyed link.
    socket_.disconnect(this);
    socket_.abort();
}

void RigctldLink::Open(const QString& host, quint16 port) {
    Reset();
    droppedByPeer_ = false;
    state_ = State::Connecting;
    deadline_.start(ConnectTimeoutMs);
    socket_.connectToHost(host, port);
}

bool RigctldLink::OpenAndWait(const QString& host, quint16 port, int timeoutMs) {
    quiet_ = true;
    const QDeadlineTimer deadline(timeoutMs);
    // rigctld 4.5 now and then drops a client that arrives just as another leaves: such a drop is worth
    // another try, a refused or silent connection is not.
    for (;;) {
        Open(host, port);
        if (socket_.waitForConnected(static_cast<int>(deadline.remainingTime())))
            while (state_ == State::Checking &&
                   socket_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
                ;
        if (state_ != State::Closed || !droppedByPeer_ || deadline.remainingTime() < DroppedRetryPauseMs)
            break;
        QThread::msleep(DroppedRetryPauseMs);
    }
    quiet_ = false;
    if (state_ == State::Open)
        return true;
    Close();
    return false;
}

void RigctldLink::Close() {
    Reset();
}

void RigctldLink::Reset() {
    ++generation_;
    state_ = State::Closed;
    deadline_.stop();
    queue_.clear();
    awaitingReply_ = false;
    reader_.Reset();
    // abort() may emit disconnected; state_ is already Closed, so that is ignored.
    socket_.abort();
}

void RigctldLink::Send(std::string line, ReplyHandler onReply) {
    queue_.push_back({std::move(line), std::move(onReply)});
    WriteNext();
}

void RigctldLink::OnConnected() {
    if (state_ != State::Connecting)
        return;
    state_ = State::Checking;
    queue_.push_front(
        {RigctldCommands::CheckVfoMode(), [this](const RigctldReply& reply) { OnVfoMode(reply); }, true});
    WriteNext();
}

void RigctldLink::OnVfoMode(const RigctldReply& reply) {
    // "ChkVFO: 1" (or a bare "1" from some versions).
    const std::string answer = reply.fields.empty()                  ? std::string()
                               : reply.fields.front().second.empty() ? reply.fields.front().first
                                                                     : reply.fields.front().second;
    if (answer != "0" && answer != "1") {
        Fail(QStringLiteral("rigctld gave an unexpected answer to \\chk_vfo"));
        return;
    }
    vfoArguments_ = answer == "1";
    state_ = State::Open;
    if (!quiet_)
        emit Opened();
}

void RigctldLink::WriteNext() {
    if (awaitingReply_ || queue_.empty() || state_ == State::Closed || state_ == State::Connecting)
        return;
    const Request& next = queue_.front();
    if (next.singleLine)
        reader_.ExpectSingleLine();
    socket_.write(next.line.data(), static_cast<qint64>(next.line.size()));
    socket_.write("\n", 1);
    awaitingReply_ = true;
    deadline_.start(RequestTimeoutMs);
}

void RigctldLink::OnReadyRead() {
    const QByteArray bytes = socket_.readAll();
    const unsigned generation = generation_;
    for (const RigctldReply& reply : reader_.Feed(std::string_view(bytes.constData(), bytes.size()))) {
        if (queue_.empty())
            continue; // nothing asked: not ours to answer
        Request request = std::move(queue_.front());
        queue_.pop_front();
        awaitingReply_ = false;
        deadline_.stop();
        if (request.onReply)
            request.onReply(reply);
        // The handler may have closed or reopened the link; the rest of these bytes belong to the old one.
        if (generation != generation_)
            return;
    }
    WriteNext();
}

void RigctldLink::Fail(const QString& reason) {
    if (state_ == State::Closed)
        return;
    Reset();
    if (!quiet_)
        emit Lost(reason);
}

} // namespace tarvex
