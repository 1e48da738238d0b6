// Building dump files in tests: heads, patches with chosen bytes, records.
#pragma once

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

#include "dumpfile/layout.h"
#include "dumpfile/patch_store.h"

namespace dumps {

using Bytes = std::vector<std::uint8_t>;

// An 8-byte head as the instrument sends it: F0 40 00 function 00 03 00 number.
Bytes head(std::uint8_t function, std::uint8_t number);
// A patch whose ten name bytes are `name` padded with blanks, its other
// bytes zero but for the checksum, which is right.
SingleRecord single_named(std::string_view name);
MultiRecord multi_named(std::string_view name);
// Whole records: head, data, closing byte 0xF7.
Bytes one_single(const SingleRecord& patch, std::uint8_t number = 0x00);
Bytes one_multi(const MultiRecord& patch, std::uint8_t number = 0x40);
Bytes single_bank(const std::vector<SingleRecord>& patches, std::uint8_t selector = 0x00);
Bytes multi_bank(const std::vector<MultiRecord>& patches);
// 32 singles or multis named "SINGLE 01" ... "SINGLE 32" / "MULTI 01" ...
std::vector<SingleRecord> numbered_singles();
std::vector<MultiRecord> numbered_multis();
Bytes join(std::initializer_list<Bytes> parts);

// The patch with its checksum made right again after a change.
template <typename Record>
void seal(Record& r) {
    r.back() = computed_checksum(r);
}
// 32 singles, "SINGLE 01" to "SINGLE 32", no two the same sound: the volume
// byte is `first_volume` + slot, checksums right.
std::vector<SingleRecord> distinct_singles(int first_volume);

// A stream of system-exclusive bytes made at random of what dump files hold
// and what spoils them: whole records of every kind, some with real-time
// bytes inside, other status bytes (F7 among them) in their data, their
// closing byte changed or missing, or cut short; heads of other Kawai
// machines and of other functions; other makers' messages; junk with and
// without high bytes; and bare F0 bytes. About `size` bytes long.
Bytes random_stream(std::mt19937& random, std::size_t size);

}  // namespace dumps
