#pragma once

#include "rig/rigctld/RigctldReply.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include <functional>
#include <string>

namespace tarvex {

// One TCP connection to rigctld on the event loop of its thread. Reads are written as soon as they are
// queued, without waiting for the answers before them, so that a batch costs one network round trip;
// rigctld answers them in order and each reply is matched to its request by its framing (the echoed command
// name and the RPRT line). A reply that does not fit drops the connection: a reply is never handed to the
// wrong request. Every request has a deadline, because rigctld itself may hang for many seconds on a silent
// radio, and sends no RPRT at all when the radio's back end fails with an I/O error: the link is Overdue once
// rigctld has sent no reply for the request's patience (RequestTimeoutMs unless the sender says otherwise)
// while one is due. That silence counts from the last reply, not from the request, so that a pulled cable
// shows within RequestTimeoutMs of the pull even though the next poll asks a little later; a request written
// onto a quiet link still has at least LeastAnswerMs from its write, and one written behind others its full
// time from rigctld turning to it. An overdue connection is kept until rigctld has been silent for AbandonMs:
// rigctld goes on with a command after its client has gone, and Hamlib 4.5 aborts when another connection's
// command reaches the radio while it opens the radio again after a timeout. A write (anything that
// may change the radio) waits until no read is outstanding: rigctld carries out what it has received even
// after the connection is dropped, and a write stuck behind a read the radio does not answer would reach the
// radio long after the operator gave up on it. Writes queued together go out together. Nothing blocks except
// OpenAndWait and Drain.
class RigctldLink : public QObject {
    Q_OBJECT

public:
    using ReplyHandler = std::function<void(const RigctldReply&)>;

    // Longer than rigctld's own default wait for a radio reply (2 s) plus a slow network's round trip.
    static constexpr int RequestTimeoutMs = 5000;
    // Twice rigctld's default wait for a radio reply.
    static constexpr int LeastAnswerMs = 4000;
    // How long rigctld may take over a command the radio leaves unanswered: Hamlib waits the radio's timeout
    // for each of its tries (2 s and 4 tries on some back ends). Having given up (RPRT -5), rigctld
    // opens the radio again before it reads the next command, which may take as long: that command gets at
    // least this long too.
    static constexpr int RadioSilentMs = 20000;
    // How long an overdue connection is kept while rigctld sends nothing at all: three times what rigctld
    // takes to give up on a silent radio and open it again.
    static constexpr int AbandonMs = 60000;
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
    // Writes what is queued and waits up to timeoutMs for its answers, without the event loop; for a last
    // word before the connection is dropped.
    void Drain(int timeoutMs);

    bool IsOpen() const { return state_ == State::Open; }
    // Whether commands on this connection name their VFO: rigctld runs with --vfo, or took the option for
    // this connection when asked; known once open.
    bool VfoArguments() const { return vfoArguments_; }

    enum class Kind { Read, Write };
    // Queues a command line (without its line break) and writes it once connected (a write: once no read is
    // outstanding); onReply runs with its answer unless the link is lost or closed first. patienceMs is how
    // long rigctld may stay silent once it has turned to this command: longer for a read that the radio may
    // leave unanswered, which rigctld gives up on only after the radio's timeout for each of its tries.
    void Send(std::string line, ReplyHandler onReply, Kind kind = Kind::Read,
              int patienceMs = RequestTimeoutMs);

    // Every request queued now gets at least patienceMs: the radio has shown that it leaves reads
    // unanswered, and rigctld may be waiting for it.
    void Lengthen(int patienceMs);

signals:
    void Opened();
    // rigctld has said nothing for the patience of the command it works on: the radio may have gone silent.
    // The connection stays; a reply to anything makes it on time again.
    void Overdue(const QString& reason);
    void Lost(const QString& reason);

private:
    enum class State { Closed, Connecting, Checking, Open };
    struct Request {
        std::string line;
        ReplyHandler onReply;
        Kind kind = Kind::Read;
        int patienceMs = RequestTimeoutMs;
        bool written = false;
        qint64 writtenNs = 0; // on clock_
    };

    void OnConnected();
    void OnReadyRead();
    void OnVfoMode(const RigctldReply& reply);
    void WritePending();
    void WriteNow(const std::string& bytes);
    // How long rigctld may stay silent once it has turned to request.
    int PatienceMs(const Request& request) const;
    // rigctld has sent nothing for the patience of the request it works on.
    void OnSilence(const QString& reason);
    void Fail(const QString& reason);
    void Reset();

    QTcpSocket socket_;
    QTimer deadline_;
    QElapsedTimer sinceReply_; // since the last reply, or since connecting
    QElapsedTimer clock_;      // for what rigctld takes over each request
    qint64 lastReplyNs_ = 0;   // on clock_
    RigctldReplyReader reader_;
    std::deque<Request> queue_;
    State state_ = State::Closed;
    bool vfoArguments_ = false;
    bool askedForVfoArguments_ = false;
    bool quiet_ = false;
    bool droppedByPeer_ = false;  // rigctld closed the connection it had accepted
    bool radioReopening_ = false; // rigctld's last reply gave up on the radio, which it now opens again
    bool overdue_ = false;        // Overdue was emitted and no reply has come since
    unsigned generation_ = 0;
};

} // namespace tarvex
