#pragma once

#include "rig/flrig/HttpReply.h"
#include "rig/flrig/XmlRpc.h"

#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace tarvex {

// XML-RPC calls to flrig over one kept-alive HTTP connection, on the event loop of its thread. Calls go
// one at a time in the order queued: flrig runs them one after another anyway, and the panel's writes must
// reach the radio in its order. Each call must be answered within CallLimitMs and MaxAnswerBytes; any
// failure (no connection, an HTTP error, an answer that is not XML-RPC, a fault, no answer in time) drops
// the connection and every queued call and emits Failed with the reason. Nothing blocks except CallAndWait.
class FlrigLink : public QObject {
    Q_OBJECT

public:
    using ResultHandler = std::function<void(const XmlRpcValue&)>;

    // flrig's calls that wait for the radio take up to 2 s each.
    static constexpr int CallLimitMs = 5000;
    // flrig's longest answer (system.listMethods) is about 4 kB.
    static constexpr std::size_t MaxAnswerBytes = 64 * 1024;

    explicit FlrigLink(QObject* parent = nullptr);
    ~FlrigLink() override;
    FlrigLink(const FlrigLink&) = delete;
    FlrigLink& operator=(const FlrigLink&) = delete;

    // Where flrig listens; drops the connection and the queue.
    void SetAddress(const std::string& host, int port);

    // Queues a call; onResult runs with its answer unless the link fails or is reset first.
    void Call(std::string method, XmlRpcValue::Array params, ResultHandler onResult);
    // Makes one call without running the event loop; the queue must be empty. The answer, or nothing when
    // the call failed within timeoutMs, with the reason in Problem(). Emits no Failed.
    std::optional<XmlRpcValue> CallAndWait(std::string method, XmlRpcValue::Array params, int timeoutMs);
    const QString& Problem() const { return problem_; }

    // Drops the connection and every queued call, without Failed.
    void Reset();
    bool Idle() const { return queue_.empty(); }

signals:
    void Failed(const QString& reason);

private:
    struct PendingCall {
        std::string method;
        std::string body;
        ResultHandler onResult;
    };

    void WriteNext();
    void OnReadyRead();
    void OnAnswer(const std::string& body);
    void OnSocketGone(const QString& reason);
    void Fail(const QString& reason);

    QTcpSocket socket_;
    QTimer deadline_;
    QString host_;
    quint16 port_ = 0;
    std::string authority_; // the Host header: "127.0.0.1:12345", "[::1]:12345"
    std::deque<PendingCall> queue_;
    std::optional<HttpReply> answer_; // of the call written, while it is under way
    QString problem_;
    bool quiet_ = false;
    bool closing_ = false; // closing a connection that flrig will not keep
    unsigned generation_ = 0;
};

} // namespace tarvex
