// The dump files that come with the program: the examples and the test
// fixtures are whole, well-formed records that the reader takes as they are.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "dumpfile/checksum.h"
#include "dumpfile/multi.h"
#include "dumpfile/reader.h"
#include "dumpfile/single.h"
#include "output/sheets.h"
#include "platform/stream.h"

namespace {

// The dump stream being walked and the store its records are read into.
Stream* dump_stream = nullptr;
PatchStore patch_store{};

using Bytes = std::vector<std::uint8_t>;

// Names count from the source directory, not from the directory in which the tests are run.
std::string source_path(const std::string& name) {
    return std::string(VELLUMTONE_SOURCE_DIR) + "/" + name;
}

// Read as binary, so that no byte is translated. A file that cannot be opened gives an empty
// vector, which the tests catch by checking the size before they index.
Bytes file_bytes(const std::string& name) {
    std::ifstream in(source_path(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The kinds stand in the order of the records in the file, and the tests allow nothing after the
// last one.
struct DumpFile {
    const char* name;
    std::vector<RecordKind> kinds;
};

const DumpFile dump_files[] = {
    {"examples/demo_brass.syx", {RecordKind::OneSingle}},
    {"examples/multi_demo.syx", {RecordKind::OneMulti}},
    {"examples/bank_singles.syx", {RecordKind::SingleBank}},
    {"examples/bank_multis.syx", {RecordKind::MultiBank}},
    {"examples/edisyn_KawaiK1.iD8.RimSnare.syx", {RecordKind::OneSingle}},
    {"tests/fixtures/edisyn_KawaiK1.iD8.RimSnare.syx", {RecordKind::OneSingle}},
    {"tests/fixtures/edisyn_KawaiK1.init.syx", {RecordKind::OneSingle}},
    {"tests/fixtures/edisyn_KawaiK1Multi.init.syx", {RecordKind::OneMulti}},
};

// The size of one patch, whether it comes alone or in a bank. Every kind that is not a single
// counts as a multi, so NoRecord must not be passed.
std::size_t patch_size(RecordKind kind) {
    return kind == RecordKind::OneSingle || kind == RecordKind::SingleBank ? single_size
                                                                           : multi_size;
}

int patch_count(RecordKind kind) {
    return kind == RecordKind::OneSingle || kind == RecordKind::OneMulti ? 1 : slot_count;
}

// Checked on the bytes alone: the head as the instrument sends it, data bytes
// of seven bits, each patch ending in its checksum, and F7 after the data.
TEST(ExampleFiles, RecordsAreWellFormed) {
    for (const DumpFile& f : dump_files) {
        SCOPED_TRACE(f.name);
        const Bytes bytes = file_bytes(f.name);
        ASSERT_FALSE(bytes.empty());
        // The offset of the current record, which is 8 bytes of head, the patches, and F7. A lone
        // single takes 8 + 88 + 1 = 97 bytes, a bank of 32 singles 8 + 32 x 88 + 1 = 2825.
        std::size_t at = 0;
        for (RecordKind kind : f.kinds) {
            const std::size_t size = patch_size(kind);
            const int count = patch_count(kind);
            // Must come before the head is read: it shows that the whole record, F7 included, lies
            // within the file, and every index below relies on it.
            ASSERT_GE(bytes.size(), at + 8 + size * count + 1);
            const std::uint8_t* head = &bytes[at];
            EXPECT_EQ(head[0], 0xF0);
            EXPECT_EQ(head[1], 0x40);
            EXPECT_EQ(head[2], 0x00);
            // This byte tells a lone patch from a bank. Byte 6 may be 0 or 1, and byte 7 is not
            // checked here.
            EXPECT_EQ(head[3], count == 1 ? 0x20 : 0x21);
            EXPECT_EQ(head[4], 0x00);
            EXPECT_EQ(head[5], 0x03);
            EXPECT_LE(head[6], 0x01);
            for (int n = 0; n < count; ++n) {
                const std::uint8_t* patch = head + 8 + size * n;
                // Worked out here, not by computed_checksum, so that an error there could not hide
                // one in a file. The sum starts at 0xA5 and leaves out the last byte; a patch of
                // zeros would need 0xA5 & 0x7F = 0x25.
                unsigned sum = 0xA5;
                for (std::size_t i = 0; i < size; ++i) {
                    EXPECT_LE(patch[i], 0x7F) << "patch " << n << " byte " << i;
                    if (i + 1 < size) sum += patch[i];
                }
                EXPECT_EQ(patch[size - 1], sum & 0x7F) << "checksum of patch " << n;
            }
            at += 8 + size * count;
            EXPECT_EQ(bytes[at], 0xF7);
            at += 1;
        }
        // Nothing may follow the last record listed.
        EXPECT_EQ(at, bytes.size());
    }
}

TEST(ExampleFiles, ReaderTakesEveryRecord) {
    for (const DumpFile& f : dump_files) {
        SCOPED_TRACE(f.name);
        dump_stream = stream_open_read(source_path(f.name).c_str());
        ASSERT_NE(dump_stream, nullptr);
        // The walk carries on from one call to the next, so each file needs a new one.
        RecordWalk walk;
        for (RecordKind kind : f.kinds) {
            EXPECT_EQ(next_record(walk, dump_stream, patch_store), kind);
            EXPECT_EQ(walk.record.closing, Closing::end);
            // An empty status means that every patch belonging to this kind of record has its
            // right checksum.
            EXPECT_EQ(checksum_status(kind, patch_store, 78), "");
        }
        // After the records listed the reader must find no other, and must not have passed over
        // any bytes on the way.
        EXPECT_EQ(next_record(walk, dump_stream, patch_store), RecordKind::NoRecord);
        EXPECT_FALSE(walk.incomplete) << "nothing skipped";
        stream_close(dump_stream);
        dump_stream = nullptr;
    }
}

// The banks show 32 different names, and both kinds of single that leave
// columns blank: patches of two sources and patches with a source muted.
TEST(ExampleFiles, BanksAreVaried) {
    const Bytes singles = file_bytes("examples/bank_singles.syx");
    const Bytes multis = file_bytes("examples/bank_multis.syx");
    // The exact sizes make sure that all 32 copies below stay within the files.
    ASSERT_EQ(singles.size(), 8u + 32 * single_size + 1);
    ASSERT_EQ(multis.size(), 8u + 32 * multi_size + 1);

    // A set keeps equal names once, so 32 entries at the end mean that no two patches of a bank
    // share a name.
    std::set<std::string> single_names, multi_names;
    int two_sources = 0, muted = 0, sections_off = 0;
    for (int n = 0; n < slot_count; ++n) {
        SingleRecord s;
        std::memcpy(s.data(), &singles[8 + single_size * n], single_size);
        MultiRecord m;
        std::memcpy(m.data(), &multis[8 + multi_size * n], multi_size);
        single_names.insert(single::name(s));
        multi_names.insert(multi::name(m));
        two_sources += single::four_sources(s) ? 0 : 1;
        // Only the sources that the patch has are asked about: the two missing from a two-source
        // patch do not count as muted.
        for (int src = 0; src < single::source_count(s); ++src)
            muted += single::source_muted(s, src) ? 1 : 0;
        for (int sec = 0; sec < 8; ++sec) sections_off += multi::section_off(m, sec) ? 1 : 0;
        // A name of blanks alone would still count as different in the set, so it is ruled out
        // here. The summaries likewise must not be all dashes, which would be a patch with nothing
        // switched on.
        EXPECT_NE(single::name(s).find_first_not_of(' '), std::string::npos);
        EXPECT_NE(multi::name(m).find_first_not_of(' '), std::string::npos);
        EXPECT_NE(single::source_summary(s), "----") << single::name(s);
        EXPECT_NE(multi::section_summary(m), "--------") << multi::name(m);
    }
    EXPECT_EQ(single_names.size(), 32u);
    EXPECT_EQ(multi_names.size(), 32u);
    EXPECT_GT(two_sources, 0);
    EXPECT_GT(muted, 0);
    EXPECT_GT(sections_off, 0);
}

// Lines of the sheets of the instrument's own dumps, checked by hand against
// their bytes. In the multi, bit 6 of every poly byte but the first is set:
// the sections are on all the same.
TEST(ExampleFiles, InstrumentDumpsDecode) {
    const Bytes rim = file_bytes("tests/fixtures/edisyn_KawaiK1.iD8.RimSnare.syx");
    ASSERT_EQ(rim.size(), 97u);
    SingleRecord single;
    std::memcpy(single.data(), &rim[8], single_size);
    const SheetLines s = single_sheet_lines(single);
    EXPECT_EQ(s[0], "Rim+Snare    Volume  100   Sources  PP--");
    // Labels take 19 columns and each source 5, so the values end at columns 24 and 29. This patch
    // has two sources, and the ten blanks are the columns of the third and fourth.
    EXPECT_EQ(s[8], "Freq  Coarse (Fix)    96   84" + std::string(10, ' ') +
                        "   Fine             0    0" + std::string(10, ' '));
    EXPECT_EQ(s[9], "      Key Track      OFF  OFF" + std::string(10, ' ') +
                        "   Vib/AutoBend    ON  OFF" + std::string(10, ' '));
    // 19 + 2 x 5 = 29: the label and the two sources in use, without the rest of the line.
    EXPECT_EQ(s[12].substr(0, 29), "Wave  Wave Select    209  207");

    const Bytes init = file_bytes("tests/fixtures/edisyn_KawaiK1Multi.init.syx");
    ASSERT_EQ(init.size(), 85u);
    MultiRecord multi;
    std::memcpy(multi.data(), &init[8], multi_size);
    const SheetLines m = multi_sheet_lines(multi);
    // All eight digits stand, none replaced by a dash: bit 6 of the poly bytes does not switch a
    // section off.
    EXPECT_EQ(m[0], "INIT MULTI   Volume  100   Sections  12345678");
    EXPECT_EQ(m[2], "Win 1 Sngl Assign   iD-1 IA-1 IA-4 iC-8 IB-6 IC-8 ID-6 iC-7");
    EXPECT_EQ(m[8], "Win 3 Poly            VR   VR   VR   VR   VR   VR   VR   VR");
    EXPECT_EQ(m[9], "      Rcv Ch           1    2    3    4    5    6    7    8");
    EXPECT_EQ(m[14], "      Output         L+R  L+R  L+R  L+R  L+R  L+R  L+R  L+R");
}

}  // namespace
