// Splitting what the terminal sends into units of input for the key decoder
// (keymap.h): a key's string of the terminal's, or a character in the
// locale's character set. Pure: the key reader holds the bytes, asks what
// the front of them makes, and waits for more bytes where this says to
// (each time for at most the escape delay).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <string_view>
#include <vector>

#include "console/keymap.h"

// What the splitter keeps between calls: the state of the locale's
// multibyte decoding, and whether a character begun is being waited for
// (its bytes already ruled out as a key's string).
struct InputSplitter {
    std::mbstate_t state{};
    bool in_character = false;
};

// What the front of the bytes makes.
struct InputPiece {
    enum class Kind : std::uint8_t {
        none,  // there are no bytes
        wait,  // the start of a key's string or of a character: wait for more
        unit,  // `input`, made of the first `length` bytes
    };
    Kind kind;
    TerminalInput input;
    std::size_t length;
};

// The piece at the front of `bytes`. `waited_out` says that the wait after
// the last `wait` brought no more bytes: a key's string begun is then taken
// as far as it goes (or not at all), and the bytes of a character begun
// stand each for itself. A key's string wins over a character; of key
// strings that begin one another, the longest.
InputPiece split_input(InputSplitter& splitter, const std::vector<KeySequence>& sequences,
                       std::string_view bytes, bool waited_out);
