// The port table: what each of the dialog's port names leads to, names that
// are not ports, opening a port by its name, and the devices files that
// point the names elsewhere.
#include "platform/devices.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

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

// Where /dev/lp0 is there (as a test stands for it: a file at the system
// path), every name leads to its system device. The system devices are given
// as they are on this machine only where that is the case.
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
        if (c.name == std::string("LPT1") && !scenario::file_exists("/dev/lp0")) continue;
        const Destination d = devices_lookup(c.name);
        EXPECT_EQ(d.kind, Destination::Kind::device) << c.name;
        ASSERT_NE(d.path, nullptr) << c.name;
        EXPECT_STREQ(d.path, c.path) << c.name;
        EXPECT_EQ(d.speed, 0u) << c.name;
    }
    const std::string lp0 = dir + "/lp0";
    scenario::write_file(lp0, {});
    ASSERT_TRUE(devices_set_system_path("LPT1", lp0.c_str()));
    EXPECT_EQ(devices_lookup("LPT1").kind, Destination::Kind::device);
    EXPECT_EQ(devices_lookup("LPT1").path, lp0);
}

// Without its device, LPT1 (and only LPT1) stands for the print system's
// default destination; the other names keep their missing devices, which
// then give the dialog's failure.
TEST_F(Devices, WithoutItsDeviceLpt1IsThePrintSystemsDefault) {
    const std::string missing = dir + "/lp0";
    for (const char* name : {"LPT1", "LPT2", "COM1"})
        ASSERT_TRUE(devices_set_system_path(name, missing.c_str()));
    const Destination lpt1 = devices_lookup("LPT1");
    EXPECT_EQ(lpt1.kind, Destination::Kind::queue);
    ASSERT_NE(lpt1.queue, nullptr);
    EXPECT_STREQ(lpt1.queue, "");
    EXPECT_EQ(devices_open("LPT1"), nullptr);  // a queue is no device to open
    for (const char* name : {"LPT2", "COM1"}) {
        EXPECT_EQ(devices_lookup(name).kind, Destination::Kind::device) << name;
        EXPECT_EQ(devices_open(name), nullptr) << name;
    }
    EXPECT_FALSE(scenario::file_exists(missing));
    EXPECT_EQ(stream_open_count(), 0);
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
    EXPECT_STREQ(devices_lookup("LPT2").path, "/dev/lp1");
    devices_reset();
    EXPECT_STREQ(devices_lookup("COM2").path, "/dev/ttyS1");
}

// The port is opened for text: each line feed written arrives as CR LF.
TEST_F(Devices, OpeningAPortWritesTextToTheDeviceBehindIt) {
    const std::string path = dir + "/port";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(devices_point_at("LPT2", path.c_str()));
    Stream* port = devices_open("LPT2");
    ASSERT_NE(port, nullptr);
    stream_write(port, std::string("sheet\n\f"));
    EXPECT_EQ(stream_close(port), 0);
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof(got)), 8);
    EXPECT_EQ(std::string(got), "sheet\r\n\f");
    ::close(reader);
}

