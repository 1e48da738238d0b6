// read_key's codes, with a scripted keyboard.

#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/console/console_fixture.h"

namespace console_test {
namespace {

using ReadKey = ConsoleTest;

// A key with a character gives that character; one without gives its scan code plus 0x80, so 0x3B
// becomes 0xBB and 0x86 becomes 0x106, which no longer fits a byte. The ranges overlap: F10 is
// 0x44 + 0x80 = 196, the same code as character 196.
TEST_F(ReadKey, CodesOfTheKeys) {
    struct Case {
        KeyStroke key;
        std::int16_t code;
    };
    const Case cases[] = {
        {enter, key_enter},    {esc, key_esc},        {{32, 0x39}, key_space},
        {{'1', 0x02}, 0x31},   {{'2', 0x03}, 0x32},   {{0, 0x44}, key_f10},
        {{0, 0x48}, key_up},   {{0, 0x4B}, key_left}, {{0, 0x4D}, key_right},
        {{0, 0x50}, key_down}, {{0, 0x3B}, 0xBB},     {{0, 0x86}, 0x106},
        {{0, 0}, 0x80},        {{196, 0}, key_f10},   {{0xFF, 0}, 0xFF},
        {{'a', 0x1E}, 'a'},    {backspace, 8},        {tab, 9},
    };
    std::vector<KeyStroke> strokes;
    for (const Case& c : cases) strokes.push_back(c.key);
    keys(strokes);
    for (const Case& c : cases)
        EXPECT_EQ(read_key(), c.code) << int(c.key.character) << "/" << int(c.key.scan);
    EXPECT_EQ(script.screens_at_wait.size(), std::size(cases)) << "one blocking wait per key";
}

// The Left key's scan code stays pending in con_read_key while read_key goes to the device and
// takes Enter. The last read still finds 0x4B, so mixing the two functions can deliver keys out of
// order.
TEST_F(ReadKey, DoesNotShareThePendingScanCodeOfConReadKey) {
    keys({left, enter});
    EXPECT_EQ(con_read_key(), 0);
    EXPECT_EQ(read_key(), key_enter);
    EXPECT_EQ(con_read_key(), 0x4B);
}

TEST_F(ReadKey, NoDeviceReadsEnter) {
    con_attach_device(nullptr);
    EXPECT_EQ(read_key(), key_enter);
    con_attach_device(scripted_device());
}

}  // namespace
}  // namespace console_test
