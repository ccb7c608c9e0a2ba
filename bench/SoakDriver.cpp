// tarvex_bench_soak: the panel, a real TForm1 in this process, under steady operator activity for a given
// time, against the simulated radio behind a real rigctld that it starts itself; scripts/soak.sh watches
// its memory and CPU from outside.
//
//   tarvex_bench_soak --seconds N [--faults] [--kill-every S] [--silent-every S] [--save-every S] SETTINGS
//
// First line on stdout: "radio DIR", where the simulated radio keeps its trace. Every second VFO A is dialled
// at the radio; every 7 s the power is changed there; every 30 s split goes on or off; every 5 s the operator
// clicks a power button, unless a box is open. With --faults, besides: rigctld is killed every 300 s and
// started again 10 s later; the radio is silent for 30 s every 420 s; a second rigctld client sets VFO A's
// frequency every 3 s; every 600 s a setting is changed through the settings dialog and the panel is closed
// (which saves) and opened again. The radio's side runs in threads of its own, so the panel's event loop
// holds only the panel and the operator.
//
// Error boxes stay open for an operator's reaction time before they are answered. At the end the panel must
// still follow the dial. Prints what happened, every pause of the panel's event loop over 50 ms, and every
// save with the settings file's checksum before and after it; fails on a box that no click raised, a pause
// over 100 ms, a save that did not load back as written, or a panel that stopped following.

#include "app/TarvexApplication.h"
#include "app/Unit1.h"
#include "panel/Readout.h"
#include "resources/Resources.h"
#include "settings/SettingsStore.h"
#include "tests/support/EventLoopGapMeter.h"
#include "tests/support/SimulatedRadio.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using tarvex::test::EventLoopGapMeter;
using tarvex::test::SimulatedRadio;
using Clock = std::chrono::steady_clock;

constexpr int ReactionMs = 1000; // how long an operator takes to read and answer a box
constexpr int WarmUpMs = 5000;
constexpr qint64 LongestAllowedGapMs = 100;
constexpr int RigctldDownSeconds = 10; // the time a service manager takes to start rigctld again
constexpr int SilentSeconds = 30;
const char* const ForeignSection = "[Logbook]\nLastCall=OK1ABC\n";