// A devices file's path that names the dump file (its own path, a symbolic
// link, a hard link) is the input file, and any other regular file is no
// device: neither is opened, and the file keeps its bytes.
TEST_F(Devices, APortNamingTheDumpFileOrAnyRegularFileIsRefused) {
    const std::string dump = dir + "/bank.syx";
    const std::vector<std::uint8_t> bytes = {0xF0, 0x40, 0x00, 0x21, 0xF7};
    scenario::write_file(dump, bytes);
    ASSERT_EQ(::symlink(dump.c_str(), (dir + "/alias.syx").c_str()), 0);
    ASSERT_EQ(::link(dump.c_str(), (dir + "/hard.syx").c_str()), 0);
    const std::string other = dir + "/notes.txt";
    scenario::write_file(other, {'o', 'l', 'd'});
    Stream* reader = stream_open_read(dump.c_str());
    ASSERT_NE(reader, nullptr);
    struct Case {
        std::string path;
        OpenError error;
    };
    const Case cases[] = {
        {dump, OpenError::is_input_file},
        {dir + "/alias.syx", OpenError::is_input_file},
        {dir + "/hard.syx", OpenError::is_input_file},
        {other, OpenError::not_device},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> messages;
        devices_apply("devices", "LPT3 = " + c.path, messages);
        ASSERT_EQ(messages, std::vector<std::string>{});
        OpenError error = OpenError::none;
        EXPECT_EQ(devices_open("LPT3", reader, &error), nullptr);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(scenario::read_file(dump), bytes);
        EXPECT_EQ(scenario::read_file(other), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
        EXPECT_EQ(stream_open_count(), 1);
    }
}

TEST_F(Devices, AMissingDeviceIsNotOpenedAndNotCreated) {
    const std::string path = dir + "/missing";
    ASSERT_TRUE(devices_point_at("LPT1", path.c_str()));
    EXPECT_EQ(devices_open("LPT1"), nullptr);
    EXPECT_FALSE(scenario::file_exists(path));
    EXPECT_EQ(stream_open_count(), 0);
}

// The right lines of a devices file, each with what the name then stands for.
TEST_F(Devices, EachKindOfLineSetsItsName) {
    struct Case {
        const char* line;
        const char* name;
        Destination::Kind kind;
        const char* target;  // the path or the queue
        unsigned speed;
    };
    const Case cases[] = {
        {"LPT1 = printer", "LPT1", Destination::Kind::queue, "", 0},
        {"LPT2 = printer:Office_Laser", "LPT2", Destination::Kind::queue, "Office_Laser", 0},
        {"LPT3 = /dev/usb/lp0", "LPT3", Destination::Kind::device, "/dev/usb/lp0", 0},
        {"COM1 = /dev/ttyUSB0 9600", "COM1", Destination::Kind::device, "/dev/ttyUSB0", 9600},
        {"com2=/dev/ttyUSB1   115200   # the modem", "COM2", Destination::Kind::device,
         "/dev/ttyUSB1", 115200},
        {"\tLpT2\t=\tPRINTER:a.b-c@d\r", "LPT2", Destination::Kind::queue, "a.b-c@d", 0},
        {"LPT1 = Printer", "LPT1", Destination::Kind::queue, "", 0},
        {"COM1 = /dev/lp0 50", "COM1", Destination::Kind::device, "/dev/lp0", 50},
        {"COM1 = /dev/x 4000000", "COM1", Destination::Kind::device, "/dev/x", 4000000},
    };
    for (const Case& c : cases) {
        devices_reset();
        std::vector<std::string> messages;
        devices_apply("devices", c.line, messages);
        EXPECT_TRUE(messages.empty()) << c.line << ": " << (messages.empty() ? "" : messages[0]);
        const Destination d = devices_lookup(c.name);
        EXPECT_EQ(d.kind, c.kind) << c.line;
        EXPECT_STREQ(d.kind == Destination::Kind::queue ? d.queue : d.path, c.target) << c.line;
        EXPECT_EQ(d.speed, c.speed) << c.line;
    }
}

// A file with a mistake on every kind of line: one message per mistake, with
// the file and the line, and the name of a wrong line keeps what it had; the
// right lines around them still count.
TEST_F(Devices, EachMistakeIsToldWithItsLineAndChangesNothing) {
    const std::string text =
        "# the office\n"                  // 1
        "\n"                              // 2
        "LPT4 = printer\n"                // 3
        "LPT1 printer\n"                  // 4
        "LPT1 = printer:\n"               // 5
        "LPT1 = printer:Office Laser\n"   // 6
        "LPT1 = printer:Office/Laser\n"   // 7
        "LPT1 = dev/lp0\n"                // 8
        "COM1 = /dev/ttyUSB0 9601\n"      // 9
        "COM1 = /dev/ttyUSB0 fast\n"      // 10
        "LPT2 = printer 9600\n"           // 11
        "COM2 =\n"                        // 12
        "COM2 = /dev/ttyUSB1 9600 8N1\n"  // 13
        "LPT3 = printer:Laser\n"          // 14: right
        "lpt3 = /dev/usb/lp0\n"           // 15: the second line for LPT3
        "= printer\n"                     // 16
        "COM1 = printer:\x1b[2J\n"        // 17: a control byte shows as ?
        "LPT2 = /dev/usb/lp1 # the last line, no line feed";
    std::vector<std::string> messages;
    devices_apply("~/.config/vellumtone/devices", text, messages);
    const std::vector<std::string> expected = {
        "~/.config/vellumtone/devices line 3: \"LPT4\" is no port: LPT1-3, COM1 or COM2",
        "~/.config/vellumtone/devices line 4: no \"=\": write NAME = printer or a path",
        "~/.config/vellumtone/devices line 5: no queue name after \"printer:\"",
        "~/.config/vellumtone/devices line 6: \"Office Laser\" cannot name a print queue",
        "~/.config/vellumtone/devices line 7: \"Office/Laser\" cannot name a print queue",
        "~/.config/vellumtone/devices line 8: \"dev/lp0\" is no queue or path from /",
        "~/.config/vellumtone/devices line 9: \"9601\" is not a line speed",
        "~/.config/vellumtone/devices line 10: \"fast\" is not a line speed",
        "~/.config/vellumtone/devices line 11: a print queue has no line speed",
        "~/.config/vellumtone/devices line 12: nothing after \"=\"",
        "~/.config/vellumtone/devices line 13: more than a path and a line speed",
        "~/.config/vellumtone/devices line 15: LPT3 is set on line 14",
        "~/.config/vellumtone/devices line 16: \"\" is no port: LPT1-3, COM1 or COM2",
        "~/.config/vellumtone/devices line 17: \"?[2J\" cannot name a print queue",
    };
    EXPECT_EQ(messages, expected);
    for (const std::string& m : messages) EXPECT_LE(m.size(), 78u) << m;

    // LPT1, COM1 and COM2 had only wrong lines: their system devices.
    EXPECT_STREQ(devices_lookup("COM1").path, "/dev/ttyS0");
    EXPECT_STREQ(devices_lookup("COM2").path, "/dev/ttyS1");
    if (scenario::file_exists("/dev/lp0")) {
        EXPECT_STREQ(devices_lookup("LPT1").path, "/dev/lp0");
    }
    EXPECT_STREQ(devices_lookup("LPT3").queue, "Laser");
    EXPECT_STREQ(devices_lookup("LPT2").path, "/dev/usb/lp1");
}

// The print system takes queue names of up to 127 characters: one of 127
// is set, one of 128 is told and changes nothing.
TEST_F(Devices, AQueueNameOfTheLongestLengthIsTakenAndOneLongerIsNot) {
    const std::string longest = "Q" + std::string(125, 'u') + "Z";
    ASSERT_EQ(longest.size(), 127u);
    std::vector<std::string> messages;
    devices_apply("devices", "LPT2 = printer:" + longest, messages);
    EXPECT_EQ(messages, std::vector<std::string>{});
    ASSERT_EQ(devices_lookup("LPT2").kind, Destination::Kind::queue);
    EXPECT_STREQ(devices_lookup("LPT2").queue, longest.c_str());

    devices_apply("devices", "LPT3 = printer:" + longest + "x", messages);
    EXPECT_EQ(messages, std::vector<std::string>{
                            "devices line 1: \"Quuuuuuuuuuuuu...\" cannot name a print queue"});
    EXPECT_EQ(devices_lookup("LPT3").kind, Destination::Kind::device);
    EXPECT_STREQ(devices_lookup("LPT3").path, "/dev/lp2");
}

// A name set twice is told at its second line, whichever kinds the lines
// are; the first line's setting stays.
TEST_F(Devices, ANameGivenTwiceIsToldAtItsSecondLineForQueuesAsForDevices) {
    struct Case {
        const char* text;
        const char* message;
        const char* name;
        Destination::Kind kind;
        const char* target;  // the path or the queue the first line set
    };
    const Case cases[] = {
        {"LPT1 = printer:First\nLPT1 = printer:Second", "devices line 2: LPT1 is set on line 1",
         "LPT1", Destination::Kind::queue, "First"},
        {"LPT2 = printer\nlpt2 = PRINTER:Other", "devices line 2: LPT2 is set on line 1", "LPT2",
         Destination::Kind::queue, ""},
        {"LPT3 = printer:Desk\n\n# again\nLPT3 = printer", "devices line 4: LPT3 is set on line 1",
         "LPT3", Destination::Kind::queue, "Desk"},
        {"COM1 = /dev/ttyUSB0\nCOM1 = printer:Desk", "devices line 2: COM1 is set on line 1",
         "COM1", Destination::Kind::device, "/dev/ttyUSB0"},
        {"COM2 = printer:Desk\nCOM2 = /dev/ttyUSB1", "devices line 2: COM2 is set on line 1",
         "COM2", Destination::Kind::queue, "Desk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        devices_reset();
        std::vector<std::string> messages;
        devices_apply("devices", c.text, messages);
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        const Destination d = devices_lookup(c.name);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_STREQ(d.kind == Destination::Kind::queue ? d.queue : d.path, c.target);
    }
}

// A message names a long file whole: the message bar cuts what does not fit
// it and tells the whole text at the end.
TEST_F(Devices, AMessageOfALongFileNameIsWhole) {
    const std::string file = "/home/someone/" + std::string(60, 'x') + "/vellumtone/devices";
    std::vector<std::string> messages;
    devices_apply(file, "\n\n\n\n\n\n\n\n\n\n\n\nLPT9 = printer", messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], file + " line 13: \"LPT9\" is no port: LPT1-3, COM1 or COM2");
}

// The files and the order they are read in: the folders of XDG_CONFIG_DIRS,
// the first counting most, then the user's; a relative variable is ignored.
class DevicesFiles : public Devices {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "HOME"}) {
            const char* value = std::getenv(name);
            saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
        }
        ::setenv("HOME", (dir + "/home").c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_CONFIG_DIRS");
    }
    void TearDown() override {
        for (const Saved& s : saved)
            if (s.set)
                ::setenv(s.name, s.value.c_str(), 1);
            else
                ::unsetenv(s.name);
        Devices::TearDown();
    }
    void write_devices(const std::string& folder, const std::string& text) {
        std::string path = folder;
        for (std::size_t at = 1; (at = path.find('/', at)) != std::string::npos; ++at)
            ::mkdir(path.substr(0, at).c_str(), 0755);
        ::mkdir(folder.c_str(), 0755);
        ::mkdir((folder + "/vellumtone").c_str(), 0755);
        scenario::write_file(folder + "/vellumtone/devices",
                             std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    struct Saved {
        const char* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved;
};

TEST_F(DevicesFiles, TheUsersFileWinsOverTheSystemsAndTheFirstSystemFolderOverTheNext) {
    ::setenv("XDG_CONFIG_DIRS", (dir + "/first:relative:" + dir + "/second").c_str(), 1);
    EXPECT_EQ(devices_file_paths(),
              (std::vector<std::string>{dir + "/second/vellumtone/devices",
                                        dir + "/first/vellumtone/devices",
                                        dir + "/home/.config/vellumtone/devices"}));
    write_devices(dir + "/second", "LPT1 = printer:Second\nLPT2 = printer:Second\nCOM1 = /dev/s\n");
    write_devices(dir + "/first", "LPT1 = printer:First\nLPT2 = printer:First\n");
    write_devices(dir + "/home/.config", "LPT1 = printer:Users\nLPT9 = printer\n");
    const std::vector<std::string> messages = devices_load();
    EXPECT_EQ(messages, std::vector<std::string>{
                            "~/.config/vellumtone/devices line 2: \"LPT9\" is no port: LPT1-3, "
                            "COM1 or COM2"});
    EXPECT_STREQ(devices_lookup("LPT1").queue, "Users");
    EXPECT_STREQ(devices_lookup("LPT2").queue, "First");
    EXPECT_STREQ(devices_lookup("COM1").path, "/dev/s");

    ::setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", "", 1);
    EXPECT_EQ(devices_file_paths(), (std::vector<std::string>{"/etc/xdg/vellumtone/devices",
                                                              dir + "/config/vellumtone/devices"}));
    ::setenv("XDG_CONFIG_HOME", "config", 1);
    EXPECT_EQ(devices_file_paths().back(), dir + "/home/.config/vellumtone/devices");
}

// No file is no mistake; a file that is there but cannot be read is one.
TEST_F(DevicesFiles, AMissingFileIsNothingAndAnUnreadableOneIsTold) {
    ::setenv("XDG_CONFIG_DIRS", (dir + "/none").c_str(), 1);
    EXPECT_TRUE(devices_load().empty());
    ::mkdir((dir + "/home").c_str(), 0755);
    ::mkdir((dir + "/home/.config").c_str(), 0755);
    ::mkdir((dir + "/home/.config/vellumtone").c_str(), 0755);
    ::mkdir((dir + "/home/.config/vellumtone/devices").c_str(), 0755);
    EXPECT_EQ(devices_load(),
              std::vector<std::string>{"~/.config/vellumtone/devices: not a plain file"});
}

// A line speed is set on the serial line while the port is open, and the
// line's settings come back when it closes.
TEST_F(Devices, AGivenLineSpeedIsSetOnTheSerialLine) {
    int master = -1;
    int slave = -1;
    char name[256];
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(slave, &before), 0);
    ASSERT_NE(cfgetospeed(&before), B2400);
    std::vector<std::string> messages;
    devices_apply("devices", "COM1 = " + std::string(name) + " 2400", messages);
    ASSERT_TRUE(messages.empty());
    Stream* port = devices_open("COM1");
    ASSERT_NE(port, nullptr);
    termios open{};
    ASSERT_EQ(::tcgetattr(slave, &open), 0);
    EXPECT_EQ(cfgetospeed(&open), B2400);
    EXPECT_EQ(cfgetispeed(&open), B2400);
    EXPECT_EQ(stream_close(port), 0);
    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    ::close(slave);
    ::close(master);
}

}  // namespace
