// Completing names in a folder the test makes: one match, several, a
// folder, the home folder, hidden entries, names that are not UTF-8; and the
// window of names to pick from.
#include "ui/file_completion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/console/console_fixture.h"
#include "tests/support/scenario.h"

namespace {

class Completing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::getcwd(before_, sizeof before_), before_);
        for (const char* name : {"bank_singles.syx", "bank_multis.syx", "brass.syx", ".hidden.syx",
                                 "caf\xC3\xA9_1.syx", "caf\xC3\xA9_2.syx", "caf\xC3\xA8.syx"})
            scenario::write_file(dir_.path() + "/" + name, {});
        for (const char* name : {"dumps", "dumps/old", ".config"})
            ASSERT_EQ(::mkdir((dir_.path() + "/" + name).c_str(), 0700), 0);
        scenario::write_file(dir_.path() + "/dumps/k1.syx", {});
        ASSERT_EQ(::symlink("dumps", (dir_.path() + "/linked").c_str()), 0);
        ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
        const char* home = std::getenv("HOME");
        home_ = home != nullptr ? home : "";
        ::setenv("HOME", (dir_.path() + "/dumps").c_str(), 1);
    }
    void TearDown() override {
        ASSERT_EQ(::chdir(before_), 0);
        ::setenv("HOME", home_.c_str(), 1);
    }
    scenario::TempDir dir_;
    char before_[4096] = {};
    std::string home_;
};

std::vector<std::string> names(const Completion& c) {
    std::vector<std::string> out;
    for (const FolderEntry& e : c.matches) out.push_back(e.name + (e.folder ? "/" : ""));
    return out;
}

TEST_F(Completing, AsAShellDoes) {
    struct Case {
        const char* what;
        std::string typed;
        std::string completed;
        std::vector<std::string> matches;
    };
    const Case cases[] = {
        {"one match", "br", "brass.syx", {"brass.syx"}},
        {"several: what they share", "ba", "bank_", {"bank_multis.syx", "bank_singles.syx"}},
        {"several with nothing to add", "bank_", "bank_", {"bank_multis.syx", "bank_singles.syx"}},
        {"a folder gets its slash", "du", "dumps/", {"dumps/"}},
        {"a link to a folder too", "lin", "linked/", {"linked/"}},
        {"inside a folder", "dumps/", "dumps/", {"k1.syx", "old/"}},
        {"inside a folder, one match", "dumps/k", "dumps/k1.syx", {"k1.syx"}},
        {"no match", "zz", "zz", {}},
        {"a folder that is not there", "nowhere/x", "nowhere/x", {}},
        {"shared in whole characters",
         "caf",
         "caf",
         {"caf\xC3\xA8.syx", "caf\xC3\xA9_1.syx", "caf\xC3\xA9_2.syx"}},
        {"UTF-8 names", "caf\xC3\xA9", "caf\xC3\xA9_", {"caf\xC3\xA9_1.syx", "caf\xC3\xA9_2.syx"}},
        {"hidden only for a dot", ".", ".", {".config/", ".hidden.syx"}},
        {"hidden, one match", ".h", ".hidden.syx", {".hidden.syx"}},
        {"the home folder", "~", "~/", {"~/"}},
        {"in the home folder", "~/", "~/", {"k1.syx", "old/"}},
        {"in the home folder, one match", "~/o", "~/old/", {"old/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Completion completion = complete_file_name(c.typed);
        EXPECT_EQ(completion.completed, c.completed);
        EXPECT_EQ(names(completion), c.matches);
    }
    // Nothing typed lists the visible entries only.
    EXPECT_EQ(complete_file_name("").matches.size(), 8u);
}

TEST_F(Completing, TildeStandsForTheHomeFolderOnlyAtTheStart) {
    const std::string home = dir_.path() + "/dumps";
    EXPECT_EQ(expand_home("~"), home);
    EXPECT_EQ(expand_home("~/k1.syx"), home + "/k1.syx");
    EXPECT_EQ(expand_home("~k1.syx"), "~k1.syx");
    EXPECT_EQ(expand_home("a/~/b"), "a/~/b");
    EXPECT_EQ(expand_home("k1.syx"), "k1.syx");
}

// Names are matched by their bytes but shared in whole characters: where a
// name that is not UTF-8 holds the typed text's last byte alone and another
// name has it as the start of a character, they share less than was typed.
// Tab then keeps what was typed, all of it.
TEST_F(Completing, NamesThatAreNotUtf8NeverShortenWhatWasTyped) {
    ASSERT_EQ(::mkdir((dir_.path() + "/odd").c_str(), 0700), 0);
    for (const std::string name : {"x\xC3\xA9.syx",
                                   "x\xC3"
                                   "b1.syx",
                                   "x\xC3"
                                   "b2.syx"})
        scenario::write_file(dir_.path() + "/odd/" + name, {});
    const std::string typed = "odd/x\xC3";
    const Completion completion = complete_file_name(typed);
    EXPECT_EQ(completion.completed, typed);
    EXPECT_EQ(completion.matches.size(), 3u);
    // At Tab: the text stays as it was, nothing completed.
    std::string before = typed;
    EXPECT_FALSE(complete_at_tab(before, false));
    EXPECT_EQ(before, typed);
    // One byte less is shared by all: nothing to add, nothing taken away.
    EXPECT_EQ(complete_file_name("odd/x").completed, "odd/x");
}

// The window of names after a second Tab: pick_from_list with the keys of
// the console's scripted keyboard.
class NameList : public console_test::ConsoleTest {
protected:
    int pick(const std::vector<std::string>& names, const scenario::Keys& strokes) {
        keys(strokes);
        return pick_from_list(names);
    }
};

// Names of 30 characters stand in two columns of the window's 74; of 40,
// in one.
std::vector<std::string> names_of(int count, int length) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i)
        out.push_back(std::string(static_cast<std::size_t>(length - 1), 'a') +
                      static_cast<char>('0' + i));
    return out;
}

TEST_F(NameList, DownOnTheLastRowStaysThereAndEnterTakesThatName) {
    using scenario::down;
    using scenario::enter;
    using scenario::right;
    struct Case {
        const char* what;
        int count;
        int length;
        scenario::Keys keys;
        int taken;
    };
    const Case cases[] = {
        {"two columns, first of the last row", 4, 30, scenario::Keys{} << down << down << enter, 2},
        {"two columns, second of the last row", 4, 30,
         scenario::Keys{} << right << down << down << enter, 3},
        {"a last row that is not full", 3, 30, scenario::Keys{} << right << down << enter, 1},
        {"one column", 3, 40, scenario::Keys{} << down << down << down << down << enter, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pick(names_of(c.count, c.length), c.keys), c.taken);
    }
}

// As the window's help says, Tab moves on to the next name, as Right does:
// along the row, on to the next row, and no further than the last.
TEST_F(NameList, TabMovesToTheNextName) {
    using scenario::enter;
    using scenario::tab;
    struct Case {
        const char* what;
        scenario::Keys keys;
        int taken;
    };
    const Case cases[] = {
        {"along the row", scenario::Keys{} << tab << enter, 1},
        {"on to the next row", scenario::Keys{} << tab << tab << enter, 2},
        {"no further than the last", scenario::Keys{} << tab << tab << tab << tab << tab << enter,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pick(names_of(3, 30), c.keys), c.taken);
    }
}

}  // namespace
