// The record walk on dump files built in the test: record kinds by head,
// how many bytes each record takes, which slots it fills, and what it tells
// of the parts it cannot read.
#include "dumpfile/reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dumpfile/layout.h"
#include "platform/stream.h"
#include "tests/support/dumps.h"
#include "tests/support/scenario.h"

namespace {

// The dump stream being walked and the store its records are read into.
Stream* dump_stream = nullptr;
PatchStore patch_store{};

using dumps::Bytes;

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override { patch_store = PatchStore{}; }
    void TearDown() override { close(); }
    void open(const Bytes& bytes) {
        close();
        file = bytes;
        dump_stream = stream_open_memory_read(file.data(), file.size());
        ASSERT_NE(dump_stream, nullptr);
        walk = RecordWalk{};
        parts.clear();
        walk.on_skipped = [this](const SkippedPart& part) { parts.push_back(part); };
    }
    void close() {
        if (dump_stream != nullptr) stream_close(dump_stream);
        dump_stream = nullptr;
    }
    RecordKind next() { return next_record(walk, dump_stream, patch_store); }
    Bytes file;
    RecordWalk walk;
    std::vector<SkippedPart> parts;
};

// A head followed by `data_size` data bytes that tell their position apart
// (position % 113, never a status byte), so the slots show what was taken.
Bytes head_and_counting_bytes(std::uint8_t function, std::uint8_t number, std::size_t data_size) {
    Bytes out = dumps::head(function, number);
    for (std::size_t i = out.size(); i < 8 + data_size; ++i)
        out.push_back(static_cast<std::uint8_t>(i % 113));
    return out;
}

TEST_F(ReaderTest, FileShorterThanAHeadHoldsNoRecord) {
    const Bytes head = dumps::head(0x20, 0x00);
    for (std::size_t size : {0, 1, 7}) {
        SCOPED_TRACE(size);
        open(Bytes(head.begin(), head.begin() + size));
        EXPECT_EQ(next(), RecordKind::NoRecord);
        EXPECT_EQ(walk.read, 0);
        // Six bytes make a head known as a K1 dump's: seven are a record cut short.
        EXPECT_EQ(walk.records, size >= 6 ? 1 : 0);
        ASSERT_EQ(parts.size(), size == 0 ? 0u : 1u);
        if (size > 0) {
            EXPECT_EQ(parts[0].kind, size >= 6 ? PartKind::cut_record : PartKind::message);
        }
        EXPECT_EQ(next(), RecordKind::NoRecord) << "the walk stays ended";
    }
}

// A head of another dump function is a K1 message that is not a dump: it is
// passed over up to the next F0, where the next record is read.
TEST_F(ReaderTest, AHeadOfAnotherFunctionIsSkippedToTheNextRecord) {
    for (std::uint8_t function : {0x00, 0x1F, 0x22, 0x40, 0x7F}) {
        SCOPED_TRACE(function);
        Bytes other = head_and_counting_bytes(function, 0x00, 88);
        other.push_back(0xF7);
        open(dumps::join({other, dumps::one_single(dumps::single_named("NEXT"))}));
        ASSERT_EQ(next(), RecordKind::OneSingle);
        EXPECT_EQ(patch_store.singles[0], dumps::single_named("NEXT"));
        EXPECT_EQ(walk.records, 1);
        EXPECT_EQ(walk.record.offset, other.size());
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].kind, PartKind::message);
        EXPECT_EQ(parts[0].offset, 0u);
        EXPECT_EQ(parts[0].length, other.size());
        EXPECT_EQ(parts[0].head[3], function);
        EXPECT_EQ(next(), RecordKind::NoRecord);
    }
}

