#pragma once

#include "rig/rigctld/RigctldReply.h"

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

namespace tarvex {

// One TCP connection to rigctld on the event loop of its thread. Commands are sent one at a time in the
// order queued; each must be answered within RequestTimeoutMs or the connection is dropped, because
// rigctld itself may hang for many seconds on a silent radio. Nothing blocks except OpenAndWait.
class RigctldLink : public QObject {
    Q_OBJECT

public:
    using ReplyHandler = std::function<void(const RigctldReply&)>;

    // Longer than rigctld's own default wait for a radio reply (2 s).
    static constexpr int RequestTimeoutMs = 5000;
    static constexpr int ConnectTimeoutMs = 3000;
    static constexpr int DroppedRetryPauseMs = 50;

    explicit RigctldLink(QObject* parent = nullptr);
    ~RigctldLink() override;
    RigctldLink(const RigctldLink&) = delete;
    RigctldLink& operator=(const RigctldLink&) = delete;

    // Starts connecting; Opened or Lost follows from the event loop.
    void Open(const QString& host, quint16 port);
    // Connects and asks rigctld for its VFO mode without running the event loop, connecting again when
    // rigctld drops the connection; true when that worked within timeoutMs. Emits neither Opened nor Lost.
    bool OpenAndWait(const QString& host, quint16 port, int timeoutMs);
    // Drops the connection and every queued command, without Lost.
    void Close();

    bool IsOpen() const { return state_ == State::Open; }
    // Whether rigctld runs with VFO arguments (--vfo); known once open.
    bool VfoArguments() const { return vfoArguments_; }

    // Queues a command line (without its line break); onReply runs with its answer unless the link is
    // lost or closed first.
    void Send(std::string line, ReplyHandler onReply);

signals:
    void Opened();
    void Lost(const QString& reason);

private:
    enum class State { Closed, Connecting, Checking, Open };
    struct Request {
        std::string line;
        ReplyHandler onReply;
        bool singleLine = false;
    };

    void OnConnected();
    void OnReadyRead();
    void OnVfoMode(const RigctldReply& reply);
    void WriteNext();
    void Fail(const QString& reason);
    void Reset();

    QTcpSocket socket_;
    QTimer deadline_;
    RigctldReplyReader reader_;
    std::deque<Request> queue_;
    State state_ = State::Closed;
    bool awaitingReply_ = false;
    bool vfoArguments_ = false;
    bool quiet_ = false;
    bool droppedByPeer_ = false; // rigctld closed the connection it had accepted
    unsigned generation_ = 0;
};

} // namespace tarvex
