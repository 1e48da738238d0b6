#include "batch/json.h"

#include <charconv>

#include "batch/options.h"
#include "batch/text.h"
#include "console/cp437.h"
#include "dumpfile/multi.h"
#include "dumpfile/single.h"

namespace {

// Byte offsets of the fields of a single patch; the byte of source s is at an
// array's offset + s.
namespace single_byte {
constexpr int name = 0;
constexpr int volume = 10;
constexpr int mode_am = 11;
constexpr int prs_freq = 12;
constexpr int vibrato_depth = 13;
constexpr int vibrato_prs_depth = 14;
constexpr int pitch_bend = 15;
constexpr int vibrato_speed = 16;
constexpr int shape_curve_wheel = 17;
constexpr int autobend_depth = 18;
constexpr int autobend_time = 19;
constexpr int autobend_vel_depth = 20;
constexpr int autobend_ks_time = 21;
constexpr int source_mute = 22;
constexpr int fine = 23;
constexpr int coarse = 27;
constexpr int wave_low = 31;
constexpr int source_flags = 35;
constexpr int env_level = 39;
constexpr int env_delay = 43;
constexpr int env_attack = 47;
constexpr int env_decay = 51;
constexpr int env_sustain = 55;
constexpr int env_release = 59;
constexpr int vel_env_level = 63;
constexpr int prs_env_level = 67;
constexpr int ks_env_level = 71;
constexpr int vel_env_time = 75;
constexpr int ks_env_time = 79;
constexpr int ks_freq = 83;
}  // namespace single_byte

// Byte offsets of the fields of a multi patch; the byte of section s is at an
// array's offset + s.
namespace multi_byte {
constexpr int name = 0;
constexpr int volume = 10;
constexpr int single_assign = 11;
constexpr int zone_low = 19;
constexpr int zone_high = 27;
constexpr int poly_output = 35;
constexpr int channel_velocity = 43;
constexpr int transpose = 51;
constexpr int tune = 59;
constexpr int level = 67;
}  // namespace multi_byte

constexpr int name_length = 10;
constexpr int source_total = 4;
constexpr int section_total = 8;
constexpr char hex_digits[] = "0123456789abcdef";

void append_escape(std::string& out, unsigned code) {
    out += "\\u00";
    out += hex_digits[(code >> 4) & 0xF];
    out += hex_digits[code & 0xF];
}

// The ASCII bytes that a JSON string can hold as they stand, others escaped.
// Returns false for a byte of 128 or more, which the caller deals with.
bool append_ascii(std::string& out, std::uint8_t byte) {
    if (byte >= 0x80) return false;
    if (byte == '"' || byte == '\\') {
        out += '\\';
        out += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
        append_escape(out, byte);
    } else {
        out += static_cast<char>(byte);
    }
    return true;
}

// The length of the valid UTF-8 sequence at the start of `bytes`, or 0.
std::size_t utf8_sequence(std::string_view bytes) {
    auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    auto continuation = [&](std::size_t i) { return i < bytes.size() && (at(i) & 0xC0) == 0x80; };
    std::uint8_t lead = at(0);
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (!continuation(1) || !continuation(2)) return 0;
        if (lead == 0xE0 && at(1) < 0xA0) return 0;   // overlong
        if (lead == 0xED && at(1) >= 0xA0) return 0;  // a surrogate
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if (lead == 0xF0 && at(1) < 0x90) return 0;   // overlong
        if (lead == 0xF4 && at(1) >= 0x90) return 0;  // beyond U+10FFFF
        return 4;
    }
    return 0;
}

// Writes one object's members: a comma before each but the first.
struct JsonObject {
    std::string& out;
    bool first = true;

    explicit JsonObject(std::string& target) : out(target) { out += '{'; }
    ~JsonObject() { out += '}'; }
    JsonObject(const JsonObject&) = delete;
    JsonObject& operator=(const JsonObject&) = delete;

    void key(std::string_view name) {
        if (!first) out += ',';
        first = false;
        out += '"';
        out += name;
        out += "\":";
    }
    void member(std::string_view name, int value) {
        key(name);
        append_number(value);
    }
    void member(std::string_view name, bool value) {
        key(name);
        out += value ? "true" : "false";
    }
    void member(std::string_view name, std::string_view text) {
        key(name);
        append_json_name(out, text);
    }
    void member(std::string_view name, const char* text) { member(name, std::string_view(text)); }
    void member(std::string_view name, const std::string& text) {
        member(name, std::string_view(text));
    }
    void member(std::string_view name, std::nullptr_t) {
        key(name);
        out += "null";
    }
    void append_number(int value) {
        char digits[16];
        auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
        out.append(digits, end);
    }

