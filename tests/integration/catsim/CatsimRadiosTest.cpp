// Every simulated radio behind the real rigctld for its model, driven over rigctld's protocol as the
// panel drives it: one table of radios, the same checks on each.

#include "tests/support/LocalPorts.h"
#include "tests/support/SimulatedRadio.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tarvex::test {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// A client of rigctld's protocol: a request line out, the reply up to its "RPRT n" line back.
class RigctldLine {
public:
    explicit RigctldLine(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect to rigctld: " + std::string(std::strerror(errno)));
    }
    ~RigctldLine() { close(fd_); }
    RigctldLine(const RigctldLine&) = delete;
    RigctldLine& operator=(const RigctldLine&) = delete;

    // The whole reply; raises when it is not complete within 5 s.
    std::string Ask(const std::string& line) {
        const std::string out = line + "\n";
        if (write(fd_, out.data(), out.size()) != static_cast<ssize_t>(out.size()))
            throw std::runtime_error("cannot write to rigctld");
        std::string reply;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!Complete(reply)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd readable{fd_, POLLIN, 0};
            char buffer[512];
            ssize_t count = 0;
            if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0 ||
                (count = read(fd_, buffer, sizeof buffer)) <= 0)
                throw std::runtime_error("no complete reply to \"" + line + "\", got \"" + reply + "\"");
            reply.append(buffer, static_cast<std::size_t>(count));
        }
        return reply;
    }

    // Asks line until its reply contains wanted, for up to 3 s; returns the last reply.
    std::string AskUntil(const std::string& line, const std::string& wanted) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        std::string reply = Ask(line);
        while (reply.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            reply = Ask(line);
        }
        return reply;
    }

private:
    static bool Complete(const std::string& reply) {
        const std::size_t last = reply.rfind("RPRT ");
        return last != std::string::npos && reply.find('\n', last) != std::string::npos;
    }

    int fd_ = -1;
};

struct RadioRow {
    const char* radio;
    // What rigctld answers for the current VFO.
    const char* currentVfoReply;
    // How rigctld names VFO B as the split's transmit VFO.
    const char* splitTxVfoB;
    // The power read as raw CAT through W, and what the radio answers at 40 W.
    const char* rawPowerRead;
    const char* rawPowerReply;
    // What a power level read through rigctld sends the radio at 40 W.
    std::vector<std::string> levelReadCat;
};

void PrintTo(const RadioRow& row, std::ostream* out) {
    *out << row.radio;
}

const RadioRow Radios[] = {
    {"ft991", "get_vfo:\nVFO: VFOA\nRPRT 0\n", "VFOB", "EX048; ;", "EX048040;", {"PC;"}},
    // Hamlib's Icom back end cannot read the VFO in use. The radio's answer comes after the echo of the
    // request, so the raw read waits for both (7 + 9 bytes); 40 W is level 102 of 255.
    {"ic7300",
     "get_vfo:\nRPRT -11\n",
     "VFOB",
     "\\0xFE\\0xFE\\0x94\\0xE0\\0x14\\0x0A\\0xFD 16",
     "\\0xFE\\0xFE\\0x94\\0xE0\\0x14\\0x0A\\0xFD\\0xFE\\0xFE\\0xE0\\0x94\\0x14\\0x0A\\0x01\\0x02\\0xFD",
     {"\\xFE\\xFE\\x94\\xE0\\x14\\x0A\\xFD"}},
    // Hamlib's Kenwood back end learns the power range by setting the radio to its lowest and highest
    // power, then puts the power back.
    {"ts590sg",
     "get_vfo:\nVFO: VFOA\nRPRT 0\n",
     "VFOB",
     "PC; ;",
     "PC040;",
     {"PC;", "PC000;", "PC;", "PC255;", "PC;", "PC000;", "PC040;", "ID;"}},
    {"ftdx101d", "get_vfo:\nVFO: Main\nRPRT 0\n", "Sub", "PC; ;", "PC040;", {"PC;"}},
};

class CatsimRadiosTest : public ::testing::TestWithParam<RadioRow> {
protected:
    CatsimRadiosTest() : radio_(OptionsFor(GetParam())), rigctld_(radio_.Port()) {}