// Byte 7 of the head decides the kind and the size of the data; the byte
// after the data closes the record.
TEST_F(ReaderTest, KindAndSizeByHead) {
    struct Case {
        std::uint8_t function, number;
        RecordKind kind;
        std::size_t data_size;
    };
    const Case cases[] = {
        {0x20, 0x00, RecordKind::OneSingle, 88},    {0x20, 0x3F, RecordKind::OneSingle, 88},
        {0x20, 0x80, RecordKind::OneSingle, 88},    {0x20, 0xC0, RecordKind::OneSingle, 88},
        {0x20, 0xF7, RecordKind::OneSingle, 88},    {0x20, 0x40, RecordKind::OneMulti, 76},
        {0x20, 0x41, RecordKind::OneMulti, 76},     {0x20, 0x7F, RecordKind::OneMulti, 76},
        {0x21, 0x40, RecordKind::MultiBank, 2432},  {0x21, 0x00, RecordKind::SingleBank, 2816},
        {0x21, 0x20, RecordKind::SingleBank, 2816}, {0x21, 0x41, RecordKind::SingleBank, 2816},
        {0x21, 0xC0, RecordKind::SingleBank, 2816},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "function " << int(c.function) << " number " << int(c.number));
        patch_store = PatchStore{};
        Bytes bytes = head_and_counting_bytes(c.function, c.number, c.data_size);
        bytes.push_back(0xF7);
        open(dumps::join({bytes, dumps::one_single(dumps::single_named("AFTER"))}));
        EXPECT_EQ(next(), c.kind);
        EXPECT_EQ(walk.record.end, 8 + c.data_size + 1);
        EXPECT_EQ(walk.record.closing, Closing::end);
        EXPECT_EQ(patch_store.header[7], c.number);

        const std::uint8_t* slots =
            is_multi_kind(c.kind) ? patch_store.multis[0].data() : patch_store.singles[0].data();
        EXPECT_EQ(std::memcmp(slots, file.data() + 8, c.data_size), 0);
        EXPECT_EQ(next(), RecordKind::OneSingle) << "the next record follows the closing byte";
        EXPECT_TRUE(parts.empty());
    }
}

// Channel and memory are free; the maker, the function and 00 03 are not.
TEST_F(ReaderTest, OnlyAK1DumpHeadStartsARecord) {
    struct Case {
        int at;
        std::uint8_t byte;
        bool is_record;
    };
    const Case cases[] = {
        {2, 0x0F, true},  {2, 0x7F, true},  {6, 0x01, true},  {6, 0x7F, true},  {1, 0x41, false},
        {1, 0x43, false}, {4, 0x01, false}, {5, 0x04, false}, {5, 0x02, false}, {3, 0x10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << c.at << " = " << int(c.byte));
        Bytes bytes = dumps::one_single(dumps::single_named("HEAD"));
        bytes[c.at] = c.byte;
        open(bytes);
        EXPECT_EQ(next(), c.is_record ? RecordKind::OneSingle : RecordKind::NoRecord);
        EXPECT_EQ(parts.size(), c.is_record ? 0u : 1u);
    }
}

// A record cut short is not taken: it is told with its number, kind and the
// data it had, and reading goes on at the F0 that cut it.
TEST_F(ReaderTest, ARecordCutShortIsToldAndReadingGoesOn) {
    const std::vector<SingleRecord> singles = dumps::numbered_singles();
    const Bytes bank = dumps::single_bank(singles);
    const Bytes cut(bank.begin(), bank.begin() + 2000);
    const Bytes single = dumps::one_single(dumps::single_named("WHOLE"));
    open(dumps::join({single, cut, single}));
    ASSERT_EQ(next(), RecordKind::OneSingle);
    ASSERT_EQ(next(), RecordKind::OneSingle);
    EXPECT_EQ(walk.records, 3) << "the cut record has a number of its own";
    EXPECT_EQ(walk.read, 2);
    EXPECT_EQ(walk.record.offset, single.size() + 2000);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].kind, PartKind::cut_record);
    EXPECT_EQ(parts[0].record, 2);
    EXPECT_EQ(parts[0].record_kind, RecordKind::SingleBank);
    EXPECT_EQ(parts[0].offset, single.size());
    EXPECT_EQ(parts[0].length, 2000u);
    EXPECT_EQ(parts[0].data_bytes, 2000u - 8);
    EXPECT_EQ(parts[0].data_size, 2816u);
    EXPECT_EQ(patch_store.singles[1], SingleRecord{}) << "nothing of the cut bank was stored";

    // Cut by the end of the file, a byte short of its data.
    for (const Bytes& end :
         {head_and_counting_bytes(0x20, 0x00, 87), head_and_counting_bytes(0x20, 0x40, 75)}) {
        open(end);
        EXPECT_EQ(next(), RecordKind::NoRecord);
        ASSERT_EQ(parts.size(), 1u);
        EXPECT_EQ(parts[0].kind, PartKind::cut_record);
        EXPECT_EQ(parts[0].record, 1);
        EXPECT_EQ(walk.records, 1);
    }
}

