// Print files across the records of one run: a file this run has written is
// added to, a file that was there before is cut only when the user says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "output/sheets.h"
#include "tests/scenario/helpers.h"
#include "tests/support/demo_patches.h"

namespace {

using namespace scenes;
using demo_patches::printed;
using scenario::cursor_screen_column;
using scenario::read_file;
using scenario::run;
using scenario::text_at;

const std::string overwrite_question = "File exists. Overwrite? (Y/N)";

dumps::Bytes example(const std::string& name) {
    return read_file(std::string(VELLUMTONE_SOURCE_DIR) + "/examples/" + name);
}

// The patches of a bank record, cut out of its bytes: the 8-byte head, then
// 32 patches of `size` bytes.
template <typename Record>
std::vector<Record> bank_patches(const dumps::Bytes& record) {
    std::vector<Record> patches(32);
    for (std::size_t i = 0; i < 32; ++i)
        std::copy_n(record.begin() + 8 + static_cast<std::ptrdiff_t>(i * patches[i].size()),
                    patches[i].size(), patches[i].begin());
    return patches;
}

// The dialog's keys that print, one sheet to a page, to the file `name`.
Keys print_to(const std::string& name) {
    Keys keys;
    keys << scenario::space << scenario::enter;  // Output: Print
    for (int i = 0; i < 5; ++i) keys << scenario::space;
    keys << scenario::enter << scenario::enter;  // Device: File; one per page
    return keys << name << scenario::enter;
}

std::string text_of(const std::string& path) {
    const dumps::Bytes bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(PrintFile, TheThreeBanksGivenOneFileNameAllLandInIt) {
    const dumps::Bytes singles = example("bank_singles.syx");
    const dumps::Bytes multis = example("bank_multis.syx");
    Folder folder{{"three_banks.syx", dumps::join({singles, singles, multis})}};
    Keys keys = through_prompt("three_banks.syx");
    for (int bank = 0; bank < 3; ++bank) {
        keys << scenario::f10 << scenario::enter;  // every name marked
        for (KeyStroke key : print_to("sheets.txt").strokes) keys << key;
    }
    Result r = run(keys, folder.path);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys) << "a question or a message came";
    EXPECT_EQ(r.waits.size(), keys.strokes.size());

    std::string expected;
    for (int bank = 0; bank < 2; ++bank)
        for (const SingleRecord& patch : bank_patches<SingleRecord>(singles))
            expected += printed(single_sheet_lines(patch)) + "\f";
    for (const MultiRecord& patch : bank_patches<MultiRecord>(multis))
        expected += printed(multi_sheet_lines(patch)) + "\f";
    const std::string written = text_of(folder.path + "/sheets.txt");
    EXPECT_EQ(std::count(written.begin(), written.end(), '\f'), 96);
    EXPECT_EQ(written, expected);
}

// A print file that was there before the run: the question comes once; N
// goes back to the file-name field with the name to mend, Y cuts the file,
// and the next record's sheets are added to what this run wrote.
TEST(PrintFile, AFileThatWasThereIsCutOnlyAfterAskingOnce) {
    const SingleRecord first = dumps::single_named("FIRST SNGL");
    const SingleRecord second = dumps::single_named("SECONDSNGL");
    const dumps::Bytes old_text = {'K', 'E', 'E', 'P', '\n'};
    Folder folder{{"two.syx", dumps::join({dumps::one_single(first), dumps::one_single(second)})},
                  {"old.txt", old_text},
                  {"kept.txt", old_text}};

    Keys keys = through_prompt("two.syx");
    for (KeyStroke key : print_to("kept.txt").strokes) keys << key;
    const std::size_t question = keys.strokes.size();
    keys << "n";
    const std::size_t back_in_field = keys.strokes.size();
    keys << scenario::backspace << scenario::backspace << scenario::backspace << scenario::backspace
         << scenario::backspace << scenario::backspace << scenario::backspace << scenario::backspace
         << "old.txt" << scenario::enter;
    const std::size_t second_question = keys.strokes.size();
    keys << "x"
         << "Y";  // any other key is no answer
    // The second record to the same file: no question.
    for (KeyStroke key : print_to("old.txt").strokes) keys << key;
    Result r = run(keys, folder.path);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());

    EXPECT_EQ(message_row(r.waits[question]), padded(24, overwrite_question, 78));
    EXPECT_EQ(text_at(r.waits[question], 8, 14, 20), "File name: kept.txt ") << "the dialog stays";
    EXPECT_EQ(text_at(r.waits[back_in_field], 8, 14, 20), "File name: kept.txt ");
    EXPECT_EQ(text_at(r.waits[back_in_field], 2, 24, 10), std::string(10, ' ')) << "bar gone";
    EXPECT_EQ(cursor_screen_column(r.waits[back_in_field]), 19 + 8);
    EXPECT_EQ(message_row(r.waits[second_question]), padded(24, overwrite_question, 78));
    EXPECT_EQ(message_row(r.waits[second_question + 1]), padded(24, overwrite_question, 78));

    EXPECT_EQ(read_file(folder.path + "/kept.txt"), old_text);
    EXPECT_EQ(text_of(folder.path + "/old.txt"), printed(single_sheet_lines(first)) + "\f" +
                                                     printed(single_sheet_lines(second)) + "\f");
}

// Esc at the question is N.
TEST(PrintFile, EscAtTheQuestionKeepsTheFile) {
    const dumps::Bytes old_text = {'K', 'E', 'E', 'P'};
    Folder folder{{"one.syx", dumps::one_single(dumps::single_named("ONLYSINGLE"))},
                  {"old.txt", old_text}};
    Keys keys = through_prompt("one.syx");
    for (KeyStroke key : print_to("old.txt").strokes) keys << key;
    keys << scenario::esc;                                // at the question
    keys << scenario::esc << scenario::enter << any_key;  // a cleared name: the screen
    Result r = run(keys, folder.path);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.out_of_keys);
    ASSERT_EQ(r.waits.size(), keys.strokes.size());
    EXPECT_EQ(text_at(r.waits.back(), 2, 2, 10), "ONLYSINGLE") << "the sheet on the screen";
    EXPECT_EQ(read_file(folder.path + "/old.txt"), old_text);
}

}  // namespace
