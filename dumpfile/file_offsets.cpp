// Finding a dump file's bytes in the file; see file_offsets.h.
#include "dumpfile/file_offsets.h"

#include <algorithm>

#include "dumpfile/dump_parts.h"
#include "dumpfile/midi_file.h"

std::vector<std::uint64_t> sysex_offsets(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::uint64_t> offsets;
    if (!is_midi_file(bytes.data(), bytes.size())) {
        offsets.resize(bytes.size());
        for (std::size_t i = 0; i < bytes.size(); ++i) offsets[i] = i;
        return offsets;
    }
    MidiFileDecoder decoder;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const MidiOutput out = midi_file_feed(decoder, bytes[i], i);
        if (out.kind == MidiOutput::Kind::damage) break;
        if (out.kind == MidiOutput::Kind::sysex_byte) offsets.push_back(out.offset);
    }
    return offsets;
}

std::vector<std::uint64_t> record_offsets(const std::vector<std::uint8_t>& bytes,
                                          const std::vector<std::uint64_t>& offsets,
                                          std::uint64_t record_offset, std::size_t count) {
    std::vector<std::uint64_t> at;
    auto it = std::lower_bound(offsets.begin(), offsets.end(), record_offset);
    if (it == offsets.end() || *it != record_offset) return at;
    for (; it != offsets.end() && at.size() < count; ++it)
        if (!is_real_time(bytes[*it])) at.push_back(*it);
    if (at.size() != count) at.clear();
    return at;
}