    // A decoded field: {"value": ..., "offset": ..., "byte": ...}.
    template <typename Record, typename Value>
    void field(std::string_view name, Value value, const Record& r, int offset) {
        key(name);
        JsonObject f(out);
        f.member("value", value);
        f.member("offset", offset);
        f.member("byte", static_cast<int>(r[offset]));
    }

    // The name: its text and its ten stored bytes.
    template <typename Record>
    void name_field(const std::string& text, const Record& r) {
        key("name");
        JsonObject f(out);
        f.member("value", text);
        f.member("offset", 0);
        f.key("bytes");
        out += '[';
        for (int i = 0; i < name_length; ++i) {
            if (i > 0) out += ',';
            append_number(r[i]);
        }
        out += ']';
    }

    void place(const PatchPlace& p) {
        key("file");
        append_json_utf8(out, p.file);
        member("record", p.record);
        member("kind", record_kind_name(p.kind));
        member("slot", p.slot);
        member("grid", slot_name(p.slot));
    }
};

// A key cell as its text: the note name and octave without the leading blanks.
std::string key_value(int note) {
    std::string text = key_text(note);
    std::size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

}  // namespace

std::string_view record_kind_name(RecordKind kind) {
    switch (kind) {
        case RecordKind::OneSingle:
            return "OneSingle";
        case RecordKind::OneMulti:
            return "OneMulti";
        case RecordKind::SingleBank:
            return "SingleBank";
        case RecordKind::MultiBank:
            return "MultiBank";
        case RecordKind::NoRecord:
            break;
    }
    return "NoRecord";
}

void append_json_utf8(std::string& out, std::string_view bytes) {
    out += '"';
    while (!bytes.empty()) {
        auto byte = static_cast<std::uint8_t>(bytes.front());
        if (append_ascii(out, byte)) {
            bytes.remove_prefix(1);
            continue;
        }
        std::size_t length = utf8_sequence(bytes);
        if (length == 0) {
            out += "\\ufffd";
            bytes.remove_prefix(1);
        } else {
            out.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        }
    }
    out += '"';
}

void append_json_name(std::string& out, std::string_view bytes) {
    out += '"';
    for (char c : bytes) {
        auto byte = static_cast<std::uint8_t>(c);
        if (!append_ascii(out, byte)) append_utf8(out, cp437_to_unicode(byte));
    }
    out += '"';
}

