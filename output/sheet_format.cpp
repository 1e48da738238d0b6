// The text of the single and multi patch sheets, line by line. Values sit in
// fixed five-column cells; a source that is not in use, or a section that is
// off, is a cell of five blanks. The writers add the line ends.
#include <array>
#include <cassert>
#include <charconv>
#include <cstring>
#include <string_view>

#include "dumpfile/multi.h"
#include "dumpfile/single.h"
#include "output/sheets.h"

namespace {

constexpr std::string_view blank_cell = "     ";
constexpr std::size_t sheet_width = 80;
constexpr std::size_t cell_width = 5;

// `text` right-aligned in `width` columns, as printf's "%*s" gives it: blanks
// on the left, and a longer text whole.
void append_right(std::string& line, std::string_view text, std::size_t width) {
    if (text.size() < width) line.append(width - text.size(), ' ');
    line += text;
}

// `value` in decimal, right-aligned in `width` columns as "%*d" gives it.
void append_right(std::string& line, int value, std::size_t width) {
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    append_right(line, std::string_view(digits, static_cast<std::size_t>(end - digits)), width);
}

// The five-column cells of every value a record can give, formatted once: a
// sheet holds about a hundred of them and a batch run writes thousands of
// sheets.
constexpr int cached_low = -512;
constexpr int cached_high = 511;

struct NumberCells {
    std::array<std::array<char, cell_width>, cached_high - cached_low + 1> cells;
    NumberCells() {
        std::string text;
        for (int value = cached_low; value <= cached_high; ++value) {
            text.clear();
            append_right(text, value, cell_width);
            std::memcpy(cells[value - cached_low].data(), text.data(), cell_width);
        }
    }
};

void append_cell(std::string& line, int value) {
    static const NumberCells number_cells;
    if (value >= cached_low && value <= cached_high)
        line.append(number_cells.cells[value - cached_low].data(), cell_width);
    else
        append_right(line, value, cell_width);
}

void append_cell(std::string& line, std::string_view text) {
    append_right(line, text, cell_width);
}

// Hands out the lines of a sheet in turn, each emptied first, from a vector
// that may be used again and again: its strings keep their memory, so a batch
// run formats its thousands of sheets without allocating.
class LineWriter {
public:
    LineWriter(SheetLines& lines, std::size_t count) : lines_(lines) { lines_.resize(count); }
    ~LineWriter() { assert(next_ == lines_.size()); }
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    std::string& line() {
        std::string& line = lines_[next_++];
        line.clear();
        line.reserve(sheet_width);
        return line;
    }
    void empty_line() { lines_[next_++].clear(); }

private:
    SheetLines& lines_;
    std::size_t next_ = 0;
};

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
void source_line(std::string& line, const SingleRecord& r, std::string_view left_label, Left left,
                 std::string_view right_label, Right right) {
    line += left_label;
    append_source_cells(line, r, left);
    line += right_label;
    append_source_cells(line, r, right);
}

// A row of the multi sheet: its label and a cell per section, blank when off.
template <typename Value>
void section_row(std::string& line, const MultiRecord& r, std::string_view label, Value value) {
    line += label;
    for (int s = 0; s < multi::section_total; ++s) {
        if (multi::section_off(r, s))
            line += blank_cell;
        else
            append_cell(line, value(r, s));
    }
}

}  // namespace

