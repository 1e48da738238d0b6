// The text of the single and multi patch sheets, line by line. Values sit in
// fixed five-column cells; a source that is not in use, or a section that is
// off, is a cell of five blanks. The writers add the line ends.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "dumpfile/multi.h"
#include "dumpfile/single.h"
#include "output/sheets.h"

namespace {

constexpr std::string_view blank_cell = "     ";
constexpr std::size_t sheet_width = 80;

// The "%5d" cells of every value a record can give, formatted once: a sheet
// holds about a hundred of them and a batch run writes thousands of sheets.
constexpr int cached_low = -512;
constexpr int cached_high = 511;
constexpr int cell_width = 5;

struct NumberCells {
    std::array<std::array<char, cell_width>, cached_high - cached_low + 1> cells;
    NumberCells() {
        char text[16];
        for (int value = cached_low; value <= cached_high; ++value) {
            std::snprintf(text, sizeof(text), "%5d", value);
            std::memcpy(cells[value - cached_low].data(), text, cell_width);
        }
    }
};

void append_cell(std::string& line, int value) {
    static const NumberCells number_cells;
    if (value >= cached_low && value <= cached_high) {
        line.append(number_cells.cells[value - cached_low].data(), cell_width);
        return;
    }
    char cell[16];
    const int length = std::snprintf(cell, sizeof(cell), "%5d", value);
    line.append(cell, static_cast<std::size_t>(length));
}

// A text cell as "%5s" gives it: blanks on the left up to five columns, and
// a longer text whole.
void append_cell(std::string& line, std::string_view text) {
    if (text.size() < cell_width) line.append(cell_width - text.size(), ' ');
    line += text;
}

// A cell for each source S1 to S4: `value` of the source, or the blank cell
// when it is not in use or lies outside sources `first` to `last`.
template <typename Value>
void append_source_cells(std::string& line, const SingleRecord& r, Value value, int first = 0,
                         int last = single::source_total - 1) {
    for (int s = 0; s < single::source_total; ++s) {
        if (s >= first && s <= last && single::source_in_use(r, s))
            append_cell(line, value(r, s));
        else
            line += blank_cell;
    }
}

// A per-source line: left label and cells, right label and cells.
template <typename Left, typename Right>
std::string source_line(const SingleRecord& r, std::string_view left_label, Left left,
                        std::string_view right_label, Right right) {
    std::string line;
    line.reserve(sheet_width);
    line += left_label;
    append_source_cells(line, r, left);
    line += right_label;
    append_source_cells(line, r, right);
    return line;
}

// A whole line from one formatted write, cut to 159 characters. No sheet
// line comes near the cut: the callers format a name of at most ten bytes,
// summaries and value names of at most eight characters and numbers decoded
// from one byte into fields of fixed width, so every line is at most 80
// characters long whatever the record's bytes hold.
template <typename... Values>
std::string formatted(const char* format, Values... values) {
    char text[sheet_width * 2];
    const int length = std::snprintf(text, sizeof(text), format, values...);
    if (length < 0) return std::string();
    return std::string(text, std::min(static_cast<std::size_t>(length), sizeof(text) - 1));
}

std::string text(std::string_view view) {
    return std::string(view);
}

// A row of the multi sheet: its label and a cell per section, blank when off.
template <typename Value>
std::string section_row(const MultiRecord& r, std::string_view label, Value value) {
    std::string line;
    line.reserve(sheet_width);
    line += label;
    for (int s = 0; s < multi::section_total; ++s) {
        if (multi::section_off(r, s))
            line += blank_cell;
        else
            append_cell(line, value(r, s));
    }
    return line;
}

}  // namespace

