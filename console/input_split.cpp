/*
 * Takes one unit off the front of the bytes, trying the key strings first and then mbrtowc. It
 * removes nothing itself: the caller erases `length` bytes after a unit, and after a wait calls
 * again with the same bytes and any that followed.
 */
#include "console/input_split.h"

namespace {

InputPiece unit(TerminalInput input, std::size_t length) {
    return {InputPiece::Kind::unit, input, length};
}

}  // namespace

InputPiece split_input(InputSplitter& splitter, const std::vector<KeySequence>& sequences,
                       std::string_view bytes, bool waited_out) {
    if (bytes.empty()) return {InputPiece::Kind::none, quiet(), 0};
    if (!splitter.in_character) {
        const SequenceMatch match = match_key_sequence(sequences, bytes, waited_out);
        if (match.kind == SequenceMatch::Kind::partial) return {InputPiece::Kind::wait, quiet(), 0};
        if (match.kind == SequenceMatch::Kind::key) return unit(named(match.key), match.length);
        // Not a key's string: a character, whose own wait has not begun.
        waited_out = false;
    }
    wchar_t wide = 0;
    // Decodes on a copy, because an unfinished character is offered again from its first byte;
    // keeping the advanced state would count those bytes twice.
    std::mbstate_t state = splitter.state;
    const std::size_t length = std::mbrtowc(&wide, bytes.data(), bytes.size(), &state);
    const bool begun = length == static_cast<std::size_t>(-2);
    if (begun && !waited_out) {
        splitter.in_character = true;
        return {InputPiece::Kind::wait, quiet(), 0};
    }
    splitter.in_character = false;
    if (begun || length == static_cast<std::size_t>(-1)) {
        // Not a character of the locale's set: the byte as it is.
        splitter.state = std::mbstate_t{};
        return unit(typed(static_cast<unsigned char>(bytes[0])), 1);
    }
    splitter.state = state;
    // mbrtowc returns 0 for a NUL, which still occupies one byte; a length of 0 would leave it at
    // the front for good.
    return unit(typed(static_cast<char32_t>(wide)), length == 0 ? 1 : length);
}