struct Options {
    int seconds = 0;
    bool faults = false;
    int killEvery = 300;
    int silentEvery = 420;
    int saveEvery = 600;
    std::string settingsFile;
};

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Sleeps until `stop` is set or the time has come; true when stopped.
class StopFlag {
public:
    void Set() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
    }
    bool WaitUntil(Clock::time_point when) {
        std::unique_lock lock(mutex_);
        return changed_.wait_until(lock, when, [this] { return stopped_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopped_ = false;
};

// What happens at the radio and around it, on a thread of its own: dials, power and split changes made at
// the radio and, with faults, rigctld killed and the radio silent. Each event is logged with its time.
class RadioSide {
public:
    RadioSide(SimulatedRadio& radio, const Options& options, Clock::time_point start)
        : radio_(radio), options_(options), start_(start), thread_([this] { Run(); }) {}
    ~RadioSide() { Stop(); }

    void Stop() {
        stop_.Set();
        if (thread_.joinable())
            thread_.join();
    }
    int Dials() const { return dials_; }
    std::int64_t LastDialHz() const { return lastDialHz_; }
    std::vector<std::string> Log() {
        std::lock_guard lock(logMutex_);
        return log_;
    }

private:
    struct Activity {
        int firstSecond;
        int everySeconds;
        std::function<void()> action;
        int next = 0;
    };

    void Run() {
        std::vector<Activity> activities{
            {1, 1, [this] { Dial(); }},
            {3, 7, [this] { radio_.SetPower(5 + static_cast<int>(random_() % 96)); }},
            {15, 30, [this] { radio_.SetSplit(split_ = !split_); }},
        };
        if (options_.faults) {
            activities.push_back({options_.killEvery / 2, options_.killEvery, [this] {
                                      Note("rigctld killed");
                                      radio_.KillRigctld();
                                      restartAt_ = SecondsSince(start_) + RigctldDownSeconds;
                                  }});
            activities.push_back({options_.silentEvery / 2, options_.silentEvery, [this] {
                                      Note("radio silent");
                                      radio_.SetSilent(true);
                                      speakAt_ = SecondsSince(start_) + SilentSeconds;
                                  }});
        }
        for (Activity& activity : activities)
            activity.next = activity.firstSecond;
        for (int second = 0; !stop_.WaitUntil(start_ + std::chrono::seconds(second)); ++second) {
            Try([&] { EndFaultsDueBy(second); });
            for (Activity& activity : activities) {
                if (second < activity.next)
                    continue;
                activity.next += activity.everySeconds;
                Try(activity.action);
            }
        }
        // The panel's last check needs rigctld and a radio that answers.
        Try([this] { EndFaultsDueBy(1e9); });
    }

    void EndFaultsDueBy(double second) {
        if (restartAt_ && *restartAt_ <= second) {
            restartAt_.reset();
            radio_.StartRigctld();
            Note("rigctld started again");
        }
        if (speakAt_ && *speakAt_ <= second) {
            speakAt_.reset();
            radio_.SetSilent(false);
            Note("radio answers again");
        }
    }

    void Dial() {
        const std::int64_t hz = 7000000 + 100 * static_cast<std::int64_t>(random_() % 20000);
        radio_.Dial('A', static_cast<int>(hz));
        lastDialHz_ = hz;
        ++dials_;
    }

    template <typename Action> void Try(Action&& action) {
        try {
            action();
        } catch (const std::exception& error) {
            Note(std::string("failed: ") + error.what());
        }
    }

    void Note(const std::string& what) {
        char line[64];
        std::snprintf(line, sizeof line, "%8.1f s  ", SecondsSince(start_));
        std::lock_guard lock(logMutex_);
        log_.push_back(line + what);
    }

    SimulatedRadio& radio_;
    Options options_;
    Clock::time_point start_;
    StopFlag stop_;
    std::mt19937 random_{20261216};
    bool split_ = false;
    std::optional<double> restartAt_;
    std::optional<double> speakAt_;
    std::atomic<int> dials_ = 0;
    std::atomic<std::int64_t> lastDialHz_ = 0;
    std::mutex logMutex_;
    std::vector<std::string> log_;
    std::thread thread_;
};

// Another program on the same rigctld setting VFO A's frequency every 3 s, as a logger or WSJT-X does. It
// connects again whenever rigctld went away.
class SecondClient {
public:
    explicit SecondClient(int port) : port_(port), thread_([this] { Run(); }) {}
    ~SecondClient() { Stop(); }

    void Stop() {
        stop_.Set();
        if (thread_.joinable())
            thread_.join();
    }
    int Sets() const { return sets_; }
    int Failed() const { return failed_; }

private:
    void Run() {
        std::mt19937 random{4532};
        for (auto next = Clock::now(); !stop_.WaitUntil(next); next += std::chrono::seconds(3)) {
            const long hz = 14000000 + 100 * static_cast<long>(random() % 3500);
            if (Set(hz))
                ++sets_;
            else
                ++failed_;
        }
        Disconnect();
    }

    bool Set(long hz) {
        if (fd_ < 0 && !Connect())
            return false;
        const std::string request = "+F " + std::to_string(hz) + "\n";
        if (send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
            Disconnect();
            return false;
        }
        // The reply ends with "RPRT n"; a silent radio holds it up for rigctld's timeout.
        std::string reply;
        const auto end = Clock::now() + std::chrono::seconds(15);
        while (reply.find("RPRT") == std::string::npos || reply.back() != '\n') {
            if (Clock::now() >= end) {
                Disconnect();
                return false;
            }
            pollfd ready{fd_, POLLIN, 0};
            if (poll(&ready, 1, 1000) <= 0)
                continue;
            char buffer[256];
            const ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got <= 0) {
                Disconnect();
                return false;
            }
            reply.append(buffer, static_cast<std::size_t>(got));
        }
        return reply.find("RPRT 0") != std::string::npos;
    }

    bool Connect() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return true;
        Disconnect();
        return false;
    }

    void Disconnect() {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

    int port_;
    int fd_ = -1;
    StopFlag stop_;
    std::atomic<int> sets_ = 0;
    std::atomic<int> failed_ = 0;
    std::thread thread_;
};

QByteArray Checksum(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return "unreadable";
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().left(16);
}

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The panel and the operator, on the GUI thread.
class Soak {
public:
    Soak(const Options& options, SimulatedRadio& radio)
        : options_(options), radio_(radio), start_(Clock::now()), radioSide_(radio, options, start_) {
        if (options.faults)
            secondClient_.emplace(radio.Port());
        OpenPanel();
        // Qt builds its dialog machinery when a process shows its first box: a one-off cost of start-up.
        QMessageBox(QMessageBox::Critical, "", "", QMessageBox::Ok).show();
        QTimer::singleShot(WarmUpMs, qApp, [this] {
            meter_.emplace();
            meterStartSeconds_ = SecondsSince(start_);
        });
        Every(5000, [this] { ClickPowerButton(); });
        Every(50, [this] { AnswerBoxes(); });
        if (options.faults)
            Every(options.saveEvery * 1000, [this] { ChangeSettingsAndSave(); });
        QTimer::singleShot(options.seconds * 1000, qApp, &QCoreApplication::quit);
    }

    int Finish() {
        radioSide_.Stop();
        if (secondClient_)
            secondClient_->Stop();
        for (const std::string& line : radioSide_.Log())
            std::printf("radio: %s\n", line.c_str());

        // The panel must still follow the dial.
        const std::int64_t hz = 7012300;
        radio_.Dial('A', static_cast<int>(hz));
        const QString expected =
            QString::fromStdString(tarvex::FormatFrequency(static_cast<std::int32_t>(hz)));
        auto* label2 = form_->findChild<QLabel*>("Label2");
        QDeadlineTimer deadline(20000);
        while (label2->text() != expected && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const bool following = label2->text() == expected;

        int clickBoxes = 0;
        for (const Box& box : boxes_) {
            std::printf("box at %.1f s (%s): %s\n", box.atSeconds,
                        box.fromClick ? "after a click" : "unasked", box.text.c_str());
            clickBoxes += box.fromClick ? 1 : 0;
        }
        const int unasked = static_cast<int>(boxes_.size()) - clickBoxes;
        for (const EventLoopGapMeter::Gap& gap : meter_->Gaps())
            std::printf("gap at %.1f s: %lld ms, and the machine stood still %lld ms\n",
                        meterStartSeconds_ + static_cast<double>(gap.atMs) / 1000,
                        static_cast<long long>(gap.ms), static_cast<long long>(gap.stillMs));
        int broken = 0;
        for (const std::string& save : saves_) {
            std::printf("save %s\n", save.c_str());
            broken += save.find("INTACT") == std::string::npos ? 1 : 0;
        }
        std::printf("dials=%d clicks=%d boxes=%zu (after a click %d, unasked %d, most open at once %d) "
                    "second-client sets=%d failed=%d saves=%zu broken=%d longest-gap=%lld ms "
                    "following=%s\n",
                    radioSide_.Dials(), clicks_, boxes_.size(), clickBoxes, unasked, mostOpenAtOnce_,
                    secondClient_ ? secondClient_->Sets() : 0, secondClient_ ? secondClient_->Failed() : 0,
                    saves_.size(), broken, static_cast<long long>(meter_->LongestMs()),
                    following ? "yes" : "no");
        const bool boxesOk = options_.faults ? unasked == 0 : boxes_.empty();
        return following && boxesOk && broken == 0 && mostOpenAtOnce_ <= 1 &&
                       meter_->LongestMs() <= LongestAllowedGapMs
                   ? 0
                   : 1;
    }

private:
    struct Box {
        double atSeconds;
        std::string text;
        bool fromClick;
        QDeadlineTimer answerAt;
    };

    template <typename Action> void Every(int ms, Action action) {
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, timer, [action] {
            try {
                action();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "soak: %s\n", error.what());
            }
        });
        timer->start(ms);
    }

    void OpenPanel() {
        form_ = std::make_unique<tarvex::TForm1>(tarvex::TForm1Dependencies{options_.settingsFile});
        form_->show();
    }

    void ClickPowerButton() {
        // An operator cannot click the panel past an open box, nor while it opens.
        if (!form_ || QApplication::activeModalWidget() != nullptr || openBoxes_ > 0)
            return;
        const std::string name = "Button" + std::to_string(1 + random_() % 7);
        if (auto* button = form_->findChild<QPushButton*>(QString::fromStdString(name))) {
            ++clicks_;
            clicking_ = true;
            clickBoxSeen_ = false;
            button->click(); // a box it raises runs its own loop in here
            clicking_ = false;
        }
    }

    void AnswerBoxes() {
        int open = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible())
                continue;
            ++open;
            auto [seen, isNew] = seen_.try_emplace(box, boxes_.size());
            if (isNew) {
                // A click raises at most one box of its own; any other comes from somewhere else.
                const bool fromClick = clicking_ && !clickBoxSeen_;
                clickBoxSeen_ = clickBoxSeen_ || fromClick;
                boxes_.push_back(
                    {SecondsSince(start_), box->text().toStdString(), fromClick, QDeadlineTimer(ReactionMs)});
            }
            if (boxes_[seen->second].answerAt.hasExpired()) {
                seen_.erase(box);
                box->defaultButton() != nullptr ? box->defaultButton()->click() : box->accept();
                --open;
            }
        }
        openBoxes_ = open;
        mostOpenAtOnce_ = std::max(mostOpenAtOnce_, open);
    }

    // Through the settings dialog: the highest power button one watt more and the split inversion flipped;
    // then the panel is closed, which saves, and the file must load back with exactly that.
    void ChangeSettingsAndSave() {
        if (!form_ || QApplication::activeModalWidget() != nullptr || !meter_)
            return;
        ++saveCount_;
        const int topWatts = 100 + saveCount_;
        const bool inverted = saveCount_ % 2 == 1;
        form_->findChild<QAction*>("Settings1")->trigger();
        auto* form2 = form_->findChild<QDialog*>("Form2");
        form2->findChild<QLineEdit*>("Edit11")->setText(QString::number(topWatts));
        form2->findChild<QRadioButton*>(inverted ? "RadioButton2" : "RadioButton1")->setChecked(true);
        form2->findChild<QPushButton*>("Button1")->click();

        const QByteArray before = Checksum(options_.settingsFile);
        const double at = SecondsSince(start_);
        Clock::time_point closedAt;
        // Closing and opening the panel block by design (the save, the connect); they are timed apart.
        meter_->Excluding([&] {
            form_->findChild<QAction*>("close1")->trigger();
            form_.reset();
            closedAt = Clock::now();
        });
        const QByteArray after = Checksum(options_.settingsFile);

        tarvex::RigSettings loaded;
        tarvex::WindowPlacement placement{};
        tarvex::RigLinkSettings link;
        std::string problem;
        try {
            tarvex::SettingsStore(options_.settingsFile).LoadSettings(loaded, placement, link);
        } catch (const std::exception& error) {
            problem = error.what();
        }
        const bool intact = problem.empty() && before != after &&
                            loaded.PButton[7] == std::to_string(topWatts) && loaded.Inverted == inverted &&
                            link.Port == radio_.Port() &&
                            ReadAll(options_.settingsFile).find(ForeignSection) != std::string::npos;
        meter_->Excluding([&] { OpenPanel(); });
        const double reopenMs = std::chrono::duration<double, std::milli>(Clock::now() - closedAt).count();
        char line[256];
        std::snprintf(line, sizeof line,
                      "%d at %.1f s: PButton7=%d Inverted=%d, sha256 %s -> %s, %s%s, "
                      "panel open again in %.0f ms",
                      saveCount_, at, topWatts, inverted ? 1 : 0, before.constData(), after.constData(),
                      intact ? "INTACT" : "BROKEN", problem.empty() ? "" : (" (" + problem + ")").c_str(),
                      reopenMs);
        saves_.emplace_back(line);
    }

    Options options_;
    SimulatedRadio& radio_;
    Clock::time_point start_;
    // Started once the panel is up: its first show and paint are start-up, not a pause of the running panel.
    std::optional<EventLoopGapMeter> meter_;
    double meterStartSeconds_ = 0;
    RadioSide radioSide_;
    std::optional<SecondClient> secondClient_;
    std::unique_ptr<tarvex::TForm1> form_;
    std::mt19937 random_{7};
    int clicks_ = 0;
    bool clicking_ = false;
    bool clickBoxSeen_ = false;
    std::vector<Box> boxes_;
    std::map<QMessageBox*, std::size_t> seen_;
    int openBoxes_ = 0;
    int mostOpenAtOnce_ = 0;
    int saveCount_ = 0;
    std::vector<std::string> saves_;
};

