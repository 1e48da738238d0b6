// The whole program from the banner to the end: the file prompt, the record
// loop and the shut-down that gives the user's screen back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/scenario/helpers.h"

namespace {

using namespace scenes;
using scenario::attribute_at;
using scenario::char_at;
using scenario::cursor_screen_column;
using scenario::cursor_screen_row;
using scenario::run;
using scenario::text_at;

const std::string prompt = "Enter name of input file: ";

const std::string prompt_hints = "Enter open  Tab complete  F2 receive  Esc clear";

// The desktop with the empty file prompt on it, its keys on the bottom row.
Canvas prompt_screen() {
    Canvas c;
    c.desktop().hints(prompt_hints);
    c.popup(10, 10, 70, 12, popup_text, 1, popup_frame).text(11, 11, prompt, popup_text);
    return c;
}

// The desktop with a message bar; `before` blanks precede the text.
Canvas message_screen(int before, std::string_view text) {
    Canvas c;
    c.desktop().hints(prompt_hints).popup(1, 23, 80, 25, message_text, 2, message_frame);
    c.text(2 + before, 24, text, message_text);
    return c;
}

// A single patch with a ten-character name, so that its sheet's head line
// begins with the name as it stands.
dumps::Bytes single_record(std::string_view name) {
    return dumps::one_single(dumps::single_named(name));
}

TEST(Driver, BannerPromptAndEmptyNameThenTheUserScreenBack) {
    Folder folder;
    Keys keys;
    keys << any_key << scenario::enter << any_key;
    Result r = run(keys, folder.path, run_from_user_screen);

    ASSERT_EQ(r.waits.size(), 3u) << "banner, prompt, message";
    Canvas banner;
    banner.desktop().popup(17, 7, 62, 15, popup_text, 1, popup_frame);
    banner.text(35, 9, "Vellumtone", popup_text)
        .text(34, 10, "Version 1.0", popup_text)
        .text(22, 11, "Parameter sheets of Kawai K1 patches", popup_text)
        .text(24, 12, "from its system-exclusive dumps", popup_text)
        .text(27, 13, "Press any key to continue", popup_text);
    EXPECT_TRUE(same_screen(banner, r.waits[0]));
    EXPECT_EQ(cursor_screen_column(r.waits[0]), 18);
    EXPECT_EQ(cursor_screen_row(r.waits[0]), 14);

    EXPECT_TRUE(same_screen(prompt_screen(), r.waits[1]));
    EXPECT_EQ(cursor_screen_column(r.waits[1]), 37);
    EXPECT_EQ(cursor_screen_row(r.waits[1]), 11);

    EXPECT_TRUE(same_screen(message_screen(28, "No input file selected"), r.waits[2]));
    EXPECT_TRUE(user_screen_restored(r));
}

// A name that does not open comes back in the next prompt, the cursor after
// it, to be mended; as often as the user needs.
TEST(Driver, AMistypedNameComesBackToBeMended) {
    Folder folder{{"good.syx", {}}};
    Keys keys;
    keys << any_key << "goo" << scenario::enter;
    const std::size_t first_message = keys.strokes.size();
    keys << any_key;
    const std::size_t second_prompt = keys.strokes.size();
    keys << "d" << scenario::enter;
    const std::size_t second_message = keys.strokes.size();
    keys << any_key;
    const std::size_t third_prompt = keys.strokes.size();
    keys << ".syx" << scenario::enter << any_key;
    keys << scenario::enter << any_key;  // the prompt once more: no name
    Result r = run(keys, folder.path);

    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    // The words it always had, then the name and why: 57 and 58 characters,
    // centred in the bar's 78 columns.
    const Canvas goo_not_opened =
        message_screen(10, "Could not open input file. goo: No such file or directory");
    const Canvas good_not_opened =
        message_screen(10, "Could not open input file. good: No such file or directory");
    EXPECT_TRUE(same_screen(goo_not_opened, r.waits[first_message]));
    EXPECT_TRUE(
        same_screen(prompt_screen().text(37, 11, "goo", popup_text), r.waits[second_prompt]))
        << "second prompt";
    EXPECT_EQ(cursor_screen_column(r.waits[second_prompt]), 40);
    EXPECT_TRUE(same_screen(good_not_opened, r.waits[second_message]));
    EXPECT_TRUE(
        same_screen(prompt_screen().text(37, 11, "good", popup_text), r.waits[third_prompt]))
        << "third prompt";
    // The empty file did open: the reader, not the prompt, complains, and
    // an empty prompt comes back for another name.
    EXPECT_EQ(message_row(r.waits[r.waits.size() - 3]),
              padded(22, "File doesn't match MIDIEX format.", 78));
    EXPECT_TRUE(same_screen(prompt_screen(), r.waits[r.waits.size() - 2])) << "fourth prompt";
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);
}

