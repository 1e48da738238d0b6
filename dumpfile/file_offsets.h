// Where the bytes of a dump file's records stand in the file, for the
// commands that copy a file and change only some of its bytes: the
// system-exclusive bytes are every byte of a raw file, and the bytes of the
// system-exclusive events of a MIDI file, each record counted from its F0
// without the real-time bytes that the record walk drops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The file offsets of the system-exclusive bytes of the file, in order.
std::vector<std::uint64_t> sysex_offsets(const std::vector<std::uint8_t>& bytes);

// The file offsets of the first `count` bytes of the record whose F0 is at
// `record_offset`, real-time bytes left out; `offsets` are the file's
// sysex_offsets. Empty when not all of them are there.
std::vector<std::uint64_t> record_offsets(const std::vector<std::uint8_t>& bytes,
                                          const std::vector<std::uint64_t>& offsets,
                                          std::uint64_t record_offset, std::size_t count);
