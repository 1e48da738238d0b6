// MIDI ports: the raw MIDI devices and their cards' names read from a
// made-up /dev/snd and /proc/asound, a port named by its card, the devices
// file's MIDI line, and opening: raw mode on a terminal and put back, one
// clear message for a port that is missing, in use or no device.
#include "platform/midi_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/devices.h"
#include "tests/batch/run_sheets.h"
#include "tests/midi/standin.h"
#include "tests/support/dumps.h"
#include "tests/support/pty_peer.h"

namespace {

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A system root with two MIDI interfaces and a sound card without MIDI.
class FakeSystem : public ::testing::Test {
protected:
    run_sheets::Folder root;

    void SetUp() override {
        ASSERT_EQ(std::system(
                      ("mkdir -p " + root.path + "/dev/snd " + root.path + "/proc/asound").c_str()),
                  0);
        write(root.path + "/proc/asound/cards",
              " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n"
              "                      HDA Intel PCH at 0xf7f10000 irq 32\n"
              " 1 [UMONE          ]: USB-Audio - UM-ONE\n"
              "                      Roland UM-ONE at usb-0000:00:14.0-1, full speed\n"
              " 2 [mio            ]: USB-Audio - mio\n"
              "                      iConnectivity mio at usb-0000:00:14.0-2, full speed\n");
        for (const char* name : {"controlC0", "pcmC0D0p", "midiC2D0", "midiC1D0", "midiC2D1"})
            write(root.path + "/dev/snd/" + name, "");
        ::setenv("VELLUMTONE_TEST_SYSTEM_ROOT", root.path.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("VELLUMTONE_TEST_SYSTEM_ROOT"); }

    static void write(const std::string& path, const std::string& text) {
        scenario::write_file(path, dumps::Bytes(text.begin(), text.end()));
    }
    // Puts the stand-in's port where the system would have card 1's device.
    void plug_in(const std::string& port) const {
        const std::string path = root.path + "/dev/snd/midiC1D0";
        ::unlink(path.c_str());
        ASSERT_EQ(::symlink(port.c_str(), path.c_str()), 0);
    }
};

TEST_F(FakeSystem, RawMidiDevicesWithTheirCardsNames) {
    const std::vector<MidiPortEntry> ports = midi_ports_list();
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[0].path, root.path + "/dev/snd/midiC1D0");
    EXPECT_EQ(ports[0].card_name, "UM-ONE");
    EXPECT_EQ(ports[0].card_id, "UMONE");
    EXPECT_EQ(ports[1].path, root.path + "/dev/snd/midiC2D0");
    EXPECT_EQ(ports[1].card_name, "mio");
    EXPECT_EQ(ports[2].device, 1);