// The name scrolls sideways within the prompt's row: the prompt stays, the
// last 32 characters typed show with the cursor after them.
TEST(Driver, LongNameScrollsSidewaysAndIsTakenWhole) {
    const std::string name = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";  // 40 characters
    ASSERT_EQ(name.size(), 40u);
    Folder folder{{name, {}}};
    Keys keys = through_prompt(name);
    keys << any_key;
    Result r = run(keys, folder.path);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());

    // 32 characters: the row is full but for its last cell.
    const Snapshot& before_33rd = r.waits[1 + 32];
    EXPECT_EQ(text_at(before_33rd, 11, 11, 59), prompt + name.substr(0, 32) + " ");
    EXPECT_EQ(cursor_screen_column(before_33rd), 69);

    // The 33rd moves the name one column left; nothing wraps.
    const Snapshot& after_33rd = r.waits[1 + 33];
    EXPECT_EQ(text_at(after_33rd, 11, 11, 59), prompt + name.substr(1, 32) + " ");
    EXPECT_EQ(attribute_at(after_33rd, 69, 11), popup_text);
    EXPECT_EQ(char_at(after_33rd, 70, 11), 0xB3) << "the frame stays";
    EXPECT_EQ(char_at(after_33rd, 11, 10), 0xC4);
    EXPECT_EQ(cursor_screen_column(after_33rd), 69);
    EXPECT_EQ(cursor_screen_row(after_33rd), 11);

    const Snapshot& before_enter = r.waits[1 + 40];
    EXPECT_EQ(text_at(before_enter, 11, 11, 59), prompt + name.substr(8) + " ");
    EXPECT_EQ(cursor_screen_column(before_enter), 69);

    EXPECT_EQ(message_row(r.waits.back()), padded(22, "File doesn't match MIDIEX format.", 78))
        << "the whole 40-character name opened the file";
}

// A second Tab lists the names that match; 300 of them need 43 rows of
// seven, of which the room below the prompt shows ten. The view follows the
// current name down and stays while it moves within it; Enter takes that
// name and the screen under the list comes back.
TEST(Driver, ALongListOfNamesScrollsAndPutsTheScreenBack) {
    Folder folder;
    for (int i = 0; i < 300; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "p%03d.syx", i);
        scenario::write_file(folder.path + "/" + name, {});
    }
    Keys keys;
    keys << any_key << "p" << scenario::tab << scenario::tab;
    const std::size_t listed = keys.strokes.size();
    for (int i = 0; i < 10; ++i) keys << scenario::down;
    const std::size_t scrolled = keys.strokes.size();
    keys << scenario::up;
    const std::size_t moved_up = keys.strokes.size();
    keys << scenario::enter;
    const std::size_t taken = keys.strokes.size();
    keys << scenario::esc << scenario::enter << any_key;
    Result r = run(keys, folder.path);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());

    // Rows 14 to 23 inside the list's frame, names from column 4, ten
    // columns apiece.
    const auto row_of_names = [](int first) {
        std::string row;
        for (int i = first; i < first + 7; ++i) {
            char name[24];
            std::snprintf(name, sizeof name, "p%03d.syx  ", i);
            row += name;
        }
        return row;
    };
    struct Case {
        const char* what;
        std::size_t wait;
        int first_shown;  // the name at the list's top left
        int cursor_row;   // the screen row of the current name
    } cases[] = {
        {"listed", listed, 0, 14},
        {"ten rows down", scrolled, 7, 23},
        {"one row up", moved_up, 7, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Snapshot& s = r.waits[c.wait];
        EXPECT_EQ(text_at(s, 4, 14, 70), row_of_names(c.first_shown)) << scenario::dump(s);
        EXPECT_EQ(text_at(s, 4, 23, 70), row_of_names(c.first_shown + 63));
        EXPECT_EQ(cursor_screen_row(s), c.cursor_row);
        EXPECT_EQ(cursor_screen_column(s), 4);
        // The current name stands out from the one beside it.
        EXPECT_NE(attribute_at(s, 4, c.cursor_row), attribute_at(s, 14, c.cursor_row));
    }
    EXPECT_TRUE(same_screen(prompt_screen().text(37, 11, "p063.syx", popup_text), r.waits[taken]))
        << scenario::dump(r.waits[taken]);
    EXPECT_TRUE(r.ended);
}

