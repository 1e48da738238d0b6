// A delay the tests may shorten through the environment: only a plain
// number of milliseconds from 1 up to the program's own delay is taken;
// anything else leaves the program's delay as it is, so that a stray or
// mistyped setting can never make the program wait longer, or not at all.
#include "platform/test_delay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace {

constexpr const char* variable = "VELLUMTONE_TEST_SOME_DELAY_MS";

struct Setting {
    const char* name;
    const char* value;  // nullptr: not set
    int delay_ms;
};

void PrintTo(const Setting& setting, std::ostream* out) {
    *out << setting.name;
}

class TestDelay : public ::testing::TestWithParam<Setting> {
protected:
    void TearDown() override { ::unsetenv(variable); }
};

TEST_P(TestDelay, IsTakenOnlyWhenItShortensTheDelay) {
    const Setting& setting = GetParam();
    if (setting.value == nullptr)
        ::unsetenv(variable);
    else
        ::setenv(variable, setting.value, 1);
    EXPECT_EQ(test_delay_ms(variable, 1000), setting.delay_ms)
        << (setting.value == nullptr ? "(not set)" : setting.value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, TestDelay,
    ::testing::Values(Setting{"NotSet", nullptr, 1000}, Setting{"Empty", "", 1000},
                      Setting{"Shorter", "20", 20}, Setting{"One", "1", 1},
                      Setting{"JustShorter", "999", 999}, Setting{"TheDefault", "1000", 1000},
                      Setting{"Zero", "0", 1000}, Setting{"Longer", "1001", 1000},
                      Setting{"Negative", "-5", 1000}, Setting{"Signed", "+5", 1000},
                      Setting{"LeadingBlank", " 20", 1000}, Setting{"WithUnit", "20ms", 1000},
                      Setting{"Hexadecimal", "0x10", 1000},
                      Setting{"Huge", "99999999999999999999999", 1000}),
    [](const ::testing::TestParamInfo<Setting>& info) { return std::string(info.param.name); });

}  // namespace