void append_single_json(std::string& out, const PatchPlace& place, const SingleRecord& r) {
    JsonObject o(out);
    o.place(place);
    o.name_field(single_name(r), r);
    o.member("summary", source_summary(r));
    o.field("volume", volume(r), r, single_byte::volume);
    o.field("poly_mode", poly_mode_name(poly_mode(r)), r, single_byte::mode_am);
    o.field("four_sources", four_sources(r), r, single_byte::mode_am);
    o.field("am_s1s2", am_s1s2_name(am_s1s2(r)), r, single_byte::mode_am);
    o.field("am_s3s4", am_s3s4_name(am_s3s4(r)), r, single_byte::mode_am);
    o.field("prs_freq", ::prs_freq(r), r, single_byte::prs_freq);
    o.field("vibrato_depth", ::vibrato_depth(r), r, single_byte::vibrato_depth);
    o.field("vibrato_prs_depth", ::vibrato_prs_depth(r), r, single_byte::vibrato_prs_depth);
    o.field("pitch_bend", ::pitch_bend(r), r, single_byte::pitch_bend);
    o.field("vibrato_speed", ::vibrato_speed(r), r, single_byte::vibrato_speed);
    o.field("vibrato_shape", lfo_shape_names[::vibrato_shape(r) & 3], r,
            single_byte::shape_curve_wheel);
    o.field("ks_curve", ::ks_curve(r), r, single_byte::shape_curve_wheel);
    o.field("wheel_assign", wheel_text(r), r, single_byte::shape_curve_wheel);
    o.field("autobend_depth", ::autobend_depth(r), r, single_byte::autobend_depth);
    o.field("autobend_time", ::autobend_time(r), r, single_byte::autobend_time);
    o.field("autobend_vel_depth", ::autobend_vel_depth(r), r, single_byte::autobend_vel_depth);
    o.field("autobend_ks_time", ::autobend_ks_time(r), r, single_byte::autobend_ks_time);

    o.key("sources");
    out += '[';
    for (int s = 0; s < source_total; ++s) {
        if (s > 0) out += ',';
        JsonObject src(out);
        src.member("source", s + 1);
        src.member("in_use", source_in_use(r, s));
        src.member("wave", wave_number(r, s) + 1);
        src.member("wave_kind", std::string(1, wave_kind(r, s)));
        src.field("source_mute", source_muted(r, s), r, single_byte::source_mute);
        src.field("fine", ::fine(r, s), r, single_byte::fine + s);
        src.field("coarse", coarse_text_value(r, s), r, single_byte::coarse + s);
        src.field("wave_low", ::wave_low(r, s), r, single_byte::wave_low + s);
        src.field("wave_high", ::wave_high(r, s), r, single_byte::source_flags + s);
        src.field("key_track", off_on_names[::key_track(r, s)], r, single_byte::source_flags + s);
        src.field("vib_autobend", off_on_names[::vib_autobend(r, s)], r,
                  single_byte::source_flags + s);
        src.field("prs_freq_on", off_on_names[::prs_freq_on(r, s)], r,
                  single_byte::source_flags + s);
        src.field("vel_curve", ::vel_curve(r, s), r, single_byte::source_flags + s);
        src.field("env_level", ::env_level(r, s), r, single_byte::env_level + s);
        src.field("env_delay", ::env_delay(r, s), r, single_byte::env_delay + s);
        src.field("env_attack", ::env_attack(r, s), r, single_byte::env_attack + s);
        src.field("env_decay", ::env_decay(r, s), r, single_byte::env_decay + s);
        src.field("env_sustain", ::env_sustain(r, s), r, single_byte::env_sustain + s);
        src.field("env_release", ::env_release(r, s), r, single_byte::env_release + s);
        src.field("vel_env_level", ::vel_env_level(r, s), r, single_byte::vel_env_level + s);
        src.field("prs_env_level", ::prs_env_level(r, s), r, single_byte::prs_env_level + s);
        src.field("ks_env_level", ::ks_env_level(r, s), r, single_byte::ks_env_level + s);
        src.field("vel_env_time", ::vel_env_time(r, s), r, single_byte::vel_env_time + s);
        src.field("ks_env_time", ::ks_env_time(r, s), r, single_byte::ks_env_time + s);
        src.field("ks_freq", ::ks_freq(r, s), r, single_byte::ks_freq + s);
    }
    out += ']';
}

void append_multi_json(std::string& out, const PatchPlace& place, const MultiRecord& r) {
    JsonObject o(out);
    o.place(place);
    o.name_field(multi_name(r), r);
    o.member("summary", section_summary(r));
    o.field("volume", multi_volume(r), r, multi_byte::volume);

    o.key("sections");
    out += '[';
    for (int s = 0; s < section_total; ++s) {
        if (s > 0) out += ',';
        JsonObject sec(out);
        sec.member("section", s + 1);
        sec.member("on", !section_off(r, s));
        sec.field("single_assign", single_assign_text(r, s), r, multi_byte::single_assign + s);
        sec.field("zone_low", key_value(::zone_low(r, s)), r, multi_byte::zone_low + s);
        sec.field("zone_high", key_value(::zone_high(r, s)), r, multi_byte::zone_high + s);
        sec.field("velocity_switch", velocity_switch_name(::velocity_switch(r, s)), r,
                  multi_byte::channel_velocity + s);
        // Poly 0 is "VR", 1 switches the section off and has no value.
        const int p = ::poly(r, s);
        if (p == 0)
            sec.field("poly", "VR", r, multi_byte::poly_output + s);
        else if (p == 1)
            sec.field("poly", nullptr, r, multi_byte::poly_output + s);
        else
            sec.field("poly", p - 1, r, multi_byte::poly_output + s);
        sec.field("receive_channel", ::receive_channel(r, s) + 1, r,
                  multi_byte::channel_velocity + s);
        sec.field("transpose", ::transpose(r, s), r, multi_byte::transpose + s);
        sec.field("tune", ::tune(r, s), r, multi_byte::tune + s);
        sec.field("level", ::level(r, s), r, multi_byte::level + s);
        sec.field("output", section_output_name(::output(r, s)), r, multi_byte::poly_output + s);
    }
    out += ']';
}