TEST_F(ReaderTest, BankFillsSlotsInFileOrder) {
    open(dumps::join({dumps::single_bank(dumps::numbered_singles(), 0x20),
                      dumps::multi_bank(dumps::numbered_multis())}));
    ASSERT_EQ(next(), RecordKind::SingleBank);
    ASSERT_EQ(next(), RecordKind::MultiBank);
    EXPECT_EQ(next(), RecordKind::NoRecord);

    EXPECT_EQ(std::memcmp(patch_store.singles[0].data(), "SINGLE 01 ", 10), 0);
    EXPECT_EQ(std::memcmp(patch_store.singles[13].data(), "SINGLE 14 ", 10), 0);
    EXPECT_EQ(std::memcmp(patch_store.singles[31].data(), "SINGLE 32 ", 10), 0);
    EXPECT_EQ(std::memcmp(patch_store.multis[0].data(), "MULTI 01  ", 10), 0);
    EXPECT_EQ(std::memcmp(patch_store.multis[31].data(), "MULTI 32  ", 10), 0);
    EXPECT_TRUE(parts.empty());
}

TEST_F(ReaderTest, OnePatchLeavesTheOtherSlotsAsTheyWere) {
    open(dumps::join({dumps::single_bank(dumps::numbered_singles()),
                      dumps::multi_bank(dumps::numbered_multis()),
                      dumps::one_single(dumps::single_named("Lone Voice")),
                      dumps::one_multi(dumps::multi_named("Lone Multi"))}));
    ASSERT_EQ(next(), RecordKind::SingleBank);
    ASSERT_EQ(next(), RecordKind::MultiBank);
    const PatchStore before = patch_store;

    ASSERT_EQ(next(), RecordKind::OneSingle);
    EXPECT_EQ(patch_store.singles[0], dumps::single_named("Lone Voice"));
    for (int n = 1; n < slot_count; ++n) EXPECT_EQ(patch_store.singles[n], before.singles[n]) << n;
    EXPECT_EQ(patch_store.multis, before.multis);

    ASSERT_EQ(next(), RecordKind::OneMulti);
    EXPECT_EQ(patch_store.multis[0], dumps::multi_named("Lone Multi"));
    for (int n = 1; n < slot_count; ++n) EXPECT_EQ(patch_store.multis[n], before.multis[n]) << n;
    EXPECT_EQ(patch_store.singles[0], dumps::single_named("Lone Voice"));
}

// Whatever byte follows the data is the closing byte, told when it is not
// F7: here a byte that could start a head and a zero, each followed straight
// on by a head; the last record's is missing at the end of the file. The
// selection flags are cleared before every record.
TEST_F(ReaderTest, ClosingByteIsTakenByPosition) {
    Bytes first = dumps::one_single(dumps::single_named("First"));
    first.back() = 0x21;
    Bytes second = dumps::one_multi(dumps::multi_named("Second"));
    second.back() = 0x00;
    Bytes third = dumps::one_single(dumps::single_named("Third"));
    third.pop_back();
    open(dumps::join({first, second, third}));

    struct Step {
        RecordKind kind;
        Closing closing;
        std::uint8_t byte;
    };
    const Step steps[] = {{RecordKind::OneSingle, Closing::other, 0x21},
                          {RecordKind::OneMulti, Closing::other, 0x00},
                          {RecordKind::OneSingle, Closing::missing, 0}};
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(next(), steps[n].kind);
        EXPECT_EQ(walk.records, n + 1);
        EXPECT_EQ(walk.record.closing, steps[n].closing);
        if (steps[n].closing == Closing::other) {
            EXPECT_EQ(walk.record.closing_byte, steps[n].byte);
        }
    }
    EXPECT_EQ(walk.record.end, file.size());
    EXPECT_EQ(patch_store.multis[0], dumps::multi_named("Second"));
    EXPECT_EQ(patch_store.singles[0], dumps::single_named("Third"));
    EXPECT_EQ(next(), RecordKind::NoRecord);
    EXPECT_EQ(walk.records, 3);
    EXPECT_TRUE(parts.empty()) << "a closing byte is not a skipped part";
}

