// The output run: which sheets are written in which order, the paging of
// printed sheets as it reaches the file, the pause after every screen sheet
// and its Esc, and the failures the user is told of.
#include "output/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "console/screen.h"
#include "output/sheets.h"
#include "platform/stream.h"
#include "tests/output/run_fixture.h"
#include "tests/support/demo_patches.h"
#include "tests/support/dumps.h"

namespace output_test {
namespace {

using demo_patches::multi_demo_sheet;
using demo_patches::printed;
using scenario::enter;
using scenario::esc;
using scenario::space;

void put_bank() {
    auto singles = dumps::numbered_singles();
    auto multis = dumps::numbered_multis();
    for (int i = 0; i < slot_count; ++i) {
        patch_store.singles[i] = singles[i];
        patch_store.multis[i] = multis[i];
    }
}

std::vector<std::string> sheet_of(RecordKind kind, int slot) {
    bool single = kind == RecordKind::OneSingle || kind == RecordKind::SingleBank;
    return single ? single_sheet_lines(patch_store.singles[slot])
                  : multi_sheet_lines(patch_store.multis[slot]);
}

const std::string five_line_feeds = "\r\n\r\n\r\n\r\n\r\n";

struct PagingCase {
    const char* what;
    RecordKind kind;
    int per_page;
    std::vector<int> slots;
    // What follows each sheet, then anything after the last one:
    // 'L' five line feeds, 'F' a form feed.
    std::string after;
    friend void PrintTo(const PagingCase& c, std::ostream* out) { *out << c.what; }
};

class PrintedPaging : public OutputRun, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(PrintedPaging, SheetsArePagedWithFormFeedsAndLineFeeds) {
    const PagingCase& c = GetParam();
    put_bank();
    for (int slot : c.slots) selection_flags[slot] = 1;
    Result r = run(c.kind, print_to_file("sheets.txt", c.per_page));
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);  // no pause and no message

