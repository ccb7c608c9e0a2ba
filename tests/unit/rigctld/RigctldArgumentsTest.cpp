#include "rig/rigctld/RigctldProcess.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

RigLinkSettings Radio(int model, std::string device, int baud, int port = 4532) {
    RigLinkSettings settings;
    settings.Host = "shack-pi";
    settings.Port = port;
    settings.Model = model;
    settings.Device = std::move(device);
    settings.Baud = baud;
    return settings;
}

TEST(RigctldArgumentsTest, EachSettingIsOneArgument) {
    struct Case {
        const char* what;
        RigLinkSettings settings;
        QStringList expected;
    };
    const QStringList tail{"--listen-addr=127.0.0.1", "--port=4600", "--set-conf=cache_timeout=0"};
    const Case cases[] = {
        {"serial radio", Radio(1035, "/dev/ttyUSB0", 38400, 4600),
         QStringList{"--model=1035", "--rig-file=/dev/ttyUSB0", "--serial-speed=38400"} + tail},
        {"model's default speed", Radio(1035, "/dev/ttyUSB0", 0, 4600),
         QStringList{"--model=1035", "--rig-file=/dev/ttyUSB0"} + tail},
        {"no device", Radio(1, "", 0, 4600), QStringList{"--model=1"} + tail},
        {"blanks, quotes and a semicolon stay in the path",
         Radio(1035, "/dev/serial/by-id/usb-My Radio 'x'; rm -rf ~", 0, 4600),
         QStringList{"--model=1035", "--rig-file=/dev/serial/by-id/usb-My Radio 'x'; rm -rf ~"} + tail},
        {"a path that looks like an option", Radio(1035, "-vvvv", 0, 4600),
         QStringList{"--model=1035", "--rig-file=-vvvv"} + tail},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RigctldArguments(c.settings), c.expected) << c.what;
}

TEST(RigctldArgumentsTest, OwnRigctldIsReachedOnThisMachineOnly) {
    EXPECT_EQ(ConnectionSettings(Radio(1035, "/dev/ttyUSB0", 0)).Host, "127.0.0.1");
    EXPECT_EQ(ConnectionSettings(Radio(0, "", 0)).Host, "shack-pi");
}

} // namespace
} // namespace tarvex