// A new F0 right after the data is never taken as the closing byte: the
// record has none, and the F0 begins the next record.
TEST_F(ReaderTest, AnF0AfterTheDataStartsTheNextRecord) {
    Bytes first = dumps::one_single(dumps::single_named("First"));
    first.pop_back();
    open(dumps::join({first, dumps::one_single(dumps::single_named("Second"))}));
    ASSERT_EQ(next(), RecordKind::OneSingle);
    EXPECT_EQ(walk.record.closing, Closing::missing);
    EXPECT_EQ(walk.record.end, first.size());
    ASSERT_EQ(next(), RecordKind::OneSingle);
    EXPECT_EQ(patch_store.singles[0], dumps::single_named("Second"));
    EXPECT_EQ(walk.record.closing, Closing::end);
    EXPECT_TRUE(parts.empty());
}

// A pipe that has sent one whole record is never waited on for more before
// that record is given, however large the blocks that the walk asks for:
// the rest of the file is sent only after a deadline, by when the record
// must long have come.
TEST(ReaderPipe, GivesARecordWithoutWaitingForMore) {
    const Bytes bank = dumps::single_bank(dumps::numbered_singles());
    const Bytes junk = {0x41, 0x42, 0xFE, 0x43};
    const Bytes multi = dumps::one_multi(dumps::multi_named("M"));
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const Bytes first = dumps::join({junk, bank});
    ASSERT_EQ(::write(pipe_fds[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
    Stream* stream = stream_open_read(("/proc/self/fd/" + std::to_string(pipe_fds[0])).c_str());
    ASSERT_NE(stream, nullptr);
    std::atomic<bool> given{false};
    std::atomic<bool> rest_sent{false};
    std::thread writer([&] {
        for (int waited = 0; waited < 10000 && !given; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        rest_sent = true;
        (void)!::write(pipe_fds[1], multi.data(), multi.size());
        ::close(pipe_fds[1]);
    });
    RecordWalk walk;
    PatchStore store{};
    EXPECT_EQ(next_record(walk, stream, store), RecordKind::SingleBank);
    EXPECT_FALSE(rest_sent) << "the bank was given only once more bytes came";
    given = true;
    EXPECT_EQ(next_record(walk, stream, store), RecordKind::OneMulti);
    EXPECT_EQ(next_record(walk, stream, store), RecordKind::NoRecord);
    writer.join();
    stream_close(stream);
    ::close(pipe_fds[0]);
}

// What a walk finds, as lines to compare: each record with its place, its
// closing and its patches' names, and each part passed over.
std::string part_line(const SkippedPart& p) {
    return "part " + std::to_string(static_cast<int>(p.kind)) + " @" + std::to_string(p.offset) +
           "+" + std::to_string(p.length) + " x" + std::to_string(p.count) + " r" +
           std::to_string(p.record) + " " + std::to_string(p.data_bytes);
}

std::string record_line(const ScannedRecord& r, const PatchStore& store) {
    std::string line = "record " + std::to_string(static_cast<int>(r.kind)) + " " +
                       std::to_string(r.number) + " @" + std::to_string(r.offset) + "-" +
                       std::to_string(r.end) + " " + std::to_string(static_cast<int>(r.closing));
    const int slots = is_bank_kind(r.kind) ? slot_count : 1;
    for (int slot = 0; slot < slots; ++slot) {
        line += ' ';
        line.append(slot_patch_name(r.kind, store, slot));
    }
    return line;
}

std::vector<std::string> walk_lines(Stream* stream, RecordWalk& walk) {
    std::vector<std::string> lines;
    walk.on_skipped = [&](const SkippedPart& p) { lines.push_back(part_line(p)); };
    PatchStore store{};
    while (next_record(walk, stream, store) != RecordKind::NoRecord)
        lines.push_back(record_line(walk.record, store));
    return lines;
}

// The same lines from the scanner fed one byte at a time: what any way of
// reading the file must give.
std::vector<std::string> scanned_byte_by_byte(const Bytes& file) {
    std::vector<std::string> lines;
    SysexScanner scanner;
    ScanEvent events[most_scan_events];
    PatchStore store{};
    const auto take = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const ScanEvent& e = events[i];
            if (e.kind == ScanEvent::Kind::skipped) {
                lines.push_back(part_line(e.part));
                continue;
            }
            const ScannedRecord& r = e.record;
            std::memcpy(is_multi_kind(r.kind) ? store.multis[0].data() : store.singles[0].data(),
                        scanner.data.data(), r.data_size);
            lines.push_back(record_line(r, store));
        }
    };
    for (std::size_t i = 0; i < file.size(); ++i)
        take(sysex_scanner_feed(scanner, file[i], i, events));
    take(sysex_scanner_finish(scanner, file.size(), events));
    return lines;
}

// Writes the bytes as the file at `path`; false when it cannot.
bool write_file(const std::string& path, const Bytes& bytes) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && written;
}

// A file of well over one block, with records and other messages across the
// block boundaries: the walk over the whole file held in memory, over a
// stream read a block at a time, and over a pipe fed in odd pieces all find
// exactly what the scanner finds byte by byte.
TEST(ReaderBlocks, FindTheSameAsTheScannerByteByByte) {
    Bytes file(read_block_size - 1000, 0x11);
    const Bytes bank = dumps::single_bank(dumps::numbered_singles());
    const Bytes other = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    for (int i = 0; i < 40; ++i) {
        file.insert(file.end(), bank.begin(), bank.end());
        file.insert(file.end(), other.begin(), other.end());
        if (i % 7 == 3) file.insert(file.end(), bank.begin(), bank.begin() + 1500);  // cut
        if (i % 5 == 1) file.insert(file.end(), 3000 + i * 11, 0x22);
    }
    const std::vector<std::string> expected = scanned_byte_by_byte(file);
    ASSERT_GT(expected.size(), 80u);

    // A folder of the test's own: another run of the suite may be at the same
    // test at the same time.
    const scenario::TempDir folder;
    const std::string path = folder.path() + "/blocks.syx";
    ASSERT_TRUE(write_file(path, file));
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held in memory" : "read a block at a time");
        Stream* stream = stream_open_read(path.c_str());
        ASSERT_NE(stream, nullptr);
        RecordWalk walk;
        if (held) {
            EXPECT_EQ(walk_load(walk, stream), 40 + 6);
            EXPECT_TRUE(walk.in_memory);
        }
        EXPECT_EQ(walk_lines(stream, walk), expected);
        stream_close(stream);
    }
    std::remove(path.c_str());

    // A pipe fed in pieces of 1, 7, 85 and more bytes, the writer closing it
    // at the end.
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    std::thread writer([&] {
        const std::size_t pieces[] = {1, 7, 85, 4099, 70000, 3};
        std::size_t at = 0;
        for (int i = 0; at < file.size(); ++i) {
            const std::size_t n = std::min(pieces[i % 6], file.size() - at);
            if (::write(pipe_fds[1], file.data() + at, n) != static_cast<ssize_t>(n)) break;
            at += n;
        }
        ::close(pipe_fds[1]);
    });
    Stream* stream = stream_open_read(("/proc/self/fd/" + std::to_string(pipe_fds[0])).c_str());
    ASSERT_NE(stream, nullptr);
    RecordWalk walk;
    EXPECT_EQ(walk_load(walk, stream), -1) << "a pipe is not held in memory";
    EXPECT_EQ(walk_lines(stream, walk), expected);
    writer.join();
    stream_close(stream);
    ::close(pipe_fds[0]);
}