    static SimulatedRadio::Options OptionsFor(const RadioRow& row) {
        SimulatedRadio::Options options;
        options.radio = row.radio;
        return options;
    }

    // The CAT the radio received while action ran.
    template <typename Action> std::vector<std::string> CatOf(Action action) {
        const std::size_t before = radio_.TraceCommands().size();
        action();
        const std::vector<std::string> trace = radio_.TraceCommands();
        return {trace.begin() + static_cast<std::ptrdiff_t>(before), trace.end()};
    }

    SimulatedRadio radio_;
    RigctldLine rigctld_;
};

TEST_P(CatsimRadiosTest, ReadsEachVfoAsTheDialMoves) {
    EXPECT_THAT(rigctld_.Ask("+f"), HasSubstr("Frequency: 14074000\n"));
    radio_.Dial('A', 7074000);
    EXPECT_THAT(rigctld_.Ask("+f"), HasSubstr("Frequency: 7074000\n"));
    radio_.Dial('B', 21074000);
    EXPECT_THAT(rigctld_.Ask("+\\get_vfo_info VFOB"), HasSubstr("Freq: 21074000\n"));
}

TEST_P(CatsimRadiosTest, AnswersTheCurrentVfoAsTheModelCan) {
    EXPECT_EQ(rigctld_.Ask("+v"), GetParam().currentVfoReply);
}

TEST_P(CatsimRadiosTest, OpensAndEndsASplit) {
    EXPECT_THAT(rigctld_.Ask("+S 1 VFOB"), HasSubstr("RPRT 0\n"));
    EXPECT_EQ(radio_.StateValue("split"), "on");
    EXPECT_EQ(radio_.StateValue("txvfo"), "B");
    // Hamlib's Kenwood back end answers from an IF status up to 0.5 s old, so the split shows a little later.
    const std::string on = "Split: 1\nTX VFO: " + std::string(GetParam().splitTxVfoB) + "\n";
    EXPECT_THAT(rigctld_.AskUntil("+s", on), HasSubstr(on));

    EXPECT_THAT(rigctld_.Ask("+S 0 VFOA"), HasSubstr("RPRT 0\n"));
    EXPECT_EQ(radio_.StateValue("split"), "off");
    EXPECT_THAT(rigctld_.AskUntil("+s", "Split: 0\n"), HasSubstr("Split: 0\n"));
}

TEST_P(CatsimRadiosTest, ReadsAndSetsThePowerLevel) {
    radio_.SetPower(40);
    const std::string reply = rigctld_.Ask("+\\get_level RFPOWER");
    const std::size_t value = reply.find('\n') + 1;
    EXPECT_NEAR(std::stod(reply.substr(value)), 0.40, 0.005) << reply;
    EXPECT_EQ(radio_.StateValue("power"), "040");

    EXPECT_THAT(rigctld_.Ask("+\\set_level RFPOWER 0.5"), HasSubstr("RPRT 0\n"));
    EXPECT_EQ(radio_.StateValue("power"), "050");
}

TEST_P(CatsimRadiosTest, PowerLevelReadSendsTheRadio) {
    radio_.SetPower(40);
    // A client's first request wakes the radio first (PS; on Yaesu and Kenwood).
    rigctld_.Ask("+f");
    EXPECT_THAT(CatOf([&] { rigctld_.Ask("+\\get_level RFPOWER"); }),
                ElementsAreArray(GetParam().levelReadCat));
}

TEST_P(CatsimRadiosTest, ReadsThePowerAsRawCat) {
    radio_.SetPower(40);
    EXPECT_THAT(rigctld_.Ask("+W " + std::string(GetParam().rawPowerRead)),
                HasSubstr("Reply: " + std::string(GetParam().rawPowerReply)));
}

INSTANTIATE_TEST_SUITE_P(Radios, CatsimRadiosTest, ::testing::ValuesIn(Radios),
                         [](const ::testing::TestParamInfo<RadioRow>& row) {
                             return std::string(row.param.radio);
                         });

} // namespace
} // namespace tarvex::test
