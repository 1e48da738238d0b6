/*
 * Builds Standard MIDI Files from the inside out: number() encodes delta-times and lengths,
 * event() puts them around a payload, track() gathers events into an MTrk chunk, and file() sets
 * an MThd chunk before the tracks. Each step returns finished bytes, so lengths always count data
 * that is already complete.
 */
#include "tests/support/midi_files.h"

namespace midi_files {

Bytes number(std::uint32_t n) {
    // The lowest seven bits go in first and higher groups are put before them with the high bit
    // set: 200 (0xC8) gives 0x81 0x48, and 0 gives one zero byte.
    Bytes out = {static_cast<std::uint8_t>(n & 0x7F)};
    while ((n >>= 7) != 0) out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (n & 0x7F)));
    return out;
}

static Bytes event(std::uint32_t delta, const Bytes& head, const Bytes& bytes) {
    Bytes out = number(delta);
    out.insert(out.end(), head.begin(), head.end());
    const Bytes length = number(static_cast<std::uint32_t>(bytes.size()));
    out.insert(out.end(), length.begin(), length.end());
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

Bytes sysex_event(std::uint32_t delta, const Bytes& bytes) {
    return event(delta, {0xF0}, bytes);
}

Bytes continuation_event(std::uint32_t delta, const Bytes& bytes) {
    return event(delta, {0xF7}, bytes);
}

Bytes meta_event(std::uint32_t delta, std::uint8_t type, const Bytes& bytes) {
    return event(delta, {0xFF, type}, bytes);
}

Bytes tempo_event(std::uint32_t delta, std::uint32_t microseconds_per_beat) {
    // Three bytes, highest first: 500000 is 0x07A120 and gives 07 A1 20.
    return meta_event(delta, 0x51,
                      {static_cast<std::uint8_t>(microseconds_per_beat >> 16),
                       static_cast<std::uint8_t>(microseconds_per_beat >> 8),
                       static_cast<std::uint8_t>(microseconds_per_beat)});
}

Bytes track_name_event(std::uint32_t delta, std::string_view name) {
    return meta_event(delta, 0x03, Bytes(name.begin(), name.end()));
}

Bytes end_of_track() {
    return meta_event(0, 0x2F, {});
}

Bytes chunk(std::string_view type, const Bytes& data) {
    Bytes out(type.begin(), type.end());
    const auto size = static_cast<std::uint32_t>(data.size());
    // Chunk lengths are four fixed bytes, highest first, unlike the variable-length ones in
    // events.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(size >> shift));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes track(std::initializer_list<Bytes> events) {
    Bytes data;
    for (const Bytes& e : events) data.insert(data.end(), e.begin(), e.end());
    const Bytes end = end_of_track();
    data.insert(data.end(), end.begin(), end.end());
    return chunk("MTrk", data);
}

Bytes file(int format, std::initializer_list<Bytes> tracks) {
    const auto count = static_cast<std::uint8_t>(tracks.size());
    // The track count fills one byte here, so a file may hold at most 255 tracks.
    Bytes out = chunk("MThd", {0x00, static_cast<std::uint8_t>(format), 0x00, count, 0x00, 0x60});
    for (const Bytes& t : tracks) out.insert(out.end(), t.begin(), t.end());
    return out;
}

// The message must not be empty, as its first byte is dropped without a look.
Bytes without_f0(const Bytes& message) {
    return Bytes(message.begin() + 1, message.end());
}

}  // namespace midi_files
