// The record walk on dump files built in the test: record kinds by head,
// how many bytes each record takes, which slots it fills, and what it tells
// of the parts it cannot read.
#include "dumpfile/reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "dumpfile/layout.h"
#include "platform/stream.h"
#include "tests/support/dumps.h"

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

// The walk reads the file in pieces no larger than the next record needs:
// a pipe that has sent one whole record is never waited on for more before
// that record is given.
TEST_F(ReaderTest, ReadsNoFurtherThanTheRecordsEnd) {
    const Bytes bank = dumps::single_bank(dumps::numbered_singles());
    const Bytes junk = {0x41, 0x42, 0xFE, 0x43};
    const Bytes multi = dumps::one_multi(dumps::multi_named("M"));
    open(dumps::join({junk, bank, multi}));
    ASSERT_EQ(next(), RecordKind::SingleBank);
    EXPECT_EQ(walk.buffer_offset + walk.buffered, junk.size() + bank.size());
    ASSERT_EQ(next(), RecordKind::OneMulti);
    EXPECT_EQ(walk.buffer_offset + walk.buffered, file.size());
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