SheetLines single_sheet_lines(const SingleRecord& r) {
    const std::string name = single::name(r);
    const std::string summary = single::source_summary(r);
    const std::string source_names = "S1   S2   S3   S4";
    SheetLines lines;
    lines.reserve(21);

    lines.push_back(formatted("%10s   Volume  %3d   Sources  %4s", name.c_str(), single::volume(r),
                              summary.c_str()));
    lines.emplace_back();

    lines.push_back(formatted("Vibrato   Depth%9d   Speed%9d   Shape%9s   PrsDepth%6d",
                              single::vibrato_depth(r), single::vibrato_speed(r),
                              text(single::lfo_shape_names[single::vibrato_shape(r)]).c_str(),
                              single::vibrato_prs_depth(r)));
    lines.push_back(formatted("          Wheel%9s", text(single::wheel_text(r)).c_str()));
    lines.push_back(formatted("AutoBend  Depth%9d   Time%10d   Vel-Depth%5d   KS-Time%7d",
                              single::autobend_depth(r), single::autobend_time(r),
                              single::autobend_vel_depth(r), single::autobend_ks_time(r)));
    lines.push_back(formatted("          PrsFreq%7d   Pitch Bend%4d   KS Curve%6d   Poly Mode%5s",
                              single::prs_freq(r), single::pitch_bend(r), single::ks_curve(r),
                              text(single::poly_mode_name(single::poly_mode(r))).c_str()));
    lines.emplace_back();

    lines.push_back(formatted("%39s%36s", source_names.c_str(), source_names.c_str()));

    auto on_off = [](bool on) { return single::off_on_names[on ? 1 : 0]; };

    lines.push_back(source_line(r, "Freq  Coarse (Fix) ", single::coarse_text_value,
                                "   Fine         ", single::fine));
    lines.push_back(source_line(
        r, "      Key Track    ",
        [&](const SingleRecord& p, int s) { return on_off(single::key_track(p, s)); },
        "   Vib/AutoBend ",
        [&](const SingleRecord& p, int s) { return on_off(single::vib_autobend(p, s)); }));
    lines.push_back(source_line(
        r, "      PrsFreq      ",
        [&](const SingleRecord& p, int s) { return on_off(single::prs_freq_on(p, s)); },
        "   KS-Freq      ", single::ks_freq));
    lines.emplace_back();

    // AM S1.S2 only ever under S1 and S2, AM S3.S4 only under S3 and S4.
    std::string wave_line;
    wave_line.reserve(sheet_width);
    wave_line += "Wave  Wave Select  ";
    append_source_cells(wave_line, r,
                        [](const SingleRecord& p, int s) { return single::wave_number(p, s) + 1; });
    wave_line += "   AM S1.S2     ";
    append_source_cells(
        wave_line, r,
        [](const SingleRecord& p, int) { return single::am_s1s2_name(single::am_s1s2(p)); }, 0, 1);
    lines.push_back(std::move(wave_line));

    std::string am_line;
    am_line.reserve(sheet_width);
    am_line += "      AM S3.S4     ";
    append_source_cells(
        am_line, r,
        [](const SingleRecord& p, int) { return single::am_s3s4_name(single::am_s3s4(p)); }, 2, 3);
    lines.push_back(std::move(am_line));
    lines.emplace_back();

    lines.push_back(source_line(r, "Env   Level        ", single::env_level, "   Delay        ",
                                single::env_delay));
    lines.push_back(source_line(r, "      Attack       ", single::env_attack, "   Decay        ",
                                single::env_decay));
    lines.push_back(source_line(r, "      Sustain      ", single::env_sustain, "   Release      ",
                                single::env_release));
    lines.push_back(source_line(r, "      Vel Curve    ", single::vel_curve, "   Vel-Env Lev  ",
                                single::vel_env_level));
    lines.push_back(source_line(r, "      Prs-Env Lev  ", single::prs_env_level, "   KS-Env Lev   ",
                                single::ks_env_level));
    lines.push_back(source_line(r, "      Vel-Env Time ", single::vel_env_time, "   KS-Env Time  ",
                                single::ks_env_time));
    return lines;
}

SheetLines multi_sheet_lines(const MultiRecord& r) {
    const std::string name = multi::name(r);
    const std::string summary = multi::section_summary(r);
    SheetLines lines;
    lines.reserve(16);

    lines.push_back(formatted("%10s   Volume%5d   Sections%10s", name.c_str(), multi::volume(r),
                              summary.c_str()));
    lines.emplace_back();

    lines.push_back(section_row(r, "Win 1 Sngl Assign  ", multi::single_assign_text));
    lines.emplace_back();

    lines.push_back(section_row(r, "Win 2 Zone Lo      ", [](const MultiRecord& p, int s) {
        return multi::key_text(multi::zone_low(p, s));
    }));
    lines.push_back(section_row(r, "      Zone Hi      ", [](const MultiRecord& p, int s) {
        return multi::key_text(multi::zone_high(p, s));
    }));
    lines.push_back(section_row(r, "      Velocity SW  ", [](const MultiRecord& p, int s) {
        return multi::velocity_switch_name(multi::velocity_switch(p, s));
    }));
    lines.emplace_back();

    // A poly of 0 is the voice reserve ("VR"); 2 to 15 are 1 to 14 voices.
    std::string poly_line;
    poly_line.reserve(sheet_width);
    poly_line += "Win 3 Poly         ";
    for (int s = 0; s < multi::section_total; ++s) {
        if (multi::section_off(r, s))
            poly_line += blank_cell;
        else if (multi::poly(r, s) == 0)
            poly_line += "   VR";
        else
            append_cell(poly_line, multi::poly(r, s) - 1);
    }
    lines.push_back(std::move(poly_line));
    lines.push_back(section_row(r, "      Rcv Ch       ", [](const MultiRecord& p, int s) {
        return multi::receive_channel(p, s) + 1;
    }));
    lines.emplace_back();

    lines.push_back(section_row(r, "Win 4 Transpose    ", multi::transpose));
    lines.push_back(section_row(r, "      Tune         ", multi::tune));
    lines.push_back(section_row(r, "      Level        ", multi::level));
    lines.push_back(section_row(r, "      Output       ", [](const MultiRecord& p, int s) {
        return multi::section_output_name(multi::output(p, s));
    }));
    lines.emplace_back();
    return lines;
}