// A file without a record gives its message and then the prompt again, for
// another name; an empty one ends the program.
TEST(Driver, EmptyFileIsNotAMidiexFileAndThePromptComesBack) {
    Folder folder{{"empty.syx", {}}, {"one.syx", single_record("ONLYSINGLE")}};
    Keys keys = through_prompt("empty.syx");
    keys << any_key;
    const std::size_t second_prompt = keys.strokes.size();
    keys << "one.syx" << scenario::enter << scenario::enter << any_key;
    Result r = run(keys, folder.path, run_from_user_screen);

    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    EXPECT_TRUE(same_screen(message_screen(22, "File doesn't match MIDIEX format."),
                            r.waits[second_prompt - 1]));
    EXPECT_TRUE(same_screen(prompt_screen(), r.waits[second_prompt]));
    EXPECT_EQ(text_at(r.waits.back(), 2, 2, 10), "ONLYSINGLE") << "the second file's sheet";
    EXPECT_TRUE(user_screen_restored(r));
}

// One record shown on the screen (Enter in the dialog, a key at the pause),
// then what follows it is told in one message before the program ends.
TEST(Driver, WhatFollowsAGoodRecordIsToldInOneMessage) {
    const dumps::Bytes record = single_record("ONLYSINGLE");
    dumps::Bytes without_closing(record.begin(), record.end() - 1);
    dumps::Bytes short_record = dumps::head(0x20, 0x00);
    short_record.insert(short_record.end(), 10, 0x41);
    struct Case {
        const char* what;
        dumps::Bytes file;
        const char* message;
    } cases[] = {
        {"a stray byte", dumps::join({record, {0x00}}), "Skipped 1 byte that is not a K1 dump"},
        {"a head of another function", dumps::join({record, dumps::head(0x22, 0x00)}),
         "Skipped 8 bytes that are not K1 dumps"},
        {"a record cut short", dumps::join({record, short_record}), "Record 2 is cut short"},
        {"nothing, not even the closing byte", without_closing, "Record 1 does not end with F7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder{{"d.syx", c.file}};
        Keys keys = through_prompt("d.syx");
        keys << scenario::enter << any_key << any_key;
        Result r = run(keys, folder.path);
        EXPECT_TRUE(r.ended);
        EXPECT_FALSE(r.out_of_keys) << "a second message or another sheet wanted a key";
        ASSERT_EQ(r.waits.size(), keys.strokes.size());
        EXPECT_EQ(text_at(r.waits[r.waits.size() - 2], 2, 2, 10), "ONLYSINGLE")
            << "the sheet at the pause";
        const std::string text = c.message;
        EXPECT_EQ(message_row(r.waits.back()), padded((78 - int(text.size())) / 2, text, 78));
    }
}

TEST(Driver, RecordsAreHandledInFileOrderEachWithItsOwnRun) {
    Folder folder{{"three.syx", dumps::join({single_record("FIRSTSNGL1"),
                                             dumps::one_multi(dumps::multi_named("SECONDMULT")),
                                             single_record("THIRDSNGL3")})}};
    Keys keys = through_prompt("three.syx");
    const std::size_t first = keys.strokes.size();
    for (int i = 0; i < 3; ++i) keys << scenario::enter << any_key;
    Result r = run(keys, folder.path);

    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    const char* names[] = {"FIRSTSNGL1", "SECONDMULT", "THIRDSNGL3"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        // The dialog of this record's run, then its sheet at the pause.
        EXPECT_EQ(char_at(r.waits[first + 2 * i], 7, 10), 0xDA);
        EXPECT_EQ(attribute_at(r.waits[first + 2 * i], 7, 10), popup_frame);
        EXPECT_EQ(text_at(r.waits[first + 2 * i + 1], 2, 2, 10), names[i]);
    }
    EXPECT_TRUE(r.ended);
}

// Each record's dialog opens over a clear desktop, as the first one's does:
// the sheet of the record before is gone.
TEST(Driver, EachRecordsDialogOpensOverAClearDesktop) {
    Folder folder{{"two.syx", dumps::join({single_record("FIRSTSNGL1"),
                                           dumps::one_multi(dumps::multi_named("SECONDMULT"))})}};
    Keys keys = through_prompt("two.syx");
    const std::size_t first = keys.strokes.size();
    for (int i = 0; i < 2; ++i) keys << scenario::enter << any_key;
    Result r = run(keys, folder.path);

    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    EXPECT_EQ(text_at(r.waits[first + 1], 2, 2, 10), "FIRSTSNGL1") << "the first sheet";
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "the first record's dialog" : "the second record's dialog");
        for (int row = 2; row <= 5; ++row)
            EXPECT_EQ(text_at(r.waits[first + 2 * i], 2, row, 78), std::string(78, ' '))
                << "row " << row;
    }
    EXPECT_TRUE(r.ended);
}