    const run_sheets::ProgramRun run = run_sheets::sheets({"--ports"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, root.path + "/dev/snd/midiC1D0  UM-ONE\n" + root.path +
                           "/dev/snd/midiC2D0  mio\n" + root.path +
                           "/dev/snd/midiC2D1  mio (device 1)\n");
}

// The older names in /dev stand for the devices of the card of their number:
// /dev/midi1 and /dev/amidi1 for card 1 (UM-ONE), /dev/midi for card 0, the
// two-digit /dev/midi02 for card 2. /dev/midi7 has no card in
// /proc/asound/cards and is listed by its path alone; a link to a device
// listed already is not listed again, nor a name that only looks like one.
TEST_F(FakeSystem, OlderNamesInDevWithTheirCardsNames) {
    for (const char* name : {"midi1", "amidi1", "midi02", "midi7", "midi", "midiC1D0", "midi1a",
                             "midi123", "mixer1", "dmmidi1"})
        write(root.path + "/dev/" + name, "");
    ASSERT_EQ(::symlink("midi02", (root.path + "/dev/midi2").c_str()), 0);
    ASSERT_EQ(::symlink("midi9-gone", (root.path + "/dev/midi9").c_str()), 0);
    const std::string snd = root.path + "/dev/snd/";
    const std::string dev = root.path + "/dev/";
    const run_sheets::ProgramRun run = run_sheets::sheets({"--ports"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, snd + "midiC1D0  UM-ONE\n" + snd + "midiC2D0  mio\n" + snd +
                           "midiC2D1  mio (device 1)\n" + dev + "midi  HDA Intel PCH\n" + dev +
                           "midi1  UM-ONE\n" + dev + "amidi1  UM-ONE\n" + dev + "midi02  mio\n" +
                           dev + "midi7\n");

    // A card's name names its device of /dev/snd first; where /dev/snd has
    // none, its device of the older name.
    std::string path, error;
    ASSERT_TRUE(midi_port_find("UM-ONE", path, error)) << error;
    EXPECT_EQ(path, snd + "midiC1D0");
    ASSERT_EQ(std::system(("rm -r " + root.path + "/dev/snd").c_str()), 0);
    ASSERT_TRUE(midi_port_find("um-one", path, error)) << error;
    EXPECT_EQ(path, dev + "midi1");
    const run_sheets::ProgramRun without_snd = run_sheets::sheets({"--ports"});
    EXPECT_EQ(without_snd.status, 0) << without_snd.err;
    EXPECT_EQ(run_sheets::lines_of(without_snd.out).front(), dev + "midi  HDA Intel PCH");
}

TEST_F(FakeSystem, APortNamedByItsCard) {
    struct Case {
        std::string name;
        bool found;
        std::string path;
    };
    const Case cases[] = {
        {"UM-ONE", true, root.path + "/dev/snd/midiC1D0"},
        {"um-one", true, root.path + "/dev/snd/midiC1D0"},
        {"UMONE", true, root.path + "/dev/snd/midiC1D0"},
        {"mio", true, root.path + "/dev/snd/midiC2D0"},
        {"/dev/ttyS4", true, "/dev/ttyS4"},
        {"HDA Intel PCH", false, ""},
        {"UM-TWO", false, ""},
    };
    for (const Case& c : cases) {
        std::string path, error;
        EXPECT_EQ(midi_port_find(c.name, path, error), c.found) << c.name;
        if (c.found)
            EXPECT_EQ(path, c.path);
        else
            EXPECT_EQ(error, "no MIDI port is named '" + c.name +
                                 "' (vellumtone-sheets --ports lists them)");
    }
}

TEST_F(FakeSystem, NoDevicesIsTold) {
    ::setenv("VELLUMTONE_TEST_SYSTEM_ROOT", (root.path + "/proc").c_str(), 1);
    const run_sheets::ProgramRun run = run_sheets::sheets({"--ports"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(has(run.err, "no raw MIDI devices")) << run.err;

    // No /dev/snd and nothing of the older names in /dev either.
    ::setenv("VELLUMTONE_TEST_SYSTEM_ROOT", root.path.c_str(), 1);
    ASSERT_EQ(std::system(("rm -r " + root.path + "/dev/snd && touch " + root.path + "/dev/mixer " +
                           root.path + "/dev/midiC1D0")
                              .c_str()),
              0);
    const run_sheets::ProgramRun none = run_sheets::sheets({"--ports"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(none.err, "vellumtone-sheets: no raw MIDI devices (" + root.path +
                            "/dev/snd/midiC*D*, " + root.path + "/dev/midi*, " + root.path +
                            "/dev/amidi*): is the MIDI interface plugged in?\n");
}

TEST_F(FakeSystem, ReceiveByTheCardsNameAndByTheDevicesFile) {
    const standin::ShortWaits waits;
    standin::StandIn k1({"--channel", "1"});
    plug_in(k1.port());
    const run_sheets::Folder config;
    ::setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
    const std::string out = config.path + "/out.syx";
    const run_sheets::ProgramRun by_name =
        run_sheets::sheets({"--receive", "-o", out, "--port", "UM-ONE", "--only", "IA-1"});
    EXPECT_EQ(by_name.status, 0) << by_name.err;
    const std::string received = run_sheets::read_file(out);
    EXPECT_EQ(received.size(), 97u);
    EXPECT_EQ(received.substr(8, 10), "EMPTY 0   ");

    ASSERT_EQ(std::system(("mkdir -p " + config.path + "/vellumtone").c_str()), 0);
    write(config.path + "/vellumtone/devices", "# the K1\nmidi = um-one\n");
    ::unlink(out.c_str());
    const run_sheets::ProgramRun by_file =
        run_sheets::sheets({"--receive", "-o", out, "--only", "IA-2"});
    EXPECT_EQ(by_file.status, 0) << by_file.err;
    EXPECT_EQ(run_sheets::read_file(out).substr(8, 10), "EMPTY 1   ");
    ::unsetenv("XDG_CONFIG_HOME");
}

TEST(DevicesFile, MidiLine) {
    struct Case {
        std::string text;
        std::string port;
        std::string message;
    };
    const Case cases[] = {
        {"MIDI = /dev/snd/midiC1D0\n", "/dev/snd/midiC1D0", ""},
        {"  midi=UM-ONE   # the interface\n", "UM-ONE", ""},
        {"MIDI =\n", "", "devices line 1: nothing after \"=\""},
        {"MIDI = UM ONE\n", "",
         "devices line 1: MIDI names one port: a path from / or a card's name"},
        {"MIDI = a\nMIDI = b\n", "a", "devices line 2: MIDI is set on line 1"},
    };
    for (const Case& c : cases) {
        devices_reset();
        std::vector<std::string> messages;
        devices_apply("devices", c.text, messages);
        EXPECT_EQ(devices_midi_port(), c.port) << c.text;
        if (c.message.empty())
            EXPECT_TRUE(messages.empty()) << c.text;
        else
            EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.text;
    }
    devices_reset();
    EXPECT_EQ(devices_midi_port(), "");
}

// A pseudo-terminal pair in its default (cooked) mode.
struct Pty {
    int master = -1;
    int slave = -1;
    std::string path;
    Pty() {
        char name[256];
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
    }
    ~Pty() {
        ::close(master);
        ::close(slave);
    }
};

TEST(MidiPort, RawWhileOpenAndPutBackAfter) {
    Pty pty;
    ASSERT_FALSE(pty.path.empty());
    termios before;
    ASSERT_EQ(::tcgetattr(pty.slave, &before), 0);
    ASSERT_NE(before.c_lflag & ICANON, 0u);
    std::string error;
    MidiPort* port = midi_port_open(pty.path, error);
    ASSERT_NE(port, nullptr) << error;
    termios during;
    ASSERT_EQ(::tcgetattr(pty.slave, &during), 0);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(during.c_oflag & OPOST, 0u);
    EXPECT_EQ(during.c_iflag & (ICRNL | IXON), 0u);
    // Bytes pass unchanged both ways: a line feed stays one byte.
    const std::uint8_t out[] = {0xF0, 0x0A, 0x0D, 0x03, 0xF7};
    ASSERT_EQ(midi_port_write(port, out, sizeof(out), error), PortResult::ok);
    EXPECT_EQ(pty_peer::read_master(pty.master, 5), std::string("\xF0\x0A\x0D\x03\xF7", 5));
    ASSERT_EQ(::write(pty.master, "\x0A\x0D\x03", 3), 3);
    std::vector<std::uint8_t> in;
    while (in.size() < 3 && midi_port_read(port, in, 5000, error) == PortResult::ok) {
    }
    EXPECT_EQ(in, (std::vector<std::uint8_t>{0x0A, 0x0D, 0x03}));
    // Nothing more: the wait ends when its time is up.
    in.clear();
    EXPECT_EQ(midi_port_read(port, in, 20, error), PortResult::timed_out);
    midi_port_close(port);
    termios after;
    ASSERT_EQ(::tcgetattr(pty.slave, &after), 0);
    EXPECT_TRUE(pty_peer::same_termios(before, after));
    // The port no longer holds the line: it opens again.
    port = midi_port_open(pty.path, error);
    EXPECT_NE(port, nullptr) << error;
    midi_port_close(port);
}

TEST(MidiPort, OneClearMessageForEachWayOfFailing) {
    Pty held;
    ASSERT_EQ(::ioctl(held.slave, TIOCEXCL), 0);
    const run_sheets::Folder folder;
    const std::string plain = folder.file("plain", {1});
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {held.path, held.path + ": in use by another program; close it and try again"},
        {folder.path + "/midiC9D0",
         folder.path + "/midiC9D0: no such MIDI port (is the interface plugged in? --ports lists "
                       "them)"},
        {plain, plain + ": is not a MIDI device"},
        {folder.path, folder.path + ": cannot be opened: Is a directory"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(midi_port_open(c.path, error), nullptr) << c.path;
        EXPECT_EQ(error, c.message);
        // The command says the same, and writes nothing.
        const std::string out = folder.path + "/out.syx";
        const run_sheets::ProgramRun run =
            run_sheets::sheets({"--receive", "-o", out, "--port", c.path});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "vellumtone-sheets: " + c.message + "\n");
        EXPECT_FALSE(scenario::file_exists(out));
    }
    // A port held by this program is in use for a second one.
    Pty free;
    std::string error;
    MidiPort* first = midi_port_open(free.path, error);
    ASSERT_NE(first, nullptr) << error;
    EXPECT_EQ(midi_port_open(free.path, error), nullptr);
    EXPECT_EQ(error, free.path + ": in use by another program; close it and try again");
    midi_port_close(first);
}

}  // namespace
