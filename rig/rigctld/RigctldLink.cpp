#include "rig/rigctld/RigctldLink.h"

#include "rig/rigctld/RigctldCommands.h"

#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#ifndef _WIN32
#include <sys/socket.h>
#endif

namespace tarvex {

RigctldLink::RigctldLink(QObject* parent) : QObject(parent) {
    clock_.start();
    deadline_.setSingleShot(true);
    // A coarse timer may fire 5 % late: a quarter of a second on the request deadline.
    deadline_.setTimerType(Qt::PreciseTimer);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (state_ == State::Connecting)
            Fail(QStringLiteral("rigctld did not accept the connection within %1 ms").arg(ConnectTimeoutMs));
        else if (!queue_.empty())
            OnSilence(QStringLiteral("rigctld did not answer \"%1\" (no reply for %2 ms)")
                          .arg(QString::fromStdString(queue_.front().line))
                          .arg(sinceReply_.elapsed()));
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

void RigctldLink::Drain(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    quiet_ = true;
    while (state_ != State::Closed && !queue_.empty() &&
           (socket_.bytesToWrite() > 0
                ? socket_.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))
                : socket_.waitForReadyRead(static_cast<int>(deadline.remainingTime()))))
        ;
    quiet_ = false;
}

void RigctldLink::OnSilence(const QString& reason) {
    // Before it is open, or silent past all patience, the connection is no use.
    if (state_ != State::Open || overdue_) {
        Fail(reason);
        return;
    }
    overdue_ = true;
    deadline_.start(static_cast<int>(std::max<qint64>(AbandonMs - sinceReply_.elapsed(), 0)));
    // A command that needs no radio: behind one that rigctld still works on, it is answered once that one
    // is; where rigctld gave up on the radio without an RPRT line (4.7 when the radio's port has gone), its
    // reply runs into the unfinished one and the connection goes.
    // It goes out at once, ahead of what waits to be written.
    const auto unwritten =
        std::find_if(queue_.begin(), queue_.end(), [](const Request& request) { return !request.written; });
    const std::string probe = RigctldCommands::GetCache();
    queue_.insert(unwritten, {probe, {}, Kind::Read, RequestTimeoutMs, true});
    reader_.Expect(RigctldCommands::FramingOf(probe));
    socket_.write((probe + '\n').c_str(), static_cast<qint64>(probe.size() + 1));
    socket_.flush();
    if (!quiet_)
        emit Overdue(reason);
}

void RigctldLink::Reset() {
    ++generation_;
    state_ = State::Closed;
    radioReopening_ = false;
    overdue_ = false;
    deadline_.stop();
    queue_.clear();
    reader_.Reset();
    // abort() may emit disconnected; state_ is already Closed, so that is ignored.
    socket_.abort();
}

void RigctldLink::Send(std::string line, ReplyHandler onReply, Kind kind, int patienceMs) {
    queue_.push_back({std::move(line), std::move(onReply), kind, patienceMs});
    WritePending();
}

void RigctldLink::OnConnected() {
    if (state_ != State::Connecting)
        return;
    state_ = State::Checking;
    askedForVfoArguments_ = false;
    deadline_.stop();
    sinceReply_.start();
    // Requests go out at once rather than waiting for the answer to the ones before (Nagle).
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    queue_.push_front(
        {RigctldCommands::CheckVfoMode(), [this](const RigctldReply& reply) { OnVfoMode(reply); }});
    WritePending();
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
    if (answer == "0" && !askedForVfoArguments_) {
        // Without VFO arguments a write to the other VFO means switching rigctld's one current VFO, which
        // every client of the daemon shares. rigctld keeps the option per connection (4.5.4, 4.6.5, 4.7.2
        // parse other clients' commands as before); 4.5 takes it while answering RPRT -11, hence the check.
        askedForVfoArguments_ = true;
        const auto unwritten = std::find_if(queue_.begin(), queue_.end(),
                                            [](const Request& request) { return !request.written; });
        queue_.insert(unwritten, {{RigctldCommands::AskVfoArguments(), {}},
                                  {RigctldCommands::CheckVfoMode(),
                                   [this](const RigctldReply& again) { OnVfoMode(again); }}});
        WritePending();
        return;
    }
    vfoArguments_ = answer == "1";
    state_ = State::Open;
    if (!quiet_)
        emit Opened();
}

