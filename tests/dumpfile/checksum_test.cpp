// The checksum status of the record in the patch store, for the screen's
// top row, and the count of a file's records.
#include "dumpfile/checksum.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "dumpfile/layout.h"
#include "dumpfile/reader.h"
#include "tests/support/dumps.h"
#include "tests/support/scenario.h"
#include "tests/support/wild_files.h"

namespace {

PatchStore patch_store{};

// Fills every slot with a patch whose checksum is right, then spoils the
// checksums of the slots named.
void store_with_wrong(std::initializer_list<int> slots) {
    patch_store = PatchStore{};
    for (int n = 0; n < slot_count; ++n) {
        patch_store.singles[n] = dumps::single_named("S");
        patch_store.multis[n] = dumps::multi_named("M");
    }
    for (int n : slots) {
        patch_store.singles[n].back() ^= 0x01;
        patch_store.multis[n].back() ^= 0x01;
    }
}

TEST(Checksum, StatusNamesThePatchesThatFail) {
    struct Case {
        std::initializer_list<int> wrong;
        RecordKind kind;
        std::size_t width;
        std::string status;
    };
    const Case cases[] = {
        {{}, RecordKind::SingleBank, 78, ""},
        {{}, RecordKind::OneMulti, 78, ""},
        {{0}, RecordKind::OneSingle, 78, "checksum wrong"},
        {{1}, RecordKind::OneSingle, 78, ""},  // only slot 0 belongs to a one-patch record
        {{2, 14}, RecordKind::SingleBank, 78, "checksum wrong: A3 B7"},
        {{2, 14}, RecordKind::MultiBank, 78, "checksum wrong: A3 B7"},
        {{0, 31}, RecordKind::MultiBank, 78, "checksum wrong: A1 D8"},
        {{2, 14}, RecordKind::SingleBank, 20, "checksum wrong: 2 patches"},
        {{2, 14}, RecordKind::SingleBank, 21, "checksum wrong: A3 B7"},
        {{}, RecordKind::NoRecord, 78, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status + " / width " + std::to_string(c.width));
        store_with_wrong(c.wrong);
        EXPECT_EQ(checksum_status(c.kind, patch_store, c.width), c.status);
    }
    // All 32: the cells would take 15 + 32 x 3 characters.
    patch_store = PatchStore{};
    for (SingleRecord& r : patch_store.singles) r.back() = computed_checksum(r) ^ 0x40;
    EXPECT_EQ(checksum_status(RecordKind::SingleBank, patch_store, 78),
              "checksum wrong: 32 patches");
}

// The checksum of a real dump, and of that dump with its last byte changed.
TEST(Checksum, OfARealDump) {
    const dumps::Bytes rim =
        wild_files::project_file("tests/fixtures/edisyn_KawaiK1.iD8.RimSnare.syx");
    ASSERT_EQ(rim.size(), 97u);
    SingleRecord r;
    std::copy(rim.begin() + 8, rim.begin() + 96, r.begin());
    EXPECT_EQ(stored_checksum(r), 0x70);
    EXPECT_EQ(computed_checksum(r), 0x70);
    r[20] = static_cast<std::uint8_t>(r[20] + 1);  // one more in the sum
    EXPECT_EQ(computed_checksum(r), 0x71);
    EXPECT_FALSE(checksum_right(r));
}

// The checksum is 0xA5 plus every byte but the last, the low seven bits:
// so it is, byte by byte, for patches of each size whose bytes are all
// 0xFF (the most that any sum of them could hold), all zero but one, or
// drawn at random, data bytes above 127 among them as a damaged file has
// them; and for a run of bytes longer than any patch.
TEST(Checksum, IsTheSumOfEveryByteButTheLast) {
    const auto by_hand = [](const auto& r) {
        unsigned sum = 0xA5;
        for (std::size_t i = 0; i + 1 < r.size(); ++i) sum += r[i];
        return static_cast<std::uint8_t>(sum & 0x7F);
    };
    std::uint32_t seed = 12345;
    const auto next_byte = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(seed >> 16);
    };
    SingleRecord single{};
    MultiRecord multi{};
    std::array<std::uint8_t, 700> long_run{};
    single.fill(0xFF);
    multi.fill(0xFF);
    long_run.fill(0xFF);
    EXPECT_EQ(computed_checksum(single), by_hand(single));
    EXPECT_EQ(computed_checksum(multi), by_hand(multi));
    EXPECT_EQ(computed_checksum(long_run), by_hand(long_run));
    for (std::size_t at = 0; at < single.size(); ++at) {
        single.fill(0);
        single[at] = 0x81;
        EXPECT_EQ(computed_checksum(single), by_hand(single)) << "byte " << at;
    }
    for (int round = 0; round < 200; ++round) {
        for (std::uint8_t& b : single) b = next_byte();
        for (std::uint8_t& b : multi) b = next_byte();
        for (std::uint8_t& b : long_run) b = next_byte();
        EXPECT_EQ(computed_checksum(single), by_hand(single));
        EXPECT_EQ(computed_checksum(multi), by_hand(multi));
        EXPECT_EQ(computed_checksum(long_run), by_hand(long_run));
    }
}

TEST(Checksum, RecordsOfAFileAreCountedWithoutTakingThem) {
    const std::string source = VELLUMTONE_SOURCE_DIR;
    EXPECT_EQ(count_file_records((source + "/examples/bank_singles.syx").c_str()), 1);
    EXPECT_EQ(count_file_records((source + "/examples/no_such_file.syx").c_str()), -1);
    // A bank cut at 2,000 bytes and a single: two records, one of them cut.
    // A folder of the test's own: another run of the suite may be at the same
    // test at the same time.
    const scenario::TempDir folder;
    const std::string path = folder.path() + "/count.syx";
    const dumps::Bytes singles = wild_files::project_file("examples/bank_singles.syx");
    dumps::Bytes file(singles.begin(), singles.begin() + 2000);
    const dumps::Bytes brass = wild_files::project_file("examples/demo_brass.syx");
    file.insert(file.end(), brass.begin(), brass.end());
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
    EXPECT_EQ(count_file_records(path.c_str()), 2);
    std::remove(path.c_str());
}

}  // namespace
