// The record walk on the files of the wild: each gives the records and the
// skipped parts that its row of the table names.
#include "tests/support/wild_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dumpfile/layout.h"
#include "dumpfile/reader.h"
#include "platform/stream.h"

namespace {

// The dump stream being walked and the store its records are read into.
Stream* dump_stream = nullptr;
PatchStore patch_store{};

using namespace wild_files;

// The lines of a fixture that tell of skipped parts, as the walk gives them;
// the others (checksums, closing bytes, the file's own message) are told by
// the programs from the records.
std::vector<std::string> part_lines(const Fixture& f) {
    std::vector<std::string> out;
    for (const std::string& line : f.lines)
        if (line.rfind("byte ", 0) == 0 && line.find("checksum") == std::string::npos)
            out.push_back(line);
    return out;
}

TEST(WildFiles, EachGivesItsRecordsAndTellsItsSkippedParts) {
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.what);
        patch_store = PatchStore{};
        dump_stream = stream_open_memory_read(f.bytes.data(), f.bytes.size());
        ASSERT_NE(dump_stream, nullptr);
        std::vector<std::string> told;
        RecordWalk walk;
        walk.on_skipped = [&told](const SkippedPart& p) {
            told.push_back("byte " + std::to_string(p.offset) + ": " + part_text(p));
        };
        std::vector<Record> records;
        for (RecordKind kind;
             (kind = next_record(walk, dump_stream, patch_store)) != RecordKind::NoRecord;) {
            const bool multi = is_multi_kind(kind);
            records.push_back({walk.records, kind,
                               multi ? std::string(patch_store.multis[0].begin(),
                                                   patch_store.multis[0].begin() + 10)
                                     : std::string(patch_store.singles[0].begin(),
                                                   patch_store.singles[0].begin() + 10)});
        }
        stream_close(dump_stream);
        dump_stream = nullptr;

        ASSERT_EQ(records.size(), f.records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(records[i].number, f.records[i].number);
            EXPECT_EQ(records[i].kind, f.records[i].kind);
            EXPECT_EQ(records[i].name.substr(0, f.records[i].name.size()), f.records[i].name);
        }
        EXPECT_EQ(told, part_lines(f));
        EXPECT_EQ(walk.incomplete, f.status == 3 || (f.status == 1 && !told.empty()));
    }
}

// A MIDI file holds the same records as the raw file it was made from, with
// the same data in the slots.
TEST(WildFiles, AMidiFileGivesTheBytesOfItsRawFile) {
    const std::vector<Fixture>& all = fixtures();
    const Fixture& raw = all[0];
    for (const Fixture* midi : {&all[1], &all[2]}) {
        SCOPED_TRACE(midi->what);
        std::vector<PatchStore> stores[2];
        int n = 0;
        for (const Fixture* f : {&raw, midi}) {
            patch_store = PatchStore{};
            dump_stream = stream_open_memory_read(f->bytes.data(), f->bytes.size());
            RecordWalk walk;
            while (next_record(walk, dump_stream, patch_store) != RecordKind::NoRecord)
                stores[n].push_back(patch_store);
            EXPECT_EQ(walk.midi_file, f != &raw);
            stream_close(dump_stream);
            dump_stream = nullptr;
            ++n;
        }
        ASSERT_EQ(stores[0].size(), 3u);
        ASSERT_EQ(stores[1].size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(stores[0][i].singles, stores[1][i].singles) << i;
            EXPECT_EQ(stores[0][i].multis, stores[1][i].multis) << i;
            EXPECT_EQ(stores[0][i].header, stores[1][i].header) << i;
        }
    }
}

}  // namespace
