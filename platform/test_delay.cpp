/*
 * Reads a delay override from the environment digit by digit, without skipping blanks or signs.
 */
#include "platform/test_delay.h"

#include <cstdlib>

int test_delay_ms(const char* variable, int default_ms) {
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == '\0') return default_ms;
    long value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return default_ms;
        value = value * 10 + (*c - '0');
        // Checked per digit, so value stays small: with default 1000, "99999" stops at 9999.
        if (value > default_ms) return default_ms;
    }
    return value >= 1 ? static_cast<int>(value) : default_ms;
}
