/*
 * Turns what a terminal can show into rules, and the rules into a rendition for each attribute
 * byte. rendition_rules settles the choices once, rendition_of applies them to one attribute, and
 * rendition_table does so for all 256. Nothing here keeps state, so equal looks give equal tables.
 */
#include "console/renditions.h"

RenditionRules rendition_rules(const TerminalLooks& looks) {
    RenditionRules rules;
    rules.colours = looks.colours >= 0 && looks.pairs >= 0 && looks.sets_colours;
    rules.bright_colours = rules.colours && looks.colours >= 16;
    // In colour the two video fields keep their defaults, since rendition_of does not read them
    // then.
    if (rules.colours) return rules;
    std::uint8_t has = video_normal;
    if (looks.reverse) has |= video_reverse;
    if (looks.standout) has |= video_standout;
    if (looks.underline) has |= video_underline;
    if (looks.bold) has |= video_bold;
    rules.light_background = (has & video_reverse)    ? video_reverse
                             : (has & video_standout) ? video_standout
                                                      : (has & video_underline);
    // Underline never does both jobs: with underline alone, the light background takes it and a
    // bright foreground stays normal.
    rules.bright_foreground = (has & video_bold) ? video_bold
                              : (rules.light_background != video_underline)
                                  ? (has & video_underline)
                                  : video_normal;
    return rules;
}

int terminal_colour(int pc_colour) {
    // The PC puts blue in bit 0 and red in bit 2, ANSI the other way round;
    // the swap is its own inverse.
    return pc_order_colour(pc_colour & 7);
}

int pc_order_colour(int colour) {
    // Bits 1 and 3 stay while bits 0 and 2 change places: 1 becomes 4, 3 becomes 6, 12 becomes 9.
    return (colour & ~5) | ((colour & 1) << 2) | ((colour & 4) >> 2);
}

Rendition rendition_of(std::uint8_t attribute, const RenditionRules& rules) {
    Rendition r;
    r.blink = (attribute & 0x80) != 0;
    const bool bright = (attribute & 8) != 0;
    if (rules.colours) {
        // Attribute 0x1E with 16 colours: 6 swaps to 3 and brightness adds 8, giving 11;
        // background 1 becomes 4.
        r.foreground = static_cast<std::int16_t>(terminal_colour(attribute & 7) +
                                                 (bright && rules.bright_colours ? 8 : 0));
        r.background = static_cast<std::int16_t>(terminal_colour((attribute >> 4) & 7));
        r.bold = bright && !rules.bright_colours;
        return r;
    }
    auto apply = [&r](std::uint8_t video) {
        if (video & video_reverse) r.reverse = true;
        if (video & video_standout) r.standout = true;
        if (video & video_underline) r.underline = true;
        if (video & video_bold) r.bold = true;
    };
    if (((attribute >> 4) & 7) >= 2) apply(rules.light_background);
    if (bright) apply(rules.bright_foreground);
    return r;
}

RenditionTable rendition_table(const RenditionRules& rules) {
    RenditionTable table{};
    for (int attribute = 0; attribute < 256; ++attribute)
        table[static_cast<std::size_t>(attribute)] =
            rendition_of(static_cast<std::uint8_t>(attribute), rules);
    return table;
}