    std::string expected;
    for (std::size_t i = 0; i < c.after.size(); ++i) {
        if (i < c.slots.size()) expected += printed(sheet_of(c.kind, c.slots[i]));
        expected += c.after[i] == 'L' ? five_line_feeds : "\f";
    }
    EXPECT_EQ(file_text("sheets.txt"), expected);
    // The printing run leaves the desktop cleared: the grid is gone.
    EXPECT_EQ(desktop_row(r.final, 2), std::string(78, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    OutputRun, PrintedPaging,
    ::testing::Values(
        PagingCase{"one per page, three sheets", RecordKind::SingleBank, 1, {1, 4, 7}, "FFF"},
        PagingCase{"two per page, three sheets", RecordKind::MultiBank, 2, {1, 4, 7}, "LFLF"},
        PagingCase{"two per page, four sheets", RecordKind::SingleBank, 2, {0, 8, 16, 31}, "LFLF"},
        PagingCase{"one per page, four sheets", RecordKind::MultiBank, 1, {0, 8, 16, 31}, "FFFF"},
        PagingCase{"one-patch record, one per page", RecordKind::OneSingle, 1, {0}, "F"},
        PagingCase{"one-patch record, two per page", RecordKind::OneMulti, 2, {0}, "LF"}),
    [](const auto& info) { return scenario::case_name(info.param.what); });

// A printed run is its stream, its patches and its sheets per page: it
// writes the run's bytes and never touches the screen, so that
// vellumtone-sheets calls it without a console of its own.
TEST(PrintedRun, WritesItsStreamAndNeverTheScreen) {
    PatchStore store{};
    const std::vector<SingleRecord> singles = dumps::numbered_singles();
    std::copy(singles.begin(), singles.end(), store.singles.begin());
    SelectionFlags flags{};
    flags[2] = flags[5] = flags[9] = 1;
    con_write("on the screen");
    const ScreenCells cells = screen_cells;
    TextState before{};
    con_get_state(&before);

    Stream* out = stream_open_memory_write();
    ASSERT_NE(out, nullptr);
    print_selected(RecordKind::SingleBank, store, flags, out, 2);
    EXPECT_EQ(stream_memory_contents(out),
              printed(single_sheet_lines(singles[2])) + five_line_feeds +
                  printed(single_sheet_lines(singles[5])) + "\f" +
                  printed(single_sheet_lines(singles[9])) + five_line_feeds + "\f");
    stream_close(out);
    EXPECT_EQ(screen_cells, cells);
    TextState after{};
    con_get_state(&after);
    EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
}

// Each record of a file has a printed run of its own, paged from its own
// first sheet: after a run that ended half-way down a page, the next run's
// sheet is again the first on its page.
TEST_F(OutputRun, EachRecordsPrintedRunCountsItsSheetsAfresh) {
    const SingleRecord first = dumps::single_named("FIRST SNGL");
    const SingleRecord second = dumps::single_named("SECONDSNGL");
    scenario::write_file(dir + "/two.syx",
                         dumps::join({dumps::one_single(first), dumps::one_single(second)}));
    Keys keys = Keys{} << "x"
                       << "two.syx" << enter;
    for (const char* name : {"first.txt", "second.txt"}) {
        for (KeyStroke key : print_to_file(name, 2).strokes) keys << key;
    }
    Result r = scenario::run(keys, dir);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);
    EXPECT_EQ(r.waits.size(), keys.strokes.size());

    EXPECT_EQ(file_text("first.txt"), printed(single_sheet_lines(first)) + five_line_feeds + "\f");
    EXPECT_EQ(file_text("second.txt"),
              printed(single_sheet_lines(second)) + five_line_feeds + "\f");
}

TEST_F(OutputRun, TwoSheetsOnAPageAreEightEmptyLinesApart) {
    patch_store.multis[0] = multi_demo();
    patch_store.multis[1] = multi_demo();
    selection_flags[0] = selection_flags[1] = 1;
    run(RecordKind::MultiBank, print_to_file("page.txt", 2));
    std::string text = file_text("page.txt");
    // The last line of the first sheet (the empty one after Output) and the
    // head of the second: five line feeds and the three empty lines.
    std::string joint = "      Output         L+R    R                              \r\n\r\n" +
                        std::string("\r\n\r\n\r\n\r\n\r\n") + "\r\n\r\n\r\n" + "Multi Demo";
    EXPECT_NE(text.find(joint), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 1);
    EXPECT_EQ(text.back(), '\f');
}

TEST_F(OutputRun, PrintedWorkedExampleMatchesByteForByte) {
    patch_store.multis[0] = multi_demo();
    selection_flags[0] = 1;
    Result r = run(RecordKind::OneMulti, print_to_file("demo.txt", 1));
    EXPECT_EQ(file_text("demo.txt"), printed(multi_demo_sheet()) + "\f");
    EXPECT_TRUE(r.ended);
}

TEST_F(OutputRun, ScreenSheetStartsOnTheFirstRowOfTheClearedDesktop) {
    patch_store.multis[0] = multi_demo();
    selection_flags[0] = 1;
    Result r = run(RecordKind::OneMulti, Keys{} << enter << space);
    ASSERT_EQ(r.waits.size(), 2u);  // the dialog, then the pause
    EXPECT_TRUE(r.ended);
    const Snapshot& pause = r.waits[1];
    for (std::size_t i = 0; i < multi_demo_sheet().size(); ++i)
        EXPECT_EQ(desktop_row(pause, 2 + static_cast<int>(i)),
                  multi_demo_sheet()[i] + std::string(78 - multi_demo_sheet()[i].size(), ' '))
            << "row " << 2 + i;
    // No prompt: the cursor stands after the sheet's last line end.
    EXPECT_EQ(scenario::cursor_screen_column(pause), 2);
    EXPECT_EQ(scenario::cursor_screen_row(pause), 2 + 16);
    EXPECT_EQ(scenario::attribute_at(pause, 7, 10), 0x1E);  // the dialog is closed
    EXPECT_TRUE(files().empty());
}

TEST_F(OutputRun, ScreenShowsSelectedSlotsInSlotOrderWithAPauseAfterEach) {
    put_bank();
    selection_flags[5] = 1;
    selection_flags[2] = 1;
    Result r = run(RecordKind::MultiBank, Keys{} << enter << space << space);
    ASSERT_EQ(r.waits.size(), 3u);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(desktop_row(r.waits[1], 2).substr(0, 10), "MULTI 03  ");
    EXPECT_EQ(desktop_row(r.waits[2], 2).substr(0, 10), "MULTI 06  ");
}

TEST_F(OutputRun, KeyWithoutCharacterCodeEndsOnePauseAndItsScanCodeTheNext) {
    put_bank();
    selection_flags[0] = selection_flags[1] = 1;
    // Down gives 0 to the first pause and its scan code to the second.
    Result r = run(RecordKind::SingleBank, Keys{} << enter << scenario::down);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);
    EXPECT_EQ(r.waits.size(), 2u);
}

struct EscAtPauseCase {
    const char* what;
    Keys keys;
    std::size_t sheets_shown;
    friend void PrintTo(const EscAtPauseCase& c, std::ostream* out) { *out << c.what; }
};

class EscAtAPause : public OutputRun, public ::testing::WithParamInterface<EscAtPauseCase> {};

TEST_P(EscAtAPause, IgnoresTheRemainingPatchesAndEnds) {
    const EscAtPauseCase& c = GetParam();
    put_bank();
    selection_flags[3] = selection_flags[9] = 1;
    Result r = run(RecordKind::SingleBank, c.keys);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);
    ASSERT_EQ(r.waits.size(), 1 + c.sheets_shown + 1);
    EXPECT_EQ(message_text(r.waits.back()), "Remaining patches ignored");
    // Ended through end_program: the desktop is gone, the saved screen back.
    EXPECT_EQ(scenario::row_text(r.final, 2), std::string(80, ' '));
}