TEST(Driver, AOnePatchRecordAfterABankWritesOnlySlotZero) {
    Folder folder{{"mixed.syx", dumps::join({dumps::single_bank(dumps::numbered_singles()),
                                             single_record("LATERPATCH")})}};
    Keys keys = through_prompt("mixed.syx");
    const std::size_t grid = keys.strokes.size();
    keys << scenario::down << scenario::down << scenario::down << scenario::space;  // slot 3
    keys << scenario::down << scenario::down << scenario::space;                    // slot 5
    keys << scenario::enter << scenario::enter << any_key << any_key;               // two sheets
    keys << scenario::enter << any_key;                                             // one sheet
    Result r = run(keys, folder.path);

    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    EXPECT_NE(scenario::row_text(r.waits[grid + 9], 2).find("SINGLE 04"), std::string::npos);
    EXPECT_NE(scenario::row_text(r.waits[grid + 10], 2).find("SINGLE 06"), std::string::npos);
    EXPECT_EQ(text_at(r.waits[grid + 12], 2, 2, 10), "LATERPATCH");
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys) << "the bank's marks carried over to the next record";
}

TEST(Driver, MarksDoNotCarryOverToTheNextBank) {
    const dumps::Bytes bank = dumps::single_bank(dumps::numbered_singles());
    Folder folder{{"banks.syx", dumps::join({bank, bank})}};
    Keys keys = through_prompt("banks.syx");
    const std::size_t grid = keys.strokes.size();
    keys << scenario::down << scenario::space << scenario::enter;  // slot 1
    keys << scenario::enter << any_key;                            // its sheet
    keys << scenario::enter << any_key;  // the second bank, nothing marked
    Result r = run(keys, folder.path);

    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    EXPECT_EQ(attribute_at(r.waits[grid + 5], 11, 4), desktop_text) << "a fresh grid";
    EXPECT_EQ(message_row(r.waits[grid + 6]), padded(23, "No patches selected for display", 78));
    EXPECT_TRUE(r.ended);
}

// The key that ends the banner is answered there whole: a key without a
// character (F10, whose scan code is a 'D') types nothing into the prompt.
TEST(Driver, AKeyWithoutCharacterEndsTheBannerAndTypesNothing) {
    Folder folder{{"x.syx", {}}};
    Keys keys;
    keys << scenario::f10 << "x.syx" << scenario::enter << any_key;
    keys << scenario::enter << any_key;  // no name at the next prompt
    Result r = run(keys, folder.path);

    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    EXPECT_EQ(text_at(r.waits[2], 11, 11, 28), prompt + "x ");
    EXPECT_EQ(cursor_screen_column(r.waits[2]), 38);
    EXPECT_EQ(message_row(r.waits[r.waits.size() - 3]),
              padded(22, "File doesn't match MIDIEX format.", 78));
    EXPECT_TRUE(r.ended);
}

TEST(Driver, EscAtThePauseGivesTheUserScreenBack) {
    Folder folder{{"one.syx", single_record("ONLYSINGLE")}};
    Keys keys = through_prompt("one.syx");
    keys << scenario::enter << scenario::esc << any_key;
    Result r = run(keys, folder.path, run_from_user_screen);

    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    EXPECT_EQ(message_row(r.waits.back()), padded(26, "Remaining patches ignored", 78));
    EXPECT_TRUE(user_screen_restored(r));
}

}  // namespace