void RigctldLink::WritePending() {
    if (state_ == State::Closed || state_ == State::Connecting)
        return;
    std::string bytes;
    bool readOutstanding = false;
    for (Request& request : queue_) {
        if (request.written) {
            readOutstanding = readOutstanding || request.kind == Kind::Read;
            continue;
        }
        // In order: nothing passes a write that waits.
        if (request.kind == Kind::Write && readOutstanding)
            break;
        request.written = true;
        request.writtenNs = clock_.nsecsElapsed();
        reader_.Expect(RigctldCommands::FramingOf(request.line));
        bytes += request.line;
        bytes += '\n';
    }
    if (bytes.empty())
        return;
    // Written onto a quiet link: the silence before it counts, within the request's least time.
    if (!deadline_.isActive()) {
        const int patienceMs = PatienceMs(queue_.front());
        deadline_.start(static_cast<int>(
            std::max<qint64>(patienceMs - sinceReply_.elapsed(), std::min(patienceMs, LeastAnswerMs))));
    }
    WriteNow(bytes);
}

void RigctldLink::WriteNow(const std::string& bytes) {
    std::size_t sent = 0;
#ifndef _WIN32
    // Straight to the socket when nothing waits before it: the buffered write turns the socket's write
    // notifier on and off, and each change wakes the GLib event loop once more. What the socket does not
    // take, and any error, goes the buffered way.
    const qintptr descriptor = socket_.socketDescriptor();
    if (descriptor >= 0 && socket_.bytesToWrite() == 0) {
        const ssize_t written =
            ::send(static_cast<int>(descriptor), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        sent = written > 0 ? static_cast<std::size_t>(written) : 0;
    }
#endif
    if (sent == bytes.size())
        return;
    socket_.write(bytes.data() + sent, static_cast<qint64>(bytes.size() - sent));
    // Out now rather than on the next turn of the event loop: one wake-up less per round.
    socket_.flush();
}

void RigctldLink::OnReadyRead() {
    const QByteArray bytes = socket_.readAll();
    const unsigned generation = generation_;
    RigctldReplyReader::Result result = reader_.Feed(std::string_view(bytes.constData(), bytes.size()));
    const qint64 nowNs = clock_.nsecsElapsed();
    for (RigctldReply& reply : result.replies) {
        Request request = std::move(queue_.front());
        queue_.pop_front();
        // rigctld answers in order: it turned to this request when it was written or when the reply before
        // went out. Replies read together give the first the time of all.
        reply.tookMs = static_cast<double>(nowNs - std::max(request.writtenNs, lastReplyNs_)) / 1e6;
        lastReplyNs_ = nowNs;
        sinceReply_.start();
        radioReopening_ = reply.TimedOut();
        overdue_ = false;
        // The next request's turn at rigctld begins now.
        if (queue_.empty() || !queue_.front().written)
            deadline_.stop();
        else
            deadline_.start(PatienceMs(queue_.front()));
        if (request.onReply)
            request.onReply(reply);
        // The handler may have closed or reopened the link; the rest of these bytes belong to the old one.
        if (generation != generation_)
            return;
    }
    if (!result.replies.empty() && !result.error)
        WritePending();
    if (result.error)
        Fail(QStringLiteral("unreadable reply from rigctld: %1").arg(QString::fromStdString(*result.error)));
}

void RigctldLink::Lengthen(int patienceMs) {
    for (Request& request : queue_)
        request.patienceMs = std::max(request.patienceMs, patienceMs);
    if (deadline_.isActive() && !queue_.empty() && !overdue_)
        deadline_.start(
            static_cast<int>(std::max<qint64>(PatienceMs(queue_.front()) - sinceReply_.elapsed(), 0)));
}

int RigctldLink::PatienceMs(const Request& request) const {
    return radioReopening_ ? std::max(request.patienceMs, RadioSilentMs) : request.patienceMs;
}

void RigctldLink::Fail(const QString& reason) {
    if (state_ == State::Closed)
        return;
    Reset();
    if (!quiet_)
        emit Lost(reason);
}

} // namespace tarvex
