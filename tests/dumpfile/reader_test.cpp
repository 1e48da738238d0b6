// The reader on dump files built in the test: record kinds by head, how many
// bytes each record takes, and which slots it fills.
#include "dumpfile/reader.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/stream.h"
#include "tests/support/dumps.h"

namespace {

using dumps::Bytes;

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override { patch_store = PatchStore{}; }
    void TearDown() override {
        if (dump_stream != nullptr) stream_close(dump_stream);
        dump_stream = nullptr;
    }
    void open(const Bytes& bytes) {
        file = bytes;
        dump_stream = stream_open_memory_read(file.data(), file.size());
        ASSERT_NE(dump_stream, nullptr);
    }
    // The next byte of the file, or -1 at its end.
    int next_byte() {
        std::uint8_t byte = 0;
        return stream_read(dump_stream, &byte, 1, 1) == 1 ? byte : -1;
    }
    Bytes file;
};

// A head followed by `data_size` bytes that tell their position apart
// (position % 251), so the next byte read shows where the stream stands.
Bytes head_and_counting_bytes(std::uint8_t function, std::uint8_t number, std::size_t data_size) {
    Bytes out = dumps::head(function, number);
    for (std::size_t i = out.size(); i < 8 + data_size; ++i)
        out.push_back(static_cast<std::uint8_t>(i % 251));
    return out;
}

TEST_F(ReaderTest, FileShorterThanHeadIsNoRecord) {
    const Bytes head = dumps::head(0x20, 0x00);
    for (std::size_t size : {0, 1, 7}) {
        SCOPED_TRACE(size);
        open(Bytes(head.begin(), head.begin() + size));
        EXPECT_EQ(read_record(), RecordKind::NoRecord);
        stream_close(dump_stream);
        dump_stream = nullptr;
    }
}

TEST_F(ReaderTest, UnknownFunctionConsumesOnlyTheHead) {
    for (std::uint8_t function : {0x00, 0x1F, 0x22, 0x40, 0xA0}) {
        SCOPED_TRACE(function);
        open(head_and_counting_bytes(function, 0x00, 2816 + 1));
        EXPECT_EQ(read_record(), RecordKind::NoRecord);
        EXPECT_EQ(next_byte(), 8);
        stream_close(dump_stream);
        dump_stream = nullptr;
    }
}

// Byte 7 of the head decides the kind; the stream then stands at the record's
// closing byte, right after its data.
TEST_F(ReaderTest, KindAndSizeByHead) {
    struct Case {
        std::uint8_t function, number;
        RecordKind kind;
        std::size_t data_size;
    };
    const Case cases[] = {
        {0x20, 0x00, RecordKind::OneSingle, 88},    {0x20, 0x3F, RecordKind::OneSingle, 88},
        {0x20, 0x80, RecordKind::OneSingle, 88},    {0x20, 0xC0, RecordKind::OneSingle, 88},
        {0x20, 0xFF, RecordKind::OneSingle, 88},    {0x20, 0x40, RecordKind::OneMulti, 76},
        {0x20, 0x41, RecordKind::OneMulti, 76},     {0x20, 0x7F, RecordKind::OneMulti, 76},
        {0x21, 0x40, RecordKind::MultiBank, 2432},  {0x21, 0x00, RecordKind::SingleBank, 2816},
        {0x21, 0x20, RecordKind::SingleBank, 2816}, {0x21, 0x41, RecordKind::SingleBank, 2816},
        {0x21, 0xC0, RecordKind::SingleBank, 2816},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "function " << int(c.function) << " number " << int(c.number));
        patch_store = PatchStore{};
        open(head_and_counting_bytes(c.function, c.number, 2816 + 1));
        EXPECT_EQ(read_record(), c.kind);
        EXPECT_EQ(next_byte(), int((8 + c.data_size) % 251));
        EXPECT_EQ(patch_store.header[7], c.number);

        const std::uint8_t* slots =
            c.kind == RecordKind::OneMulti || c.kind == RecordKind::MultiBank
                ? patch_store.multis[0].data()
                : patch_store.singles[0].data();
        EXPECT_EQ(std::memcmp(slots, file.data() + 8, c.data_size), 0);
        stream_close(dump_stream);
        dump_stream = nullptr;
    }
}

TEST_F(ReaderTest, RecordCutShortIsNoRecord) {
    const std::vector<SingleRecord> singles = dumps::numbered_singles();
    const std::vector<MultiRecord> multis = dumps::numbered_multis();
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Each keeps its closing byte, so exactly one patch's worth is missing
    // but for that byte.
    const Case cases[] = {
        {"bank of singles, 31 left",
         dumps::single_bank(std::vector<SingleRecord>(singles.begin(), singles.end() - 1))},
        {"bank of multis, 31 left",
         dumps::multi_bank(std::vector<MultiRecord>(multis.begin(), multis.end() - 1))},
        {"single, a byte short", head_and_counting_bytes(0x20, 0x00, 87)},
        {"multi, a byte short", head_and_counting_bytes(0x20, 0x40, 75)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.bytes);
        EXPECT_EQ(read_record(), RecordKind::NoRecord);
        stream_close(dump_stream);
        dump_stream = nullptr;
    }
}

