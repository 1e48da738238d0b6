// The whole program on the files of the wild: at each of its waits it shows
// what the table says, the grid or sheet of each record and the messages
// of what it could not read, and it ends by the normal way out.
#include "tests/support/wild_files.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/scenario/helpers.h"

namespace {

using namespace scenes;
using scenario::run;
using scenario::text_at;

std::string shown_message(const std::string& text) {
    return padded((78 - static_cast<int>(text.size())) / 2, text, 78);
}

TEST(WildFiles, TheProgramShowsWhatTheTableSays) {
    for (const wild_files::Fixture& f : wild_files::fixtures()) {
        SCOPED_TRACE(f.what);
        Folder folder{{f.file, f.bytes}};
        Keys keys = through_prompt(f.file);
        // The wait at which each step shows, and for a record its name.
        std::vector<std::size_t> waits;
        std::vector<std::string> names;
        std::size_t record = 0;
        for (const std::string& step : f.steps) {
            waits.push_back(keys.strokes.size());
            if (step == wild_files::grid || step == wild_files::sheet) {
                names.push_back(f.records[record++].name);
                // The grid left with nothing marked, and its message; or the
                // dialog's Screen and the sheet's pause.
                keys << scenario::enter << any_key;
            } else {
                names.push_back("");
                keys << any_key;
            }
        }
        EXPECT_EQ(record, f.records.size()) << "a step for each record";
        const bool none = f.records.empty();
        if (none) keys << scenario::enter << any_key;  // the prompt again: no name, the end
        Result r = run(keys, folder.path, run_from_user_screen);
        EXPECT_TRUE(r.ended);
        EXPECT_FALSE(r.out_of_keys) << "a wait the table does not name";
        ASSERT_EQ(r.waits.size(), keys.strokes.size());
        EXPECT_TRUE(user_screen_restored(r));

        for (std::size_t i = 0; i < f.steps.size(); ++i) {
            SCOPED_TRACE(f.steps[i]);
            const Snapshot& at = r.waits[waits[i]];
            if (f.steps[i] == wild_files::grid) {
                // Slot A1's name, in the grid's first row.
                EXPECT_EQ(text_at(at, 11, 3, 10), names[i]);
                EXPECT_EQ(message_row(r.waits[waits[i] + 1]),
                          shown_message("No patches selected for display"));
            } else if (f.steps[i] == wild_files::sheet) {
                EXPECT_EQ(text_at(r.waits[waits[i] + 1], 2, 2, 10).substr(0, names[i].size()),
                          names[i]);
            } else {
                EXPECT_EQ(message_row(at), shown_message(f.steps[i]));
            }
        }
        if (none) {
            EXPECT_EQ(text_at(r.waits[waits.back() + 1], 11, 11, 26), "Enter name of input file: ");
        }
    }
}

const wild_files::Fixture& fixture(const std::string& file) {
    for (const wild_files::Fixture& f : wild_files::fixtures())
        if (f.file == file) return f;
    ADD_FAILURE() << "no fixture " << file;
    return wild_files::fixtures().front();
}

// The patches whose checksum is wrong stand on the top frame row beside the
// file and the record, while the grid or the dialog of that record stands.
TEST(WildFiles, WrongChecksumsStandOnTheTopRow) {
    const dumps::Bytes file = dumps::join({fixture("bank.syx").bytes, fixture("rim.syx").bytes,
                                           wild_files::project_file("examples/demo_brass.syx")});
    Folder folder{{"three.syx", file}};
    Keys keys = through_prompt("three.syx");
    const std::size_t grid = keys.strokes.size();
    keys << scenario::enter << any_key;  // the grid, nothing marked: its message
    keys << scenario::enter << any_key;  // Rim+Snare: the dialog, the sheet
    keys << scenario::enter << any_key;  // Demo Brass
    Result r = run(keys, folder.path);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    const struct {
        std::size_t wait;
        std::string top;
    } rows[] = {
        {grid, " three.syx  record 1 of 3  checksum wrong: C5 "},
        {grid + 2, " three.syx  record 2 of 3  D8 of group i  checksum wrong "},
        {grid + 3, " three.syx  record 2 of 3  D8 of group i  checksum wrong "},
        {grid + 4, " three.syx  record 3 of 3  A1 of group I "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.wait);
        EXPECT_EQ(text_at(r.waits[row.wait], 3, 1, static_cast<int>(row.top.size())), row.top);
        EXPECT_EQ(scenario::char_at(r.waits[row.wait], 3 + static_cast<int>(row.top.size()), 1),
                  0xC4)
            << "the frame goes on after it";
    }
}

}  // namespace
