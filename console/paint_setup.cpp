#include "console/paint_setup.h"

#include <termios.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "console/terminal_io.h"
#include "console/terminfo.h"

namespace {

// A parameterised capability, or none where the terminal does not have it:
// its literal pieces where it is of the common form, else filled in by the
// library each time.
NumberString parameterised(const char* name) {
    if (!terminfo_has(name)) return {};
    auto strings = std::make_shared<const TerminfoParameters>(name);
    if (strings->numbers() > 0)
        return NumberString::decimal(strings->prefix(), strings->middle(), strings->suffix(),
                                     strings->numbers(), strings->increments() ? 1 : 0);
    return NumberString([strings](int first, int second) { return strings->fill(first, second); });
}

// The strings that set each of the screen's colours (0 to 15) as the
// foreground and as the background, each worked out when first needed: a
// rendition change is the painter's commonest piece.
constexpr int colour_count = 16;
struct ColourStrings {
    const char* name = nullptr;  // setaf, setab, setf or setb
    bool pc_order = false;       // setf and setb number the colours as the PC does
    std::array<std::string, colour_count> strings;
    std::array<bool, colour_count> known{};

    const std::string& of(int colour) {
        static const std::string none;
        if (colour < 0 || colour >= colour_count) return none;
        const auto at = static_cast<std::size_t>(colour);
        if (!known[at]) {
            // In the PC's order red and blue swap places.
            const int number = pc_order ? pc_order_colour(colour) : colour;
            strings[at] = terminfo_fill(name, number);
            known[at] = true;
        }
        return strings[at];
    }
};
ColourStrings foreground_strings;
ColourStrings background_strings;

// The painter's strings that take a count or a place, by their names.
struct CountedString {
    NumberString PaintStrings::*field;
    const char* name;
};
constexpr CountedString counted_strings[] = {
    {&PaintStrings::column, "hpa"}, {&PaintStrings::row, "vpa"},  {&PaintStrings::right, "cuf"},
    {&PaintStrings::left, "cub"},   {&PaintStrings::down, "cud"}, {&PaintStrings::up, "cuu"},
    {&PaintStrings::erase, "ech"},
};

// The painter's strings that take nothing, by their names.
struct PlainString {
    std::string PaintStrings::*field;
    const char* name;
};
constexpr PlainString plain_strings[] = {
    {&PaintStrings::line_start, "cr"},
    {&PaintStrings::back, "cub1"},
    {&PaintStrings::clear_line, "el"},
    {&PaintStrings::clear_all, "clear"},
    {&PaintStrings::reset, "sgr0"},
    {&PaintStrings::bold, "bold"},
    {&PaintStrings::blink, "blink"},
    {&PaintStrings::reverse, "rev"},
    {&PaintStrings::standout, "smso"},
    {&PaintStrings::underline, "smul"},
    {&PaintStrings::enter_line_drawing, "smacs"},
    {&PaintStrings::leave_line_drawing, "rmacs"},
    {&PaintStrings::hide_cursor, "civis"},
};

// The colours' strings: setaf and setab, else setf and setb, which number
// the colours as the PC does.
void add_colour_strings(PaintStrings& p) {
    foreground_strings = ColourStrings{};
    background_strings = ColourStrings{};
    const bool ansi = terminfo_has("setaf");
    foreground_strings.name = ansi ? "setaf" : "setf";
    background_strings.name = ansi ? "setab" : "setb";
    foreground_strings.pc_order = background_strings.pc_order = !ansi;
    if (terminfo_has(foreground_strings.name))
        p.foreground = [](int c) { return foreground_strings.of(c); };
    if (terminfo_has(background_strings.name))
        p.background = [](int c) { return background_strings.of(c); };
}

// The type's line feed (cud1) where it goes straight down: only while the
// terminal's line does not turn it into a new line.
std::string line_down() {
    termios modes{};
    const std::string down = terminfo_string("cud1");
    const bool translated = ::tcgetattr(terminal_output_fd, &modes) != 0 ||
                            ((modes.c_oflag & OPOST) && (modes.c_oflag & ONLCR));
    return down != "\n" || !translated ? down : std::string();
}

}  // namespace

RenditionRules terminal_rendition_rules() {
    TerminalLooks looks;
    looks.colours = terminfo_number("colors");
    looks.pairs = terminfo_number("pairs");
    looks.sets_colours = (terminfo_has("setaf") && terminfo_has("setab")) ||
                         (terminfo_has("setf") && terminfo_has("setb"));
    looks.reverse = terminfo_has("rev");
    looks.standout = terminfo_has("smso");
    looks.underline = terminfo_has("smul");
    looks.bold = terminfo_has("bold");
    return rendition_rules(looks);
}

PaintStrings terminal_paint_strings(bool colours, bool very_visible_cursor) {
    PaintStrings p;
    p.move_to = parameterised("cup");
    // The type's rep (repeat the last character) is never used: it is often
    // wrong for the terminal at hand (tmux and screen under a TERM of
    // xterm-256color, macOS Terminal), which then drops the repeated cells.
    for (const CountedString& counted : counted_strings)
        p.*counted.field = parameterised(counted.name);
    if (colours) add_colour_strings(p);
    for (const PlainString& plain : plain_strings) p.*plain.field = terminfo_string(plain.name);
    p.line_down = line_down();
    p.show_cursor = very_visible_cursor ? terminfo_string("cvvis") : terminfo_string("cnorm");
    const bool margins = terminfo_flag("am");
    const bool pending = terminfo_flag("xenl");
    p.wrap_pending = margins && pending;
    p.last_cell_scrolls = margins && !pending;
    // GNU screen (which names its windows in STY) erases in its own colours
    // unless told otherwise, whatever type a user gives its windows.
    p.erase_in_colour = terminfo_flag("bce") && std::getenv("STY") == nullptr;
    return p;
}
