#include "console/safe_text.h"

#include <cstring>

#include "console/cp437.h"
#include "console/utf8.h"

namespace {

bool printable(std::uint8_t byte) {
    return byte >= 0x20 && byte < 0x7F;
}

// The length of the run of printable ASCII at the start of `bytes`, taken
// eight bytes at a time: sheet text is almost all such bytes.
std::size_t printable_run(std::string_view bytes) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    std::size_t run = 0;
    while (run + 8 <= bytes.size()) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + run, 8);
        // A high bit in `below` marks a byte under 0x20 (when no byte has
        // its own high bit set); one in `above` a byte over 0x7E.
        const std::uint64_t below = (word - 0x20 * ones) & ~word & highs;
        const std::uint64_t above = ((word + (0x7F - 0x7E) * ones) | word) & highs;
        if ((below | above) != 0) break;
        run += 8;
    }
    while (run < bytes.size() && printable(static_cast<std::uint8_t>(bytes[run]))) ++run;
    return run;
}

// Appends `bytes`, those for which `keep` holds as they stand and every other
// byte as its glyph in UTF-8. `keep` holds for every printable byte, so runs
// of those are taken whole first.
template <typename Keep>
void append_kept(std::string& out, std::string_view bytes, Keep keep) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t run = at + printable_run(bytes.substr(at));
        while (run < bytes.size() && keep(static_cast<std::uint8_t>(bytes[run]))) ++run;
        out.append(bytes.data() + at, run - at);
        if (run == bytes.size()) break;
        utf8_append(out, cp437_to_unicode(static_cast<std::uint8_t>(bytes[run])));
        at = run + 1;
    }
}

}  // namespace

void append_glyphs(std::string& out, std::string_view bytes) {
    append_kept(out, bytes, printable);
}

void append_printed_for_terminal(std::string& out, std::string_view bytes) {
    append_kept(out, bytes, [](std::uint8_t byte) {
        return printable(byte) || byte == '\r' || byte == '\n' || byte == '\f' || byte == '\t';
    });
}

void append_name_for_terminal(std::string& out, std::string_view bytes) {
    while (!bytes.empty()) {
        char32_t code_point = 0;
        const std::size_t length = utf8_sequence(bytes, code_point);
        const bool control = code_point < 0x20 || (code_point >= 0x7F && code_point < 0xA0);
        if (length == 0 || control) {
            utf8_append(out, cp437_to_unicode(static_cast<std::uint8_t>(bytes[0])));
            bytes.remove_prefix(1);
        } else {
            out.append(bytes.data(), length);
            bytes.remove_prefix(length);
        }
    }
}