// Streams made at random of records whole and spoilt, other messages and
// junk, over several blocks: read held in memory and a block at a time, the
// walk finds exactly what the scanner finds byte by byte.
TEST(ReaderBlocks, RandomStreamsGiveWhatTheScannerGivesByteByByte) {
    // A folder of the test's own: another run of the suite may be at the same
    // test at the same time.
    const scenario::TempDir folder;
    const std::string path = folder.path() + "/random.syx";
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const Bytes file = dumps::random_stream(random, 2 * read_block_size + random() % 50000);
        const std::vector<std::string> expected = scanned_byte_by_byte(file);
        ASSERT_TRUE(write_file(path, file));
        for (const bool held : {true, false}) {
            SCOPED_TRACE(held ? "held in memory" : "read a block at a time");
            Stream* stream = stream_open_read(path.c_str());
            ASSERT_NE(stream, nullptr);
            RecordWalk walk;
            if (held) {
                EXPECT_GE(walk_load(walk, stream), 0);
            }
            EXPECT_EQ(walk_lines(stream, walk), expected);
            stream_close(stream);
        }
    }
    std::remove(path.c_str());
}

// The read system calls this process has made so far.
long long reads_so_far() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "syscr:") return value;
    return -1;
}

// A file of 10 MiB that is nearly all other bytes is read in large blocks,
// held in memory or not: a few hundred reads, not one for each 85 bytes.
TEST(ReaderBlocks, AJunkHeavyFileIsReadInLargeBlocks) {
    Bytes file(10 << 20, 0x11);
    const Bytes single = dumps::one_single(dumps::single_named("Last"));
    file.insert(file.end(), single.begin(), single.end());
    // A folder of the test's own: another run of the suite may be at the same
    // test at the same time.
    const scenario::TempDir folder;
    const std::string path = folder.path() + "/junk.syx";
    ASSERT_TRUE(write_file(path, file));
    ASSERT_GE(reads_so_far(), 0);
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held in memory" : "read a block at a time");
        Stream* stream = stream_open_read(path.c_str());
        ASSERT_NE(stream, nullptr);
        const long long before = reads_so_far();
        RecordWalk walk;
        if (held) {
            EXPECT_EQ(walk_load(walk, stream), 1);
        }
        PatchStore store{};
        EXPECT_EQ(next_record(walk, stream, store), RecordKind::OneSingle);
        EXPECT_EQ(store.singles[0], dumps::single_named("Last"));
        EXPECT_EQ(next_record(walk, stream, store), RecordKind::NoRecord);
        EXPECT_LT(reads_so_far() - before, 1000);
        stream_close(stream);
    }
    std::remove(path.c_str());
}

