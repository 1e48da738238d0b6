// The port table: what each of the dialog's port names leads to, names that
// are not ports, and opening a port by its name.
#include "platform/devices.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/stream.h"
#include "tests/support/scenario.h"

namespace {

class Devices : public ::testing::Test {
protected:
    void TearDown() override {
        stream_close_all();
        devices_reset();
    }
    scenario::TempDir temp_dir;
    std::string dir = temp_dir.path();
};

TEST_F(Devices, EachPortNameLeadsToItsSystemDevice) {
    struct Case {
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"LPT1", "/dev/lp0"},   {"LPT2", "/dev/lp1"},   {"LPT3", "/dev/lp2"},
        {"COM1", "/dev/ttyS0"}, {"COM2", "/dev/ttyS1"},
    };
    for (const Case& c : cases) {
        const Destination d = devices_lookup(c.name);
        EXPECT_EQ(d.kind, Destination::Kind::device) << c.name;
        ASSERT_NE(d.path, nullptr) << c.name;
        EXPECT_STREQ(d.path, c.path) << c.name;
    }
}

TEST_F(Devices, OtherNamesLeadNowhereAndCannotBePointedAnywhere) {
    for (const char* name :
         {"File", "", "lpt1", "LPT", "LPT4", "LPT1 ", "COM3", "PRN", "/dev/lp0"}) {
        const Destination d = devices_lookup(name);
        EXPECT_EQ(d.kind, Destination::Kind::none) << '"' << name << '"';
        EXPECT_EQ(d.path, nullptr) << '"' << name << '"';
        EXPECT_FALSE(devices_point_at(name, "/dev/null")) << '"' << name << '"';
        EXPECT_EQ(devices_lookup(name).kind, Destination::Kind::none) << '"' << name << '"';
        EXPECT_EQ(devices_open(name), nullptr) << '"' << name << '"';
    }
    EXPECT_EQ(stream_open_count(), 0);
}

TEST_F(Devices, PointingOneNameLeavesTheOthersAndResetPutsItBack) {
    ASSERT_TRUE(devices_point_at("COM2", "/dev/null"));
    EXPECT_STREQ(devices_lookup("COM2").path, "/dev/null");
    EXPECT_STREQ(devices_lookup("COM1").path, "/dev/ttyS0");
    EXPECT_STREQ(devices_lookup("LPT1").path, "/dev/lp0");
    devices_reset();
    EXPECT_STREQ(devices_lookup("COM2").path, "/dev/ttyS1");
}

// The port is opened for appending text: what was there stays, and each
// line feed written arrives as CR LF.
TEST_F(Devices, OpeningAPortAppendsTextToWhatStandsBehindIt) {
    const std::string path = dir + "/port";
    scenario::write_file(path, {'o', 'l', 'd', '\n'});
    ASSERT_TRUE(devices_point_at("LPT2", path.c_str()));
    Stream* port = devices_open("LPT2");
    ASSERT_NE(port, nullptr);
    stream_write(port, std::string("sheet\n\f"));
    EXPECT_EQ(stream_close(port), 0);
    const auto bytes = scenario::read_file(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "old\nsheet\r\n\f");
}

TEST_F(Devices, AMissingDeviceIsNotOpenedAndNotCreated) {
    const std::string path = dir + "/missing";
    ASSERT_TRUE(devices_point_at("LPT1", path.c_str()));
    EXPECT_EQ(devices_open("LPT1"), nullptr);
    EXPECT_FALSE(scenario::file_exists(path));
    EXPECT_EQ(stream_open_count(), 0);
}

}  // namespace
