// Completing names in a folder the test makes: one match, several, a
// folder, the home folder, hidden entries.
#include "ui/file_completion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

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

}  // namespace
