// Building Standard MIDI Files in tests: variable-length numbers, events,
// track chunks and the file around them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace midi_files {

using Bytes = std::vector<std::uint8_t>;

// A variable-length number: seven bits a byte, the high bit on all but the last.
Bytes number(std::uint32_t n);
// Events, each with its delta-time first.
Bytes sysex_event(std::uint32_t delta, const Bytes& bytes);         // F0 <length> bytes
Bytes continuation_event(std::uint32_t delta, const Bytes& bytes);  // F7 <length> bytes
Bytes meta_event(std::uint32_t delta, std::uint8_t type, const Bytes& bytes);
Bytes tempo_event(std::uint32_t delta, std::uint32_t microseconds_per_beat);
Bytes track_name_event(std::uint32_t delta, std::string_view name);
Bytes end_of_track();
// A chunk of a type and its data; a track chunk of events, the
// end-of-track event added.
Bytes chunk(std::string_view type, const Bytes& data);
Bytes track(std::initializer_list<Bytes> events);
// The MThd chunk of a format, track count and division of 96 ticks a beat,
// followed by the tracks.
Bytes file(int format, std::initializer_list<Bytes> tracks);
// An F0 event's bytes: the message without its leading F0.
Bytes without_f0(const Bytes& message);

}  // namespace midi_files
