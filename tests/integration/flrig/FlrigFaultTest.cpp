// The flrig server against a scripted XML-RPC server that answers like flrig 1.4.7 (as captured) until a
// case makes it answer badly: flrig itself never sends a fault, an HTTP error or malformed XML, so only a
// stand-in can. Each bad answer must show as a link problem with its reason, never as a wrong frequency,
// and the link must come back once the answers are good again.

#include "rig/OmniRig_TLB.h"
#include "rig/ParamCodes.h"
#include "rig/RigError.h"
#include "rig/flrig/FlrigServer.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <gmock/gmock.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarvex::test {
namespace {

using ::testing::HasSubstr;

std::string HttpAnswer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nServer: XMLRPC++ 0.8\r\nContent-Type: text/xml\r\nContent-length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Answer(const std::string& value) {
    return HttpAnswer("<?xml version=\"1.0\"?>\r\n<methodResponse><params><param>\r\n\t<value>" + value +
                      "</value>\r\n</param></params></methodResponse>\r\n");
}

// flrig's answers to the reads of a poll round, by method; in a bad round, a value that differs from each
// of them, which must never show.
std::string FlrigValue(const QString& method, bool badRound) {
    if (method == "rig.get_modes")
        return "<array><data><value>LSB</value><value>USB</value></data></array>";
    if (method == "rig.get_AB")
        return badRound ? "B" : "A";
    if (method == "rig.get_vfo" || method == "rig.get_vfoA")
        return badRound ? "21076000" : "14074000";
    if (method == "rig.get_vfoB")
        return badRound ? "21075000" : "14075000";
    if (method == "rig.get_mode")
        return badRound ? "LSB" : "USB";
    if (method == "rig.get_split")
        return badRound ? "<i4>1</i4>" : "<i4>0</i4>";
    return "";
}

// Answers XML-RPC over HTTP on a free port of 127.0.0.1, as flrig does, or with the bad answer for every
// poll round while one is set. It runs in a thread of its own, as the server's first call blocks.
class ScriptedFlrig {
public:
    ScriptedFlrig() {
        context_.moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            &context_, [this] { Listen(); }, Qt::BlockingQueuedConnection);
        if (port_ == 0)
            throw std::runtime_error("cannot listen");
    }
    ~ScriptedFlrig() {
        QMetaObject::invokeMethod(
            &context_, [this] { server_.reset(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    int Port() const { return port_; }
    // How often a method was called so far, on its own or within a multicall.
    int Calls(const std::string& method) {
        const std::lock_guard lock(mutex_);
        return calls_[method];
    }
    // Every poll round's whole answer (an HTTP answer), or the value of one method in every round that reads
    // it (a <value>'s content, or a fault struct); empty: flrig's answers. `steady` is a method that keeps
    // flrig's answer in those rounds.
    void SetBadAnswer(std::string answer, std::string method = {}, std::string steady = {}) {
        const std::lock_guard lock(mutex_);
        badAnswer_ = std::move(answer);
        badMethod_ = QString::fromStdString(method);
        steadyMethod_ = QString::fromStdString(steady);
    }

private:
    void Listen() {
        server_ = std::make_unique<QTcpServer>();
        if (!server_->listen(QHostAddress::LocalHost, 0))
            return;
        port_ = server_->serverPort();
        QObject::connect(server_.get(), &QTcpServer::newConnection, [this] {
            while (QTcpSocket* client = server_->nextPendingConnection()) {
                QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] { Serve(*client); });
                QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            }
        });
    }

    void Serve(QTcpSocket& client) {
        QByteArray& request = requests_[&client];
        request += client.readAll();
        const qsizetype headEnd = request.indexOf("\r\n\r\n");
        static const QRegularExpression lengthHeader("Content-Length: ([0-9]+)");
        const auto length = lengthHeader.match(QString::fromLatin1(request.left(headEnd)));
        if (headEnd < 0 || !length.hasMatch() || request.size() < headEnd + 4 + length.captured(1).toInt())
            return;
        const QString body = QString::fromUtf8(request.mid(headEnd + 4));
        request.clear();
        // The method called, then those of a multicall's entries.
        static const QRegularExpression methodName(
            "<methodName>([^<]*)</methodName>|<string>(rig\\.[^<]*)</string>");
        QStringList methods;
        for (auto match = methodName.globalMatch(body); match.hasNext();) {
            const auto next = match.next();
            methods << next.captured(1) + next.captured(2);
        }
        std::string answer;
        const std::lock_guard lock(mutex_);
        for (const QString& method : methods)
            ++calls_[method.toStdString()];
        const bool round = methods.value(0) == "system.multicall" && !methods.contains("rig.get_modes");
        const bool bad =
            round && !badAnswer_.empty() && (badMethod_.isEmpty() || methods.contains(badMethod_));
        if (bad && badMethod_.isEmpty()) {
            answer = badAnswer_;
        } else if (methods.value(0) != "system.multicall") {
            answer = Answer(FlrigValue(methods.value(0), false));
        } else {
            std::string results;
            for (const QString& method : methods.mid(1)) {
                const std::string value = bad && method == badMethod_
                                              ? badAnswer_
                                              : FlrigValue(method, bad && method != steadyMethod_);
                results += value.rfind("<struct>", 0) == 0
                               ? "<value>" + value + "</value>"
                               : "<value><array><data><value>" + value + "</value></data></array></value>";
            }
            answer = Answer("<array><data>" + results + "</data></array>");
        }
        client.write(answer.data(), static_cast<qint64>(answer.size()));
    }

    QThread thread_;
    QObject context_;
    std::unique_ptr<QTcpServer> server_;
    std::atomic<int> port_ = 0;
    std::map<QTcpSocket*, QByteArray> requests_;
    std::mutex mutex_;
    std::string badAnswer_;
    QString badMethod_;
    QString steadyMethod_;
    std::map<std::string, int> calls_;
};

struct BadCase {
    const char* name;
    std::string answer;
    std::string method; // the one method answered so; empty: the whole answer
    const char* reason;
};

void PrintTo(const BadCase& bad, std::ostream* out) {
    *out << bad.name;
}

class FlrigBadAnswerTest : public ::testing::TestWithParam<BadCase> {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "flrig_fault_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv); // lives as long as the process
    }

    // The flrig server for the scripted flrig, polling every 50 ms.
    static std::shared_ptr<FlrigServerProvider> ServerFor(const ScriptedFlrig& flrig) {
        RigLinkSettings settings;
        settings.Server = "flrig";
        settings.Port = flrig.Port();
        settings.PollMs = 50;
        return std::make_shared<FlrigServerProvider>(settings);
    }
};

TEST_P(FlrigBadAnswerTest, IsALinkProblemWithItsReasonAndNeverAWrongFrequency) {
    ScriptedFlrig flrig;
    const auto provider = ServerFor(flrig);
    TOmniRigX rigLink(provider);
    int statusChanges = 0;
    rigLink.OnStatusChange = [&](TOmniRigX&, std::int32_t) { ++statusChanges; };
    ASSERT_NO_THROW(rigLink.Connect()) << provider->StartProblem();
    // Past a round that read the radio too: the split and VFO B are known.
    ASSERT_TRUE(WaitUntil([&] { return statusChanges == 1 && rigLink.Rig1()->FreqB() == 14075000; }));
    ASSERT_EQ(provider->LinkProblem(), std::nullopt);
    const auto shown = [&] {
        IRigX& rig = *rigLink.Rig1();
        return std::vector<std::int32_t>{rig.FreqA(), rig.FreqB(), rig.Vfo(), rig.Split(), rig.Mode()};
    };
    const std::vector<std::int32_t> before = shown();
    ASSERT_EQ(before[0], 14074000);

    // The bad round's other answers carry new values: VFO B in use on 21076000, VFO A on 21075000, LSB,
    // split on.
    flrig.SetBadAnswer(GetParam().answer, GetParam().method);
    ASSERT_TRUE(WaitUntil([&] { return provider->LinkProblem().has_value(); }, 10s));
    EXPECT_THAT(*provider->LinkProblem(), HasSubstr("flrig at 127.0.0.1:" + std::to_string(flrig.Port())));
    EXPECT_THAT(*provider->LinkProblem(), HasSubstr(GetParam().reason));
    EXPECT_EQ(statusChanges, 2);
    EXPECT_EQ(shown(), before) << "frequency A, B, VFO, split, mode";
    EXPECT_THROW(rigLink.Rig1()->SetFreqA(7074000), RigError);

    flrig.SetBadAnswer({}, {});
    ASSERT_TRUE(WaitUntil([&] { return !provider->LinkProblem(); }, 10s)) << *provider->LinkProblem();
    EXPECT_EQ(statusChanges, 3);
    EXPECT_EQ(shown(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FlrigBadAnswerTest,
    ::testing::Values(
        BadCase{
            "Fault",
            HttpAnswer("<?xml version=\"1.0\"?><methodResponse><fault><value><struct><member><name>faultCode"
                       "</name><value><i4>-1</i4></value></member><member><name>faultString</name><value>"
                       "system.multicall: no rig</value></member></struct></value></fault></methodResponse>"),
            "", "system.multicall failed: system.multicall: no rig (fault -1)"},
        BadCase{"HttpError", "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n", "",
                "HTTP 500 Internal Server Error"},
        BadCase{"MalformedXml", HttpAnswer("<?xml version=\"1.0\"?><methodResponse><params>"), "",
                "malformed XML-RPC answer"},
        BadCase{"HugeAnswer", "HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\n", "",
                "announces 1000000000 bytes"},
        BadCase{"EndlessHeaders", "HTTP/1.1 200 OK\r\n" + std::string(20000, 'x'), "", "headers exceed"},
        BadCase{"EndlessAnswer", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n<?xml", "",
                "no answer to system.multicall within 5 s"},
        BadCase{"FrequencyOfTheWrongType", "<array><data></data></array>", "rig.get_vfo",
                "rig.get_vfo answered an array of 0, not a frequency in Hz"},
        BadCase{"FrequencyNotANumber", "7.074 MHz", "rig.get_vfo",
                "rig.get_vfo answered the string \"7.074 MHz\", not a frequency in Hz"},
        BadCase{"VfoNotAOrB", "C", "rig.get_AB", "rig.get_AB answered the string \"C\", not A or B"},
        // Last in a round that reads the radio: everything before it was readable.
        BadCase{"SplitNotASwitch", "on", "rig.get_split", "rig.get_split answered the string \"on\""},
        BadCase{"OtherFrequencyNotANumber", "<boolean>1</boolean>", "rig.get_vfoB",
                "rig.get_vfoB answered the boolean"}),
    [](const auto& instance) { return std::string(instance.param.name); });

std::string Fault(const std::string& method) {
    return "<struct><member><name>faultCode</name><value><i4>-1</i4></value></member><member>"
           "<name>faultString</name><value>" +
           method + ": unknown method name</value></member></struct>";
}

// A method flrig answers with a fault (one its radio lacks): that value is not known, the rest of the
// state stays live, the link stays up, and the method is asked again only rarely. One case for each read of
// a poll round.
struct GapCase {
    const char* method;
    // Answered as flrig does while the method faults, so that the faulted value is the one looked at.
    const char* steady;
    // The other answers of the rounds show: the rest is live.
    bool (*live)(IRigX& rig);
    // The faulted value as not known.
    std::int32_t (*notKnown)(IRigX& rig);
    std::int32_t expected;
};

class FlrigGapTest : public FlrigBadAnswerTest {};

TEST_F(FlrigGapTest, AMethodFlrigFaultsLeavesTheRestLiveOnALinkThatStaysUp) {
    // The other answers of the rounds carry new values: VFO B in use on 21076000, split on, LSB; with VFO A
    // kept in use, VFO A on 21076000 and VFO B on 21075000.
    const GapCase cases[] = {
        {"rig.get_mode", "", [](IRigX& rig) { return rig.FreqB() == 21076000; },
         [](IRigX& rig) { return rig.Mode(); }, 0},
        {"rig.get_split", "", [](IRigX& rig) { return rig.FreqB() == 21076000; },
         [](IRigX& rig) { return rig.Split(); }, PM_SPLITOFF},
        // The VFO in use: the one selected last receives, VFO A here.
        {"rig.get_AB", "", [](IRigX& rig) { return rig.FreqA() == 21076000 && rig.Split() == PM_SPLITON; },
         [](IRigX& rig) { return rig.Vfo(); }, PM_VFOAB},
        {"rig.get_vfo", "rig.get_AB", [](IRigX& rig) { return rig.FreqB() == 21075000; },
         [](IRigX& rig) { return rig.FreqA(); }, 0},
        {"rig.get_vfoB", "rig.get_AB", [](IRigX& rig) { return rig.FreqA() == 21076000; },
         [](IRigX& rig) { return rig.FreqB(); }, 0},
    };
    for (const GapCase& gap : cases) {
        SCOPED_TRACE(gap.method);
        ScriptedFlrig flrig;
        const auto provider = ServerFor(flrig);
        TOmniRigX rigLink(provider);
        int downs = 0;
        rigLink.OnStatusChange = [&](TOmniRigX&, std::int32_t) {
            downs += provider->LinkProblem().has_value();
        };
        ASSERT_NO_THROW(rigLink.Connect()) << provider->StartProblem();
        ASSERT_TRUE(WaitUntil([&] { return rigLink.Rig1()->FreqB() == 14075000; }));

        flrig.SetBadAnswer(Fault(gap.method), gap.method, gap.steady);
        const int callsBefore = flrig.Calls(gap.method);
        EXPECT_TRUE(WaitUntil([&] { return gap.live(*rigLink.Rig1()); }, 5s)) << "the rest stopped";
        EXPECT_TRUE(WaitUntil([&] { return provider->RadioGaps().has_value(); }, 5s));
        EXPECT_THAT(provider->RadioGaps().value_or(""), HasSubstr(std::string(gap.method) + " failed"));
        EXPECT_EQ(gap.notKnown(*rigLink.Rig1()), gap.expected);
        // Asked at every third round of 50 ms, the method would be called 20 times in these 3 s.
        WaitUntil([] { return false; }, 3s);
        EXPECT_LE(flrig.Calls(gap.method) - callsBefore, 2);
        EXPECT_EQ(provider->LinkProblem(), std::nullopt);
        EXPECT_EQ(downs, 0);
        EXPECT_NO_THROW(rigLink.Rig1()->SetFreqA(7074000)) << "a write on a link that is up";
    }
}

// A power read flrig faults leaves the bar as it was: no reading, no link problem, the fault said beside the
// readout, and the read asked again only rarely, however often the panel asks.
TEST_F(FlrigGapTest, AFaultedPowerReadIsNoReadingOnALinkThatStaysUp) {
    ScriptedFlrig flrig;
    const auto provider = ServerFor(flrig);
    TOmniRigX rigLink(provider);
    std::vector<RigVariant> readings;
    rigLink.OnPowerReply = [&](TOmniRigX&, std::int32_t, const RigVariant& watts, const RigVariant& unread) {
        EXPECT_EQ(unread, RigVariant::ByteArray(""));
        readings.push_back(watts);
    };
    ASSERT_NO_THROW(rigLink.Connect()) << provider->StartProblem();
    ASSERT_TRUE(WaitUntil([&] { return rigLink.Rig1()->FreqB() == 14075000; }));
    flrig.SetBadAnswer(Fault("rig.get_power"), "rig.get_power");

    // The panel asks every 200 ms or so; 20 asks here.
    for (int ask = 0; ask < 20; ++ask) {
        ASSERT_NO_THROW(rigLink.Rig1()->ReadPower()) << "ask " << ask;
        ASSERT_TRUE(WaitUntil([&] { return readings.size() == static_cast<std::size_t>(ask + 1); }, 5s));
        EXPECT_FALSE(readings.back().IsInteger()) << "ask " << ask;
    }
    EXPECT_LE(flrig.Calls("rig.get_power"), 2);
    EXPECT_THAT(provider->RadioGaps().value_or(""), HasSubstr("rig.get_power failed"));
    EXPECT_EQ(provider->LinkProblem(), std::nullopt);
    EXPECT_EQ(rigLink.Rig1()->FreqA(), 14074000) << "the rest stopped";
}

} // namespace
} // namespace tarvex::test
