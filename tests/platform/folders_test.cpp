// The user's home folder, as Tab completion's "~/" and the devices file's
// ~/.config find it: HOME where it is a full path, else the password
// database's entry.
#include "platform/folders.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

class HomeFolder : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* home = std::getenv("HOME"); home != nullptr) saved_ = home;
        const passwd* entry = ::getpwuid(::getuid());
        if (entry != nullptr && entry->pw_dir != nullptr) database_ = entry->pw_dir;
    }
    void TearDown() override {
        if (saved_)
            ::setenv("HOME", saved_->c_str(), 1);
        else
            ::unsetenv("HOME");
    }
    std::optional<std::string> saved_;
    std::string database_;
};

TEST_F(HomeFolder, HomeWhereItIsAFullPathElseThePasswordDatabase) {
    struct Case {
        const char* home;  // null: not set
        bool from_home;    // HOME is taken; else the database's entry
    };
    const Case cases[] = {
        {"/home/someone", true},
        {"/", true},
        {"/tmp/with space/", true},
        {nullptr, false},
        {"", false},
        {"relative/folder", false},
        {"~", false},
        {".", false},
        {" /home/someone", false},
    };
    for (const Case& c : cases) {
        if (c.home != nullptr)
            ::setenv("HOME", c.home, 1);
        else
            ::unsetenv("HOME");
        EXPECT_EQ(home_folder(), c.from_home ? std::string(c.home) : database_)
            << (c.home != nullptr ? c.home : "(not set)");
    }
}

}  // namespace
