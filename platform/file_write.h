// Writing whole files so that a failure (a full disk, a signal, a crash)
// never leaves a file half written: the bytes go to a new file beside the
// target, which is then put in its place.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Writes `bytes` to `name`: a new file beside it, renamed over it, so that a
// failed write leaves the old file as it was (an existing file keeps its
// place, a link being followed, and its mode); an existing device or pipe
// is written straight into. Never writes to a terminal. False with the
// reason in `error`.
bool file_write_replacing(const std::string& name, std::span<const std::uint8_t> bytes,
                          std::string& error);

// Writes `bytes` to a file `name` that does not exist yet: a new file beside
// it, linked in under the name only once complete, so that the name never
// shows a part of the file. Never replaces a file that is there (EEXIST).
// False with the reason in `error` and `error_number` set.
bool file_write_new(const std::string& name, std::span<const std::uint8_t> bytes,
                    std::string& error, int& error_number);