namespace {

// The head line and the settings of the whole patch: vibrato, wheel,
// auto bend, pressure; then an empty line.
void single_patch_lines(LineWriter& out, const SingleRecord& r) {
    std::string& head = out.line();
    append_right(head, single::name(r), 10);
    head += "   Volume  ";
    append_right(head, single::volume(r), 3);
    head += "   Sources  ";
    append_right(head, single::source_summary(r), 4);
    out.empty_line();

    std::string& vibrato = out.line();
    vibrato += "Vibrato   Depth";
    append_right(vibrato, single::vibrato_depth(r), 9);
    vibrato += "   Speed";
    append_right(vibrato, single::vibrato_speed(r), 9);
    vibrato += "   Shape";
    append_right(vibrato, single::lfo_shape_names[single::vibrato_shape(r)], 9);
    vibrato += "   PrsDepth";
    append_right(vibrato, single::vibrato_prs_depth(r), 6);

    std::string& wheel = out.line();
    wheel += "          Wheel";
    append_right(wheel, single::wheel_text(r), 9);

    std::string& autobend = out.line();
    autobend += "AutoBend  Depth";
    append_right(autobend, single::autobend_depth(r), 9);
    autobend += "   Time";
    append_right(autobend, single::autobend_time(r), 10);
    autobend += "   Vel-Depth";
    append_right(autobend, single::autobend_vel_depth(r), 5);
    autobend += "   KS-Time";
    append_right(autobend, single::autobend_ks_time(r), 7);

    std::string& pressure = out.line();
    pressure += "          PrsFreq";
    append_right(pressure, single::prs_freq(r), 7);
    pressure += "   Pitch Bend";
    append_right(pressure, single::pitch_bend(r), 4);
    pressure += "   KS Curve";
    append_right(pressure, single::ks_curve(r), 6);
    pressure += "   Poly Mode";
    append_right(pressure, single::poly_mode_name(single::poly_mode(r)), 5);
    out.empty_line();
}

std::string_view on_off(bool on) {
    return single::off_on_names[on ? 1 : 0];
}

// The sources' names over the two columns, the frequency lines and an
// empty line.
void single_frequency_lines(LineWriter& out, const SingleRecord& r) {
    constexpr std::string_view source_names = "S1   S2   S3   S4";
    std::string& names = out.line();
    append_right(names, source_names, 39);
    append_right(names, source_names, 36);

    source_line(out.line(), r, "Freq  Coarse (Fix) ", single::coarse_text_value, "   Fine         ",
                single::fine);
    source_line(
        out.line(), r, "      Key Track    ",
        [](const SingleRecord& p, int s) { return on_off(single::key_track(p, s)); },
        "   Vib/AutoBend ",
        [](const SingleRecord& p, int s) { return on_off(single::vib_autobend(p, s)); });
    source_line(
        out.line(), r, "      PrsFreq      ",
        [](const SingleRecord& p, int s) { return on_off(single::prs_freq_on(p, s)); },
        "   KS-Freq      ", single::ks_freq);
    out.empty_line();
}

// The wave and AM lines and an empty line. AM S1.S2 only ever under S1 and
// S2, AM S3.S4 only under S3 and S4.
void single_wave_lines(LineWriter& out, const SingleRecord& r) {
    std::string& wave_line = out.line();
    wave_line += "Wave  Wave Select  ";
    append_source_cells(wave_line, r, single::wave_select);
    wave_line += "   AM S1.S2     ";
    append_source_cells(
        wave_line, r,
        [](const SingleRecord& p, int) { return single::am_s1s2_name(single::am_s1s2(p)); }, 0, 1);

    std::string& am_line = out.line();
    am_line += "      AM S3.S4     ";
    append_source_cells(
        am_line, r,
        [](const SingleRecord& p, int) { return single::am_s3s4_name(single::am_s3s4(p)); }, 2, 3);
    out.empty_line();
}

// The six envelope lines.
void single_envelope_lines(LineWriter& out, const SingleRecord& r) {
    source_line(out.line(), r, "Env   Level        ", single::env_level, "   Delay        ",
                single::env_delay);
    source_line(out.line(), r, "      Attack       ", single::env_attack, "   Decay        ",
                single::env_decay);
    source_line(out.line(), r, "      Sustain      ", single::env_sustain, "   Release      ",
                single::env_release);
    source_line(out.line(), r, "      Vel Curve    ", single::vel_curve, "   Vel-Env Lev  ",
                single::vel_env_level);
    source_line(out.line(), r, "      Prs-Env Lev  ", single::prs_env_level, "   KS-Env Lev   ",
                single::ks_env_level);
    source_line(out.line(), r, "      Vel-Env Time ", single::vel_env_time, "   KS-Env Time  ",
                single::ks_env_time);
}

}  // namespace

void single_sheet_lines(const SingleRecord& r, SheetLines& lines) {
    LineWriter out(lines, 21);
    single_patch_lines(out, r);
    single_frequency_lines(out, r);
    single_wave_lines(out, r);
    single_envelope_lines(out, r);
}

SheetLines single_sheet_lines(const SingleRecord& r) {
    SheetLines lines;
    single_sheet_lines(r, lines);
    return lines;
}

void multi_sheet_lines(const MultiRecord& r, SheetLines& lines) {
    LineWriter out(lines, 16);

    std::string& head = out.line();
    append_right(head, multi::name(r), 10);
    head += "   Volume";
    append_right(head, multi::volume(r), 5);
    head += "   Sections";
    append_right(head, multi::section_summary(r), 10);
    out.empty_line();

    section_row(out.line(), r, "Win 1 Sngl Assign  ", multi::single_assign_text);
    out.empty_line();

    section_row(out.line(), r, "Win 2 Zone Lo      ",
                [](const MultiRecord& p, int s) { return multi::key_text(multi::zone_low(p, s)); });
    section_row(out.line(), r, "      Zone Hi      ", [](const MultiRecord& p, int s) {
        return multi::key_text(multi::zone_high(p, s));
    });
    section_row(out.line(), r, "      Velocity SW  ", [](const MultiRecord& p, int s) {
        return multi::velocity_switch_name(multi::velocity_switch(p, s));
    });
    out.empty_line();

    std::string& poly_line = out.line();
    poly_line += "Win 3 Poly         ";
    for (int s = 0; s < multi::section_total; ++s) {
        if (multi::section_off(r, s))
            poly_line += blank_cell;
        else if (multi::voice_reserve(r, s))
            poly_line += "   VR";
        else
            append_cell(poly_line, multi::voices(r, s));
    }
    section_row(out.line(), r, "      Rcv Ch       ", multi::midi_channel);
    out.empty_line();

    section_row(out.line(), r, "Win 4 Transpose    ", multi::transpose);
    section_row(out.line(), r, "      Tune         ", multi::tune);
    section_row(out.line(), r, "      Level        ", multi::level);
    section_row(out.line(), r, "      Output       ", [](const MultiRecord& p, int s) {
        return multi::section_output_name(multi::output(p, s));
    });
    out.empty_line();
}

SheetLines multi_sheet_lines(const MultiRecord& r) {
    SheetLines lines;
    multi_sheet_lines(r, lines);
    return lines;
}
