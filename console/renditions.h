// How the screen's attributes look on the terminal: the rendition of each PC
// attribute, from what the terminal's type can show. With colours, the PC's
// colours in the terminal's numbers; without, video attributes that keep the
// screen's layers apart, as on a monochrome monitor. Pure.
#pragma once

#include <array>
#include <cstdint>

#include "console/paint.h"

// Video attributes that stand in for colours, as bits.
enum VideoBits : std::uint8_t {
    video_normal = 0,
    video_reverse = 1,
    video_standout = 2,
    video_underline = 4,
    video_bold = 8,
};

// What the terminal's type can show, as its terminfo entry says.
struct TerminalLooks {
    int colours = -1;           // its number of colours; negative: none
    int pairs = -1;             // its number of colour pairs; negative: none
    bool sets_colours = false;  // it can set both the foreground and the background
    bool reverse = false;       // rev
    bool standout = false;      // smso
    bool underline = false;     // smul
    bool bold = false;          // bold
};

// How attributes are rendered on one terminal.
struct RenditionRules {
    bool colours = false;                           // in colour
    bool bright_colours = false;                    // a bright foreground as colours 8 to 15
    std::uint8_t light_background = video_reverse;  // without colours: for red and lighter
    std::uint8_t bright_foreground = video_bold;    // without colours: for colours 8 to 15

    bool operator==(const RenditionRules&) const = default;
};

// The rules for a terminal that looks like `looks`: colours where it has a
// number of colours and of pairs and a way to set both; bright colours from
// 16. Without colours: reverse video, else standout, else underline for a
// light background; bold, else underline if that is still free, for a
// bright foreground.
RenditionRules rendition_rules(const TerminalLooks& looks);

// The terminal's colour number (ANSI order) of the PC colour `pc_colour`
// (0 to 7).
int terminal_colour(int pc_colour);

// The number of colour `colour` (ANSI order, 0 to 15) in the order of the
// PC, in which terminfo's setf and setb number them: red and blue swap.
int pc_order_colour(int colour);

// The rendition of the PC attribute `attribute`. With colours: its colours,
// a bright foreground as colours 8 to 15 where the terminal has 16, else
// bold; blink. Without colours the dark backgrounds (black, and the
// desktop's blue) are the terminal's own, the lighter ones (the windows'
// red, the marks' light grey) the light background's video; a bright
// foreground gets the bright foreground's. So a marked name, the message bar
// and the dialogs stand out from the desktop.
Rendition rendition_of(std::uint8_t attribute, const RenditionRules& rules);

// The renditions of all 256 attributes.
using RenditionTable = std::array<Rendition, 256>;
RenditionTable rendition_table(const RenditionRules& rules);
