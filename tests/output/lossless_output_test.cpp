// Output that must not lose data, through the whole program: a print file
// named like the dump file by another path is refused and the dump file is
// read on unharmed; a print run onto a full file system is reported, and what
// did reach the disk is the sheets' bytes, cut but not garbled; and opening
// the dialog's devices, where they are missing, creates no file in /dev or in
// the working folder.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "output/dialog.h"
#include "output/sheets.h"
#include "platform/devices.h"
#include "tests/support/dumps.h"
#include "tests/support/scenario.h"

namespace {

using scenario::Keys;
using scenario::Result;
using scenario::Snapshot;
using scenario::text_at;

constexpr KeyStroke any_key{'x', 0x2D};

std::vector<std::string> listing(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The message bar's text, without the blanks that centre it.
std::string message_text(const Snapshot& s) {
    std::string row = text_at(s, 2, 24, 78);
    const auto first = row.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return row.substr(first, row.find_last_not_of(' ') - first + 1);
}

// Past the banner and the file prompt.
Keys open_dump(const std::string& name) {
    Keys keys;
    keys << any_key << name << scenario::enter;
    return keys;
}

// In the dialog: Print, then the device `spaces` presses after LPT1, one
// sheet to a page.
Keys& print_to_device(Keys& keys, int spaces) {
    keys << scenario::space << scenario::enter;
    for (int i = 0; i < spaces; ++i) keys << scenario::space;
    keys << scenario::enter << scenario::enter;
    return keys;
}

Keys& print_to_file(Keys& keys, const std::string& name) {
    print_to_device(keys, device_file);
    keys << name << scenario::enter;
    return keys;
}

// Where each key of the script was taken: the screen before it.
const Snapshot& before_key(const Result& r, std::size_t index) {
    static const Snapshot none{};
    return index < r.waits.size() ? r.waits[index] : none;
}

// What a print run of `records`, one sheet to a page, writes.
std::string printed(const std::vector<SingleRecord>& records) {
    std::string out;
    for (const SingleRecord& r : records) {
        out += "\r\n\r\n\r\n";
        for (const std::string& line : single_sheet_lines(r)) out += line + "\r\n";
        out += "\f";
    }
    return out;
}

class LosslessOutput : public ::testing::Test {
protected:
    // The small file system goes before the folder it is mounted in.
    void TearDown() override {
        if (!mounted.empty()) ::umount2(mounted.c_str(), MNT_DETACH);
    }
    scenario::TempDir temp_dir;
    std::string dir = temp_dir.path();
    std::string mounted;
};

TEST_F(LosslessOutput, PrintFileNamedLikeTheDumpFileIsRefusedAndTheDumpFileIsReadOn) {
    const dumps::Bytes dump = dumps::join({dumps::one_single(dumps::single_named("FIRST SNGL")),
                                           dumps::one_single(dumps::single_named("SECONDSNGL"))});
    scenario::write_file(dir + "/bank.syx", dump);
    ASSERT_EQ(::symlink("bank.syx", (dir + "/alias.syx").c_str()), 0);
    ASSERT_EQ(::link((dir + "/bank.syx").c_str(), (dir + "/hard.syx").c_str()), 0);
    ASSERT_EQ(::mkdir((dir + "/sub").c_str(), 0755), 0);
    const std::vector<std::string> files = listing(dir);

    struct Case {
        std::string input;  // typed at the file prompt
        std::string print;  // typed as the print file's name
    };
    const Case cases[] = {
        {"bank.syx", "./bank.syx"}, {"bank.syx", dir + "/bank.syx"}, {"bank.syx", "alias.syx"},
        {"alias.syx", "bank.syx"},  {"bank.syx", "sub/../hard.syx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input + " printed to " + c.print);
        Keys keys = open_dump(c.input);
        print_to_file(keys, c.print);
        const std::size_t message = keys.strokes.size();
        keys << any_key;                     // the message
        keys << scenario::esc;               // the name asked for again, cleared
        keys << scenario::enter;             // and empty: the sheets on the screen
        keys << any_key;                     // the sheet's pause
        keys << scenario::enter << any_key;  // the second record, on the screen
        Result r = scenario::run(keys, dir);
        EXPECT_TRUE(r.ended);
        EXPECT_FALSE(r.out_of_keys);
        ASSERT_EQ(r.waits.size(), keys.strokes.size());
        EXPECT_EQ(message_text(before_key(r, message)), "Print file is the input file");
        EXPECT_EQ(text_at(before_key(r, message + 3), 2, 2, 10), "FIRST SNGL");
        EXPECT_EQ(text_at(before_key(r, message + 5), 2, 2, 10), "SECONDSNGL")
            << "the refused open moved or spoiled the dump file's read position";
        EXPECT_EQ(scenario::read_file(dir + "/bank.syx"), dump);
        EXPECT_EQ(listing(dir), files);
    }
}

// A bank printed whole to a disk that fills up, then a one-patch record that
// is shown as usual: the failure is told once and the run goes on.
Result print_bank_to(const std::string& folder, const std::string& print_name,
                     std::size_t* message) {
    const std::vector<SingleRecord> bank = dumps::numbered_singles();
    scenario::write_file(folder + "/bank.syx",
                         dumps::join({dumps::single_bank(bank),
                                      dumps::one_single(dumps::single_named("AFTERWARDS"))}));
    Keys keys = open_dump("bank.syx");
    keys << scenario::f10 << scenario::enter;
    print_to_file(keys, print_name);
    *message = keys.strokes.size();
    keys << any_key << scenario::enter << any_key;
    Result r = scenario::run(keys, folder);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);
    EXPECT_EQ(r.waits.size(), keys.strokes.size());
    return r;
}

TEST_F(LosslessOutput, PrintRunToAFullDeviceIsReported) {
    std::size_t message = 0;
    Result r = print_bank_to(dir, "/dev/full", &message);
    EXPECT_EQ(message_text(before_key(r, message)),
              "Output could not be written completely: No space left on device");
    EXPECT_EQ(text_at(before_key(r, message + 2), 2, 2, 10), "AFTERWARDS");
}

TEST_F(LosslessOutput, PrintRunOntoAFileSystemThatFillsUpIsReportedAndKeepsWhatFitWhole) {
    const std::string disk = dir + "/disk";
    ASSERT_EQ(::mkdir(disk.c_str(), 0755), 0);
    if (::geteuid() != 0 || ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k") != 0)
        GTEST_SKIP() << "a small file system can be mounted only as root";
    mounted = disk;

    std::size_t message = 0;
    Result r = print_bank_to(dir, "disk/sheets.txt", &message);
    EXPECT_EQ(message_text(before_key(r, message)),
              "Output could not be written completely: No space left on device");
    EXPECT_EQ(text_at(before_key(r, message + 2), 2, 2, 10), "AFTERWARDS");

    const dumps::Bytes got = scenario::read_file(disk + "/sheets.txt");
    const std::string whole = printed(dumps::numbered_singles());
    ASSERT_LT(got.size(), whole.size()) << "the whole run fit: the disk was not full";
    EXPECT_GT(got.size(), 0u);
    EXPECT_EQ(std::string(got.begin(), got.end()), whole.substr(0, got.size()))
        << "the bytes that reached the disk are not the start of the sheets";
}

TEST_F(LosslessOutput, OpeningAMissingDeviceCreatesNoFileInDevOrTheWorkingFolder) {
    // The dialog's own devices, whatever earlier tests pointed them at.
    static const std::array<const char*, 5> system_paths = {"/dev/lp0", "/dev/lp1", "/dev/lp2",
                                                            "/dev/ttyS0", "/dev/ttyS1"};
    for (int i = 0; i < 5; ++i) devices_point_at(device_names[i], system_paths[i]);
    scenario::write_file(dir + "/one.syx", dumps::one_single(dumps::single_named("ONE SINGLE")));
    const std::vector<std::string> dev_before = listing("/dev");
    const std::vector<std::string> here_before = listing(dir);

    int tried = 0;
    for (int device = 0; device < 5; ++device) {
        // A device that is there would really be printed on: leave it alone.
        if (scenario::file_exists(system_paths[device])) continue;
        ++tried;
        SCOPED_TRACE(device_names[device]);
        Keys keys = open_dump("one.syx");
        print_to_device(keys, device);
        const std::size_t message = keys.strokes.size();
        keys << any_key << any_key;  // the message, the pause of the sheet on the screen
        Result r = scenario::run(keys, dir);
        EXPECT_TRUE(r.ended);
        EXPECT_FALSE(r.out_of_keys);
        ASSERT_EQ(r.waits.size(), keys.strokes.size());
        EXPECT_EQ(message_text(before_key(r, message)),
                  std::string("Could not access the printer ") + device_names[device].data() +
                      " (" + system_paths[device] + "): No such file or directory");
        EXPECT_EQ(text_at(before_key(r, message + 1), 2, 2, 10), "ONE SINGLE");
        EXPECT_FALSE(scenario::file_exists(system_paths[device]));
        EXPECT_EQ(listing("/dev"), dev_before);
        EXPECT_EQ(listing(dir), here_before) << "a file such as LPT1 was made";
    }
    if (tried == 0) GTEST_SKIP() << "every device of the dialog exists on this machine";
}

}  // namespace
