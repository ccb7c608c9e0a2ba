/*
 * Builds a throwaway device tree and sysfs tree in a temporary directory and checks which ports
 * ListSerialDevices returns, in what order and under which names. SetUp fills both trees before
 * each test, so the result does not depend on the hardware of the machine running it.
 */
#include "rig/rigctld/SerialDevices.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace tarvex {
namespace {

namespace fs = std::filesystem;

// A /dev and /sys/class/tty of a machine with a USB radio interface, an ACM port, a real and a phantom
// on-board port.
class SerialDevicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        dev = fs::path(root.path().toStdString()) / "dev";
        sys = fs::path(root.path().toStdString()) / "sys";
        fs::create_directories(dev / "serial" / "by-id");
        for (const char* name : {"ttyUSB0", "ttyUSB1", "ttyACM0", "ttyS0", "ttyS1", "tty0", "null", "sda"})
            std::ofstream(dev / name).put('\0');
        // The two on-board ports differ only in this number: ttyS0 with 4 is expected in the list,
        // ttyS1 with 0 is not.
        Uart("ttyS0", 4);
        Uart("ttyS1", 0);
        fs::create_symlink("../../ttyUSB0", dev / "serial" / "by-id" / "usb-Silicon_Labs_CP2105 Dual-if00");
        // ttyUSB9 is not created, so this link dangles and must not be listed.
        fs::create_symlink("../../ttyUSB9", dev / "serial" / "by-id" / "usb-gone-if00");
    }

    void Uart(const char* name, int type) const {
        fs::create_directories(sys / name);
        std::ofstream(sys / name / "type") << type << "\n";
    }

    QTemporaryDir root;
    fs::path dev;
    fs::path sys;
};

TEST_F(SerialDevicesTest, ListsStableNamesFirstThenPortsTheyDoNotCover) {
    const fs::path byId = dev / "serial" / "by-id" / "usb-Silicon_Labs_CP2105 Dual-if00";
    const auto devices = ListSerialDevices(dev, sys);
    // Each entry holds the name to use, then the device behind it. ttyUSB0 appears just once,
    // through its link, and the remaining ports follow in name order.
    const std::vector<SerialDevice> expected{
        {byId.string(), (dev / "ttyUSB0").string()},
        {(dev / "ttyACM0").string(), (dev / "ttyACM0").string()},
        {(dev / "ttyS0").string(), (dev / "ttyS0").string()},
        {(dev / "ttyUSB1").string(), (dev / "ttyUSB1").string()},
    };
    EXPECT_EQ(devices, expected);
}

TEST_F(SerialDevicesTest, NoSerialPortsGiveAnEmptyList) {
    EXPECT_TRUE(ListSerialDevices(dev / "missing", sys).empty());
}

} // namespace
} // namespace tarvex