INSTANTIATE_TEST_SUITE_P(OutputRun, EscAtAPause,
                         ::testing::Values(EscAtPauseCase{"at the first of two sheets",
                                                          Keys{} << enter << esc << space, 1},
                                           EscAtPauseCase{"at the last sheet",
                                                          Keys{} << enter << space << esc << space,
                                                          2}),
                         [](const auto& info) { return scenario::case_name(info.param.what); });

TEST_F(OutputRun, NothingSelectedGivesAMessageAndNoDialog) {
    put_bank();
    Result r = run(RecordKind::SingleBank, Keys{} << space);
    ASSERT_EQ(r.waits.size(), 1u);
    EXPECT_EQ(message_text(r.waits[0]), "No patches selected for display");
    EXPECT_EQ(scenario::text_at(r.waits[0], 7, 10, 64), std::string(64, ' '));
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(desktop_row(r.final, 2).substr(0, 4), grid_text);  // nothing written
}

TEST_F(OutputRun, FailedPrintRunIsReported) {
    patch_store.multis[0] = multi_demo();
    selection_flags[0] = 1;
    Result r = run(RecordKind::OneMulti, print_to_file("/dev/full", 1) << space);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);
    ASSERT_FALSE(r.waits.empty());
    EXPECT_EQ(message_text(r.waits.back()),
              "Output could not be written completely: No space left on device");
}

TEST_F(OutputRun, SuccessfulPrintRunEndsWithoutAMessage) {
    put_bank();
    selection_flags[0] = 1;
    Keys keys = print_to_file("ok.txt", 1);
    Result r = run(RecordKind::SingleBank, keys);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);
    EXPECT_EQ(r.waits.size(), keys.strokes.size());  // one wait per key, none for a message
    EXPECT_EQ(files(), std::vector<std::string>{"ok.txt"});
}

}  // namespace
}  // namespace output_test