// A long read can be stopped: on_progress hears of it block by block with
// the file's size, and false ends the walk as stopped, in the load of a
// file held in memory, in its count, and in a walk that reads as it goes.
TEST(ReaderBlocks, AWalkCanBeStoppedWhereItsProgressIsTold) {
    Bytes file(3 * read_block_size, 0x11);
    const Bytes single = dumps::one_single(dumps::single_named("Last"));
    file.insert(file.end(), single.begin(), single.end());
    // A folder of the test's own: another run of the suite may be at the same
    // test at the same time.
    const scenario::TempDir folder;
    const std::string path = folder.path() + "/stop.syx";
    ASSERT_TRUE(write_file(path, file));
    using Stage = WalkProgress::Stage;
    struct Case {
        const char* what;
        bool held;
        Stage stop_at;
    };
    for (const Case& c :
         {Case{"loading", true, Stage::loading}, Case{"counting", true, Stage::counting},
          Case{"walking a held file", true, Stage::walking},
          Case{"walking as it reads", false, Stage::walking}}) {
        SCOPED_TRACE(c.what);
        Stream* stream = stream_open_read(path.c_str());
        ASSERT_NE(stream, nullptr);
        RecordWalk walk;
        std::vector<WalkProgress> told;
        walk.on_progress = [&](const WalkProgress& p) {
            told.push_back(p);
            return !(p.stage == c.stop_at && p.done >= 2 * read_block_size);
        };
        const int counted = c.held ? walk_load(walk, stream) : -1;
        EXPECT_EQ(counted, c.held && c.stop_at == Stage::walking ? 1 : -1);
        PatchStore store{};
        EXPECT_EQ(walk_records(walk, stream, store, [](RecordKind) { return true; }),
                  WalkEnd::stopped);
        EXPECT_TRUE(walk.stopped);
        EXPECT_EQ(walk.read, 0);
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back().stage, c.stop_at);
        EXPECT_EQ(told.back().done, 2 * read_block_size);
        for (const WalkProgress& p : told) EXPECT_EQ(p.size, file.size());
        stream_close(stream);
    }
    std::remove(path.c_str());
}

