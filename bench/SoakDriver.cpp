// tarvex_bench_soak: the panel, a real TForm1 in this process, under steady operator activity for a given
// time; scripts/soak.sh watches its memory and CPU from outside.
//
//   tarvex_bench_soak --control SOCKET --seconds N SETTINGS_FILE
//
// Every second catsim's VFO A is dialled; every 5 s a power button is clicked; every 7 s the power is
// changed at the radio; every 30 s split goes on or off. Message boxes are answered and counted. At the end
// the panel must still follow the dial. Prints "dials=… clicks=… boxes=…" and fails on a box or a panel
// that stopped following.

#include "app/TarvexApplication.h"
#include "app/Unit1.h"
#include "bench/CatsimControl.h"
#include "panel/Readout.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <random>
#include <string>

namespace {

using tarvex::bench::CatsimControl;

struct Options {
    std::string control;
    int seconds = 0;
    std::string settingsFile;
};

class Soak {
public:
    explicit Soak(const Options& options)
        : catsim_(options.control), form_(tarvex::TForm1Dependencies{options.settingsFile}) {
        form_.show();
        Every(1000, [this] { Dial(); });
        Every(5000, [this] { ClickPowerButton(); });
        Every(7000, [this] { catsim_.Send("power " + std::to_string(5 + random_() % 96)); });
        Every(30000, [this] {
            split_ = !split_;
            catsim_.Send(split_ ? "split on" : "split off");
        });
        Every(1000, [this] { AnswerBoxes(); });
        QTimer::singleShot(options.seconds * 1000, qApp, &QCoreApplication::quit);
    }

    int Finish() {
        // The panel must still follow the dial.
        Dial();
        const QString expected =
            QString::fromStdString(tarvex::FormatFrequency(static_cast<std::int32_t>(hz_)));
        auto* label2 = form_.findChild<QLabel*>("Label2");
        QDeadlineTimer deadline(5000);
        while (label2->text() != expected && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const bool following = label2->text() == expected;
        std::printf("dials=%d clicks=%d boxes=%d following=%s\n", dials_, clicks_, boxes_,
                    following ? "yes" : "no");
        return following && boxes_ == 0 ? 0 : 1;
    }

private:
    template <typename Action> void Every(int ms, Action action) {
        auto* timer = new QTimer(&form_);
        QObject::connect(timer, &QTimer::timeout, timer, [action] {
            try {
                action();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "soak: %s\n", error.what());
            }
        });
        timer->start(ms);
    }

    void Dial() {
        hz_ = 7000000 + 100 * static_cast<std::int64_t>(random_() % 20000);
        catsim_.Send("dial A " + std::to_string(hz_));
        ++dials_;
    }

    void ClickPowerButton() {
        const std::string name = "Button" + std::to_string(1 + random_() % 7);
        if (auto* button = form_.findChild<QPushButton*>(QString::fromStdString(name))) {
            button->click();
            ++clicks_;
        }
    }

    void AnswerBoxes() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
                std::fprintf(stderr, "soak: message box: %s\n", box->text().toLocal8Bit().constData());
                ++boxes_;
                box->done(QMessageBox::Ok);
            }
        }
    }

    CatsimControl catsim_;
    tarvex::TForm1 form_;
    std::mt19937 random_{20261216};
    std::int64_t hz_ = 0;
    bool split_ = false;
    int dials_ = 0;
    int clicks_ = 0;
    int boxes_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--control")
            options.control = argv[i + 1];
        else if (name == "--seconds")
            options.seconds = std::stoi(argv[i + 1]);
    }
    if (argc % 2 != 0 || options.control.empty() || options.seconds <= 0) {
        std::fprintf(stderr, "usage: %s --control SOCKET --seconds N SETTINGS_FILE\n", argv[0]);
        return 2;
    }
    options.settingsFile = argv[argc - 1];
    try {
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        tarvex::TarvexApplication application(argc, argv);
        tarvex::InitTarvexResources();
        Soak soak(options);
        QApplication::exec();
        return soak.Finish();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