TEST_F(ReaderTest, BankFillsSlotsInFileOrder) {
    open(dumps::join({dumps::single_bank(dumps::numbered_singles(), 0x20),
                      dumps::multi_bank(dumps::numbered_multis())}));
    ASSERT_EQ(read_record(), RecordKind::SingleBank);
    EXPECT_EQ(next_byte(), 0xF7);
    ASSERT_EQ(read_record(), RecordKind::MultiBank);
    EXPECT_EQ(next_byte(), 0xF7);
    EXPECT_EQ(read_record(), RecordKind::NoRecord);

    EXPECT_EQ(std::memcmp(patch_store.singles[0].data(), "SINGLE 01 ", 10), 0);
    EXPECT_EQ(std::memcmp(patch_store.singles[13].data(), "SINGLE 14 ", 10), 0);
    EXPECT_EQ(std::memcmp(patch_store.singles[31].data(), "SINGLE 32 ", 10), 0);
    EXPECT_EQ(std::memcmp(patch_store.multis[0].data(), "MULTI 01  ", 10), 0);
    EXPECT_EQ(std::memcmp(patch_store.multis[31].data(), "MULTI 32  ", 10), 0);
}

TEST_F(ReaderTest, OnePatchLeavesTheOtherSlotsAsTheyWere) {
    open(dumps::join({dumps::single_bank(dumps::numbered_singles()),
                      dumps::multi_bank(dumps::numbered_multis()),
                      dumps::one_single(dumps::single_named("Lone Voice")),
                      dumps::one_multi(dumps::multi_named("Lone Multi"))}));
    ASSERT_EQ(read_record(), RecordKind::SingleBank);
    next_byte();
    ASSERT_EQ(read_record(), RecordKind::MultiBank);
    next_byte();
    const PatchStore before = patch_store;

    ASSERT_EQ(read_record(), RecordKind::OneSingle);
    next_byte();
    EXPECT_EQ(patch_store.singles[0], dumps::single_named("Lone Voice"));
    for (int n = 1; n < slot_count; ++n) EXPECT_EQ(patch_store.singles[n], before.singles[n]) << n;
    EXPECT_EQ(patch_store.multis, before.multis);

    ASSERT_EQ(read_record(), RecordKind::OneMulti);
    EXPECT_EQ(patch_store.multis[0], dumps::multi_named("Lone Multi"));
    for (int n = 1; n < slot_count; ++n) EXPECT_EQ(patch_store.multis[n], before.multis[n]) << n;
    EXPECT_EQ(patch_store.singles[0], dumps::single_named("Lone Voice"));
}

// Whatever byte follows the data is the closing byte: here a byte that could
// start a head, then a head that follows straight on.
TEST_F(ReaderTest, ClosingByteIsTakenByPosition) {
    Bytes first = dumps::one_single(dumps::single_named("First"));
    first.back() = 0x21;
    Bytes second = dumps::one_multi(dumps::multi_named("Second"));
    second.back() = 0x00;
    open(dumps::join({first, second, dumps::one_single(dumps::single_named("Third"))}));

    ASSERT_EQ(read_record(), RecordKind::OneSingle);
    EXPECT_EQ(next_byte(), 0x21);
    ASSERT_EQ(read_record(), RecordKind::OneMulti);
    EXPECT_EQ(next_byte(), 0x00);
    ASSERT_EQ(read_record(), RecordKind::OneSingle);
    EXPECT_EQ(patch_store.singles[0], dumps::single_named("Third"));
    EXPECT_EQ(next_byte(), 0xF7);
    EXPECT_EQ(read_record(), RecordKind::NoRecord);
}

// The walk over a file: each record's closing byte taken whatever it is,
// the last one's missing at the end of the file, the selection flags cleared
// before every record, and the records counted up to the one that ends it.
TEST_F(ReaderTest, WalkTakesEveryClosingByteAndCountsTheRecords) {
    Bytes first = dumps::one_single(dumps::single_named("First"));
    first.back() = 0x21;
    Bytes second = dumps::one_multi(dumps::multi_named("Second"));
    second.back() = 0x00;
    Bytes third = dumps::one_single(dumps::single_named("Third"));
    third.pop_back();
    open(dumps::join({first, second, third}));

    const RecordKind kinds[] = {RecordKind::OneSingle, RecordKind::OneMulti, RecordKind::OneSingle,
                                RecordKind::NoRecord};
    RecordWalk walk;
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        selection_flags.fill(1);
        EXPECT_EQ(next_record(walk), kinds[n]);
        EXPECT_EQ(selection_flags, SelectionFlags{});
        EXPECT_EQ(walk.records, n < 3 ? n + 1 : 3);
    }
    EXPECT_EQ(patch_store.multis[0], dumps::multi_named("Second"));
    EXPECT_EQ(patch_store.singles[0], dumps::single_named("Third"));

    stream_close(dump_stream);
    open({});
    RecordWalk empty;
    EXPECT_EQ(next_record(empty), RecordKind::NoRecord);
    EXPECT_EQ(empty.records, 0);
}

}  // namespace
