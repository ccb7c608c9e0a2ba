// tarvex_bench_startup: start-up to the first painted panel. Starts the way the program's main() does and
// quits at the panel's first paint, printing the milliseconds since the launcher's clock reading.
//
//   tarvex_bench_startup LAUNCHED_AT_NS SETTINGS_FILE
//
// LAUNCHED_AT_NS is the wall clock in nanoseconds (date +%s%N) just before the launcher started this
// process, so that loading the program counts too.

#include "app/TarvexApplication.h"
#include "app/Unit1.h"
#include "resources/Resources.h"

#include <QEvent>
#include <QIcon>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Notes the first paint of the panel window and ends the event loop after it.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(std::int64_t launchedAtNs) : launchedAtNs_(launchedAtNs) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
            std::printf("startup_ms=%.1f\n", static_cast<double>(now - launchedAtNs_) / 1e6);
            // After this paint has been delivered.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    std::int64_t launchedAtNs_;
    bool seen_ = false;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LAUNCHED_AT_NS SETTINGS_FILE\n", argv[0]);
        return 2;
    }
    FirstPaint firstPaint(std::stoll(argv[1]));
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    tarvex::TarvexApplication application(argc, argv);
    tarvex::InitTarvexResources();
    QApplication::setWindowIcon(QIcon(":/icons/tarvex.png"));

    tarvex::TForm1 form1({argv[2]});
    form1.installEventFilter(&firstPaint);
    form1.show();
    return QApplication::exec();
}
