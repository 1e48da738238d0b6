// Byte streams: reading whole items, the text translation, files and devices
// opened as the dialog opens them, and failures reported by the close.
#include "platform/stream.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/pty_peer.h"
#include "tests/support/scenario.h"

namespace {

using pty_peer::read_master;
using pty_peer::same_termios;

// Keeps the bytes exactly as stored, so an added carriage return or a zero byte shows up in a
// comparison.
std::string file_text(const std::string& path) {
    auto bytes = scenario::read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

// Closing in TearDown lets a test leave streams open, or stop at a failed ASSERT, without
// upsetting a later test that compares stream_open_count() with a fixed number.
class StreamTest : public ::testing::Test {
protected:
    void TearDown() override { stream_close_all(); }
    scenario::TempDir temp_dir;
    // Must stay declared after temp_dir: members are initialised in the order of declaration, and
    // this one reads the other.
    std::string dir = temp_dir.path();
};

TEST_F(StreamTest, TextStreamTurnsEveryLineFeedIntoCarriageReturnLineFeed) {
    struct Case {
        std::string in;
        std::string out;
    };
    // The last case gives its lengths because a string built from a bare literal would end at the
    // zero byte; 3 bytes go in and 4 come out, the line feed having gained a carriage return.
    const Case cases[] = {
        {"abc", "abc"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"\n\n\n", "\r\n\r\n\r\n"},
        {"\f", "\f"},
        {"x\n\f", "x\r\n\f"},
        {"\r\n", "\r\r\n"},  // a carriage return of the caller passes as it is
        {std::string("\0\n\x1b", 3), std::string("\0\r\n\x1b", 4)},
    };
    for (const Case& c : cases) {
        Stream* s = stream_open_memory_write();
        stream_write(s, c.in);
        EXPECT_EQ(stream_memory_contents(s), c.out) << "input of " << c.in.size() << " bytes";
        EXPECT_EQ(stream_close(s), 0);
    }
}

TEST_F(StreamTest, BinaryStreamPassesLineFeeds) {
    Stream* s = stream_open_memory_write();
    // A memory stream translates line feeds until told otherwise, so the mode has to be set before
    // the first write.
    stream_set_binary(s);
    stream_write(s, "a\nb");
    EXPECT_EQ(stream_memory_contents(s), "a\nb");
}

TEST_F(StreamTest, WriteTakesLongTextWhole) {
    Stream* s = stream_open_memory_write();
    std::string long_text(1000, 'x');
    stream_write(s, "   42|" + long_text + "\n");
    // 6 characters of prefix, 1000 of text and the two-byte line end: 1008 bytes, with nothing cut
    // at a formatting limit.
    EXPECT_EQ(stream_memory_contents(s), "   42|" + long_text + "\r\n");
}

TEST_F(StreamTest, ReadCountsWholeItemsAndStoresPartialOne) {
    const std::uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::string path = dir + "/ten.bin";
    scenario::write_file(path, std::vector<std::uint8_t>(bytes, bytes + 10));
    // The same bytes from memory and from a file, since both kinds of stream must count alike.
    Stream* streams[] = {stream_open_memory_read(bytes, 10), stream_open_read(path.c_str())};
    for (Stream* s : streams) {
        ASSERT_NE(s, nullptr);
        std::uint8_t buffer[12] = {};
        // Three items of 4 bytes ask for 12, but only 10 are there: 10 / 4 gives 2 whole items.
        // The 2 bytes left over are still stored, at buffer[8] and buffer[9], and buffer[10] stays
        // untouched.
        EXPECT_EQ(stream_read(s, buffer, 4, 3), 2u);
        EXPECT_EQ(0, std::memcmp(buffer, bytes, 10));
        EXPECT_EQ(buffer[10], 0);
        // The partial item was used up by the read before, so not even a single byte is left.
        EXPECT_EQ(stream_read(s, buffer, 1, 1), 0u);  // at the end
        EXPECT_EQ(stream_close(s), 0);
    }
}

TEST_F(StreamTest, ReadOpenRefusesMissingFilesAndFolders) {
    EXPECT_EQ(stream_open_read((dir + "/missing.syx").c_str()), nullptr);
    // On Linux a plain read-only open() of a folder succeeds, so the refusal needs a check of its
    // own.
    EXPECT_EQ(stream_open_read(dir.c_str()), nullptr);
    EXPECT_EQ(stream_open_count(), 0);
}

// A blocking read-only open of a FIFO waits until some writer comes, which would stop the whole
// test run here. Opened without waiting, and with no writer, the FIFO reads as at its end.
TEST_F(StreamTest, ReadOpenOfFifoWithoutWriterDoesNotHang) {
    std::string path = dir + "/fifo";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    Stream* s = stream_open_read(path.c_str());
    ASSERT_NE(s, nullptr);
    std::uint8_t byte = 0;
    EXPECT_EQ(stream_read(s, &byte, 1, 1), 0u);
}

TEST_F(StreamTest, TextFileIsCreatedOrCutAndHoldsTranslatedBytes) {
    std::string path = dir + "/sheet.txt";
    scenario::write_file(path, std::vector<std::uint8_t>(5000, 'z'));
    OpenError error = OpenError::failed;
    Stream* s = stream_open_text_file(path.c_str(), nullptr, &error);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(error, OpenError::none);
    // More than one buffer's worth, so the output leaves in several writes.
    std::string expected;
    for (int i = 0; i < 1500; ++i) {
        stream_write(s, "ab\n");
        expected += "ab\r\n";
    }
    stream_write(s, "\f");
    expected += "\f";
    EXPECT_EQ(stream_close(s), 0);
    EXPECT_EQ(file_text(path), expected);

    std::string fresh = dir + "/fresh.txt";
    s = stream_open_text_file(fresh.c_str(), nullptr, &error);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(stream_close(s), 0);
    EXPECT_TRUE(scenario::file_exists(fresh));
    EXPECT_EQ(file_text(fresh), "");
}

TEST_F(StreamTest, TextFileInMissingFolderFails) {
    OpenError error = OpenError::none;
    EXPECT_EQ(stream_open_text_file((dir + "/no/such.txt").c_str(), nullptr, &error), nullptr);
    EXPECT_EQ(error, OpenError::failed);
    EXPECT_EQ(stream_open_text_file(dir.c_str(), nullptr, &error), nullptr);
    EXPECT_EQ(error, OpenError::failed);
}

TEST_F(StreamTest, TextFileNeverOpensTheProtectedInput) {
    std::string input = dir + "/bank.syx";
    std::vector<std::uint8_t> dump = {0xF0, 0x40, 0x00, 0x21, 0xF7};
    scenario::write_file(input, dump);
    ASSERT_EQ(::symlink(input.c_str(), (dir + "/link.syx").c_str()), 0);
    ASSERT_EQ(::link(input.c_str(), (dir + "/hard.syx").c_str()), 0);
    Stream* reader = stream_open_read(input.c_str());
    ASSERT_NE(reader, nullptr);
    for (std::string path : {input, dir + "/link.syx", dir + "/hard.syx", dir + "/./bank.syx"}) {
        OpenError error = OpenError::none;
        EXPECT_EQ(stream_open_text_file(path.c_str(), reader, &error), nullptr) << path;
        EXPECT_EQ(error, OpenError::is_input_file) << path;
        EXPECT_EQ(scenario::read_file(input), dump) << path;
    }
    EXPECT_EQ(stream_open_count(), 1);

    // Another file is opened as usual.
    OpenError error = OpenError::failed;
    Stream* other = stream_open_text_file((dir + "/out.txt").c_str(), reader, &error);
    EXPECT_NE(other, nullptr);
    EXPECT_EQ(error, OpenError::none);
}

// The same-file rule is asked before the open: a dump file that cannot be
// opened for writing is still the input file, not a print file that failed.
// Devices are not one file under several names: /dev/null read and written
// is no conflict.
TEST_F(StreamTest, TextFileRulesHoldBeforeTheOpenAndOnlyForFiles) {
    std::string input = dir + "/read-only.syx";
    std::vector<std::uint8_t> dump = {0xF0, 0x40, 0x00, 0x21, 0xF7};
    scenario::write_file(input, dump);
    ASSERT_EQ(::chmod(input.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    Stream* reader = stream_open_read(input.c_str());
    ASSERT_NE(reader, nullptr);
    // As a user whom the permissions bind (root is not refused the open).
    const pid_t child = ::fork();
    if (child == 0) {
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(2);
        OpenError error = OpenError::none;
        Stream* opened = stream_open_text_file(input.c_str(), reader, &error);
        _exit(opened == nullptr && error == OpenError::is_input_file ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(scenario::read_file(input), dump);

    Stream* null_input = stream_open_read("/dev/null");
    ASSERT_NE(null_input, nullptr);
    OpenError error = OpenError::failed;
    EXPECT_NE(stream_open_text_file("/dev/null", null_input, &error), nullptr);
    EXPECT_EQ(error, OpenError::none);
}

// One same-file rule for every writer: names and streams that lead to one
// regular file, by a link, a hard link or another spelling, are one file;
// every opening of a device is a device of its own.
TEST_F(StreamTest, FileIdsFollowTheSameFileRule) {
    const std::string input = dir + "/bank.syx";
    scenario::write_file(input, {0xF0, 0xF7});
    ASSERT_EQ(::symlink(input.c_str(), (dir + "/link.syx").c_str()), 0);
    ASSERT_EQ(::link(input.c_str(), (dir + "/hard.syx").c_str()), 0);
    scenario::write_file(dir + "/other.syx", {0xF0, 0xF7});
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);

    FileId id;
    ASSERT_TRUE(stream_file_id(input.c_str(), &id));
    for (std::string path : {dir + "/link.syx", dir + "/hard.syx", dir + "/./bank.syx"}) {
        FileId same;
        ASSERT_TRUE(stream_file_id(path.c_str(), &same)) << path;
        EXPECT_EQ(same, id) << path;
    }
    FileId other;
    ASSERT_TRUE(stream_file_id((dir + "/other.syx").c_str(), &other));
    EXPECT_FALSE(other == id);
    Stream* reader = stream_open_read(input.c_str());
    FileId of_stream;
    ASSERT_TRUE(stream_identity(reader, &of_stream));
    EXPECT_EQ(of_stream, id);
    EXPECT_EQ(stream_which_file(reader, {other, id}), 1);
    EXPECT_EQ(stream_which_file(reader, {other}), -1);

    FileId fifo;
    EXPECT_TRUE(stream_file_id((dir + "/fifo").c_str(), &fifo));
    EXPECT_FALSE(stream_regular_file((dir + "/fifo").c_str(), nullptr));
    EXPECT_FALSE(stream_file_id("/dev/null", nullptr)) << "a device has no identity";
    EXPECT_FALSE(stream_file_id((dir + "/missing").c_str(), nullptr));
    Stream* memory = stream_open_memory_write();
    EXPECT_FALSE(stream_identity(memory, nullptr));
}

// A command's output is created, or cut only once it is known not to be one
// of the inputs: an input named by a link is told by its index and left as
// it was.
TEST_F(StreamTest, OutputIsCutOnlyWhenItIsNoInput) {
    const std::string input = dir + "/bank.syx";
    const std::vector<std::uint8_t> dump = {0xF0, 0x40, 0xF7};
    scenario::write_file(input, dump);
    ASSERT_EQ(::symlink(input.c_str(), (dir + "/link.syx").c_str()), 0);
    scenario::write_file(dir + "/old.txt", {'o', 'l', 'd', '\n'});
    FileId other;
    FileId id;
    scenario::write_file(dir + "/other.syx", dump);
    ASSERT_TRUE(stream_file_id((dir + "/other.syx").c_str(), &other));
    ASSERT_TRUE(stream_file_id(input.c_str(), &id));
    const std::vector<FileId> inputs = {other, id};

    int which = -2;
    OpenError error = OpenError::none;
    EXPECT_EQ(stream_open_output((dir + "/link.syx").c_str(), inputs, &error, &which), nullptr);
    EXPECT_EQ(error, OpenError::is_input_file);
    EXPECT_EQ(which, 1);
    EXPECT_EQ(scenario::read_file(input), dump);

    Stream* out = stream_open_output((dir + "/old.txt").c_str(), inputs, &error, &which);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(error, OpenError::none);
    EXPECT_EQ(which, -1);
    stream_write(out, "new\n");
    EXPECT_EQ(stream_close(out), 0);
    EXPECT_EQ(file_text(dir + "/old.txt"), "new\r\n");

    errno = 0;
    EXPECT_EQ(stream_open_output((dir + "/no/such.txt").c_str(), inputs, &error, &which), nullptr);
    EXPECT_EQ(error, OpenError::failed);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(which, -1);
    EXPECT_EQ(stream_open_count(), 0);
}

// A file replaced as a whole: written beside it and renamed over it, keeping
// its mode and the link that names it; a failed write leaves the old file
// and nothing beside it; a device is written straight; a terminal never.
TEST_F(StreamTest, ReplacingWritesBesideThenRenames) {
    const std::string target = dir + "/copy.syx";
    scenario::write_file(target, {'o', 'l', 'd'});
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(::symlink("copy.syx", (dir + "/link.syx").c_str()), 0);

    Stream* out = stream_open_replacing((dir + "/link.syx").c_str());
    ASSERT_NE(out, nullptr);
    stream_write(out, "new\n");
    EXPECT_EQ(file_text(target), "old") << "nothing changes before the close";
    EXPECT_EQ(stream_close(out), 0);
    EXPECT_EQ(file_text(target), "new\n") << "bytes pass unchanged";
    struct stat st;
    ASSERT_EQ(::lstat((dir + "/link.syx").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is still a link";
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    Stream* fresh = stream_open_replacing((dir + "/fresh.syx").c_str());
    ASSERT_NE(fresh, nullptr);
    stream_write(fresh, "x");
    EXPECT_EQ(stream_close(fresh), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_EQ(::stat((dir + "/fresh.syx").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);

    // A write that fails (past the file size limit): the old file stays, and
    // nothing is left beside it.
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{2, 2};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        Stream* failing = stream_open_replacing(target.c_str());
        if (failing == nullptr) _exit(3);
        stream_write(failing, std::string(100, 'x'));
        _exit(stream_close(failing) == -1 && errno == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(file_text(target), "new\n");
    std::vector<std::string> names;
    DIR* folder = ::opendir(dir.c_str());
    ASSERT_NE(folder, nullptr);
    while (const dirent* entry = ::readdir(folder))
        if (entry->d_name[0] != '.' || std::strlen(entry->d_name) > 2)
            names.push_back(entry->d_name);
    ::closedir(folder);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"copy.syx", "fresh.syx", "link.syx"}));

    // A device is written straight; a terminal is refused.
    Stream* device = stream_open_replacing("/dev/null");
    ASSERT_NE(device, nullptr);
    stream_write(device, "x");
    EXPECT_EQ(stream_close(device), 0);
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    errno = 0;
    EXPECT_EQ(stream_open_replacing(::ttyname(slave)), nullptr);
    EXPECT_EQ(errno, ENOTTY);
    ::close(slave);
    ::close(master);
    EXPECT_EQ(stream_open_count(), 0);
}

TEST_F(StreamTest, FailedWriteMakesCloseReportFailure) {
    OpenError error = OpenError::failed;
    Stream* file = stream_open_text_file("/dev/full", nullptr, &error);
    ASSERT_NE(file, nullptr);
    stream_write(file, "sheet\n");
    EXPECT_EQ(stream_close(file), -1);

    Stream* device = stream_open_device("/dev/full", nullptr, &error);
    ASSERT_NE(device, nullptr);
    for (int i = 0; i < 3000; ++i) stream_write(device, "line\n");  // fails while writing
    stream_write(device, "\f");
    EXPECT_EQ(stream_close(device), -1);
    EXPECT_EQ(stream_open_count(), 0);
}

// With SIGPIPE ignored, as the interactive program has it.
TEST_F(StreamTest, PipeWithoutReaderIsAFailedWriteNotASignal) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &before), 0);
    std::string path = dir + "/fifo";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    OpenError error = OpenError::none;
    // No reader yet: the open fails at once instead of waiting for one.
    EXPECT_EQ(stream_open_text_file(path.c_str(), nullptr, &error), nullptr);
    EXPECT_EQ(error, OpenError::failed);

    int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    Stream* s = stream_open_text_file(path.c_str(), nullptr, &error);
    ASSERT_NE(s, nullptr);
    ::close(reader);
    stream_write(s, "sheet\n");
    EXPECT_EQ(stream_close(s), -1);  // and the test process is still here
    ::sigaction(SIGPIPE, &before, nullptr);
}

TEST_F(StreamTest, DeviceOpenNeverCreatesAFile) {
    std::string path = dir + "/lp0";
    OpenError error = OpenError::none;
    EXPECT_EQ(stream_open_device(path.c_str(), nullptr, &error), nullptr);
    EXPECT_EQ(error, OpenError::failed);
    EXPECT_FALSE(scenario::file_exists(path));
    EXPECT_EQ(stream_open_count(), 0);
}

// A device is a character device or a named pipe: a regular file is the
// print file's business, and a device path naming one is refused, the file
// left as it was. A named pipe gets the text as a device does.
TEST_F(StreamTest, DeviceOpenRefusesARegularFileAndWritesTextToANamedPipe) {
    std::string path = dir + "/printer";
    scenario::write_file(path, {'o', 'l', 'd'});
    OpenError error = OpenError::none;
    EXPECT_EQ(stream_open_device(path.c_str(), nullptr, &error), nullptr);
    EXPECT_EQ(error, OpenError::not_device);
    EXPECT_EQ(file_text(path), "old");
    EXPECT_EQ(stream_open_count(), 0);
    // A folder is no device either, and says so.
    error = OpenError::none;
    errno = 0;
    EXPECT_EQ(stream_open_device(dir.c_str(), nullptr, &error), nullptr);
    EXPECT_EQ(error, OpenError::failed);
    EXPECT_EQ(errno, EISDIR);

    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    error = OpenError::failed;
    Stream* s = stream_open_device(fifo.c_str(), nullptr, &error);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(error, OpenError::none);
    stream_write(s, "\nnew\f");
    EXPECT_EQ(stream_close(s), 0);
    char got[16] = {};
    EXPECT_EQ(::read(reader, got, sizeof(got)), 6);
    EXPECT_EQ(std::string(got), "\r\nnew\f");
    ::close(reader);
}

// The dump file named as a device, by any path (its own, a symbolic link, a
// hard link, through "."), is the input file: nothing is written to it. So
// is a named pipe the dump is read from.
TEST_F(StreamTest, DeviceOpenNeverOpensTheProtectedInputByAnyName) {
    const std::string input = dir + "/bank.syx";
    const std::vector<std::uint8_t> dump = {0xF0, 0x40, 0x00, 0x21, 0xF7};
    scenario::write_file(input, dump);
    ASSERT_EQ(::symlink(input.c_str(), (dir + "/alias.syx").c_str()), 0);
    ASSERT_EQ(::link(input.c_str(), (dir + "/hard.syx").c_str()), 0);
    Stream* reader = stream_open_read(input.c_str());
    ASSERT_NE(reader, nullptr);
    for (std::string path : {input, dir + "/alias.syx", dir + "/hard.syx", dir + "/./bank.syx"}) {
        OpenError error = OpenError::none;
        EXPECT_EQ(stream_open_device(path.c_str(), reader, &error), nullptr) << path;
        EXPECT_EQ(error, OpenError::is_input_file) << path;
        EXPECT_EQ(scenario::read_file(input), dump) << path;
    }
    EXPECT_EQ(stream_open_count(), 1);

    const std::string fifo = dir + "/dump.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(fifo.c_str(), (dir + "/fifo-alias").c_str()), 0);
    const int writer_side = ::open(fifo.c_str(), O_RDWR);  // keeps the pipe open both ways
    ASSERT_GE(writer_side, 0);
    Stream* piped = stream_open_read(fifo.c_str());
    ASSERT_NE(piped, nullptr);
    OpenError error = OpenError::none;
    EXPECT_EQ(stream_open_device((dir + "/fifo-alias").c_str(), piped, &error), nullptr);
    EXPECT_EQ(error, OpenError::is_input_file);
    ::close(writer_side);
}

// No descriptor the program holds for itself (its wake pipe, say: opened
// close-on-exec, as all of the program's are) is a print target, by
// /dev/fd/N or /proc/self/fd/N, as a print file or as a device. A
// descriptor handed down by the parent (not close-on-exec, as a shell's
// 3>file) may still be named.
TEST_F(StreamTest, NoOwnDescriptorIsAPrintTarget) {
    int own[2];
    ASSERT_EQ(::pipe2(own, O_CLOEXEC | O_NONBLOCK), 0);
    for (int fd : own) {
        for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
            const std::string path = prefix + std::to_string(fd);
            SCOPED_TRACE(path);
            OpenError error = OpenError::none;
            EXPECT_EQ(stream_open_text_file(path.c_str(), nullptr, &error), nullptr);
            EXPECT_EQ(error, OpenError::is_own_descriptor);
            error = OpenError::none;
            EXPECT_EQ(stream_open_device(path.c_str(), nullptr, &error), nullptr);
            EXPECT_EQ(error, OpenError::is_own_descriptor);
        }
    }
    char byte;
    EXPECT_EQ(::read(own[0], &byte, 1), -1) << "something reached the pipe";
    const int reopened = ::open(("/proc/self/fd/" + std::to_string(own[1])).c_str(), O_WRONLY);
    ASSERT_GE(reopened, 0);
    EXPECT_TRUE(stream_is_own_descriptor(reopened));
    ::close(reopened);
    EXPECT_EQ(stream_open_count(), 0);

    int handed_down[2];
    ASSERT_EQ(::pipe2(handed_down, O_NONBLOCK), 0);
    const std::string path = "/dev/fd/" + std::to_string(handed_down[1]);
    OpenError error = OpenError::failed;
    Stream* s = stream_open_device(path.c_str(), nullptr, &error);
    ASSERT_NE(s, nullptr) << path;
    EXPECT_EQ(error, OpenError::none);
    stream_write(s, "sheet\n");
    EXPECT_EQ(stream_close(s), 0);
    char got[16] = {};
    EXPECT_EQ(::read(handed_down[0], got, sizeof(got)), 7);
    EXPECT_EQ(std::string(got), "sheet\r\n");
    for (int fd : {own[0], own[1], handed_down[0], handed_down[1]}) ::close(fd);
}

TEST_F(StreamTest, TerminalDeviceGetsCarriageReturnOnceAndItsSettingsBack) {
    int master = -1;
    int slave = -1;
    char name[256];
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios before{};
    ASSERT_EQ(::tcgetattr(slave, &before), 0);
    ASSERT_TRUE(before.c_oflag & OPOST);  // the line would turn LF into CR LF itself
    ASSERT_TRUE(before.c_oflag & ONLCR);

    OpenError error = OpenError::failed;
    Stream* s = stream_open_device(name, nullptr, &error);
    ASSERT_NE(s, nullptr);
    termios during{};
    ASSERT_EQ(::tcgetattr(slave, &during), 0);
    EXPECT_FALSE(during.c_oflag & OPOST);
    EXPECT_TRUE(during.c_cflag & CLOCAL);
    stream_write(s, "A\nB\n\f");
    EXPECT_EQ(stream_close(s), 0);

    EXPECT_EQ(read_master(master, 7), "A\r\nB\r\n\f");
    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_TRUE(same_termios(before, after));
    ::close(slave);
    ::close(master);
}

TEST_F(StreamTest, CloseAllClosesEveryOpenStream) {
    std::string path = dir + "/a.txt";
    Stream* file = stream_open_text_file(path.c_str(), nullptr, nullptr);
    ASSERT_NE(file, nullptr);
    stream_write(file, "kept\n");
    // The pointers of the two memory streams are dropped, so only stream_close_all() can still
    // close them.
    stream_open_memory_write();
    const std::uint8_t byte = 1;
    stream_open_memory_read(&byte, 1);
    EXPECT_EQ(stream_open_count(), 3);
    stream_close_all();
    EXPECT_EQ(stream_open_count(), 0);
    EXPECT_EQ(file_text(path), "kept\r\n");  // buffered output written out by the close
}

}  // namespace