// Where a record's patches stand in the K1, by its head: a block's selector
// names the group, a one-patch dump's number the group and the slot; a
// number beyond the K1's places names none, and the patch stays at slot 0.
TEST(PatchPlaces, TheHeadNamesTheGroupAndAOnePatchDumpsSlot) {
    struct Case {
        RecordKind kind;
        std::uint8_t number;
        PatchGroup group;
        int slot;  // of the record's first patch
        const char* place;
    };
    using K = RecordKind;
    using G = PatchGroup;
    const Case cases[] = {
        {K::OneSingle, 0x00, G::upper_i, 0, "A1 of group I"},
        {K::OneSingle, 0x1F, G::upper_i, 31, "D8 of group I"},
        {K::OneSingle, 0x20, G::lower_i, 0, "A1 of group i"},
        {K::OneSingle, 0x3F, G::lower_i, 31, "D8 of group i"},
        {K::OneSingle, 0x2A, G::lower_i, 10, "B3 of group i"},
        {K::OneSingle, 0x80, G::unknown, 0, ""},
        {K::OneSingle, 0xFF, G::unknown, 0, ""},
        {K::OneMulti, 0x40, G::multis, 0, "A1 of the multis"},
        {K::OneMulti, 0x5F, G::multis, 31, "D8 of the multis"},
        {K::OneMulti, 0x60, G::unknown, 0, ""},
        {K::OneMulti, 0x7F, G::unknown, 0, ""},
        {K::SingleBank, 0x00, G::upper_i, 0, ""},
        {K::SingleBank, 0x20, G::lower_i, 0, ""},
        {K::SingleBank, 0x10, G::unknown, 0, ""},
        {K::MultiBank, 0x40, G::multis, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " " + std::to_string(c.number));
        RecordHeader head = {0xF0, 0x40, 0x00, 0x20, 0x00, 0x03, 0x00, c.number};
        if (is_bank_kind(c.kind)) head[3] = 0x21;
        EXPECT_EQ(record_group(c.kind, head), c.group);
        EXPECT_EQ(patch_slot(c.kind, head, 0), c.slot);
        EXPECT_EQ(one_patch_place(c.kind, head), c.place);
        if (is_bank_kind(c.kind)) {
            EXPECT_EQ(patch_slot(c.kind, head, 17), 17);
        }
    }
    EXPECT_EQ(group_letter(PatchGroup::upper_i), "I");
    EXPECT_EQ(group_letter(PatchGroup::lower_i), "i");
    EXPECT_EQ(group_letter(PatchGroup::multis), "");
}

// The walk of a whole file: each whole record handed on in file order with
// the store holding it, and the end said as all read, partly read (some part
// skipped) or no record at all; a caller that says stop ends it there.
TEST_F(ReaderTest, TheWalkOfAFileHandsOnEachRecordAndSaysHowItEnded) {
    const Bytes first = dumps::one_single(dumps::single_named("First"));
    const Bytes second = dumps::one_multi(dumps::multi_named("Second"));
    const Bytes junk = {0x01, 0x02};
    struct Case {
        const char* what;
        Bytes file;
        int stop_after;  // records handed on before the caller says stop; 0: never
        std::vector<std::string> names;
        WalkEnd end;
        std::size_t parts;
    };
    const Case cases[] = {
        {"two records",
         dumps::join({first, second}),
         0,
         {"First     ", "Second    "},
         WalkEnd::all_read,
         0},
        {"junk between",
         dumps::join({first, junk, second}),
         0,
         {"First     ", "Second    "},
         WalkEnd::partly_read,
         1},
        {"stopped after one",
         dumps::join({first, second}),
         1,
         {"First     "},
         WalkEnd::all_read,
         0},
        {"nothing", {}, 0, {}, WalkEnd::no_record, 0},
        {"junk alone", junk, 0, {}, WalkEnd::no_record, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.file);
        std::vector<std::string> names;
        const WalkEnd end = walk_records(walk, dump_stream, patch_store, [&](RecordKind kind) {
            names.push_back(is_multi_kind(kind) ? patch_name(patch_store.multis[0])
                                                : patch_name(patch_store.singles[0]));
            return c.stop_after == 0 || static_cast<int>(names.size()) < c.stop_after;
        });
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(parts.size(), c.parts);
    }
}

}  // namespace