void WriteSettings(const std::string& path, int port) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << "[RigLink]\nServer=rigctld\nHost=127.0.0.1\nPort=" << port << "\nPollMs=250\n"
         << "[PowerButtons]\nPButton1=5\nPButton2=10\nPButton3=20\nPButton4=40\nPButton5=60\nPButton6=80\n"
         << "PButton7=100\n"
         << ForeignSection;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc - 1; ++i) {
        const std::string name = argv[i];
        const auto number = [&] { return i + 2 < argc ? std::stoi(argv[++i]) : 0; };
        if (name == "--faults")
            options.faults = true;
        else if (name == "--seconds")
            options.seconds = number();
        else if (name == "--kill-every")
            options.killEvery = number();
        else if (name == "--silent-every")
            options.silentEvery = number();
        else if (name == "--save-every")
            options.saveEvery = number();
        else
            options.seconds = 0;
    }
    if (argc < 2 || options.seconds * 1000 <= 2 * WarmUpMs || options.killEvery < 2 * RigctldDownSeconds ||
        options.silentEvery < 2 * SilentSeconds || options.saveEvery <= 0) {
        std::fprintf(stderr,
                     "usage: %s --seconds N [--faults] [--kill-every S] [--silent-every S] "
                     "[--save-every S] SETTINGS_FILE\n",
                     argv[0]);
        return 2;
    }
    options.settingsFile = argv[argc - 1];
    try {
        SimulatedRadio radio;
        std::printf("radio %s\n", radio.Directory().c_str());
        std::fflush(stdout);
        WriteSettings(options.settingsFile, radio.Port());
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        tarvex::TarvexApplication application(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        tarvex::InitTarvexResources();
        Soak soak(options, radio);
        QApplication::exec();
        return soak.Finish();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
