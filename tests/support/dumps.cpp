/*
 * Builds K1 dump files in memory, from the patch outwards: a patch gets its name and checksum, is
 * wrapped with a head and closing byte into a record, and records are joined into a file. The
 * random stream starts from the same whole records and spoils copies of some. Nothing is kept
 * between calls; the caller owns the random generator, which each draw moves on.
 */
#include "tests/support/dumps.h"

#include <cstdio>

#include "dumpfile/layout.h"

namespace dumps {

// Channel and memory bytes stay zero. The number is a patch number for function 0x20 and a block
// selector for 0x21; neither is checked here.
Bytes head(std::uint8_t function, std::uint8_t number) {
    return {0xF0, 0x40, 0x00, function, 0x00, 0x03, 0x00, number};
}

template <typename Record>
static Record named(std::string_view name) {
    Record r{};
    // A name longer than the field loses its end, a shorter one is filled with blanks.
    for (int i = 0; i < patch_name_length; ++i)
        r[i] = i < static_cast<int>(name.size()) ? static_cast<std::uint8_t>(name[i]) : ' ';
    // Set last, because the sum depends on the name bytes.
    r.back() = computed_checksum(r);
    return r;
}

SingleRecord single_named(std::string_view name) {
    return named<SingleRecord>(name);
}

MultiRecord multi_named(std::string_view name) {
    return named<MultiRecord>(name);
}

// The number of patches is not held against the function, so a bank of fewer than 32 makes a
// shorter record. A single of 88 bytes gives 8 + 88 + 1 = 97.
template <typename Record>
static Bytes record(std::uint8_t function, std::uint8_t number,
                    const std::vector<Record>& patches) {
    Bytes out = head(function, number);
    for (const Record& p : patches) out.insert(out.end(), p.begin(), p.end());
    out.push_back(0xF7);
    return out;
}

Bytes one_single(const SingleRecord& patch, std::uint8_t number) {
    // The type is spelled out because it cannot be deduced from a braced list.
    return record<SingleRecord>(0x20, number, {patch});
}

Bytes one_multi(const MultiRecord& patch, std::uint8_t number) {
    return record<MultiRecord>(0x20, number, {patch});
}

Bytes single_bank(const std::vector<SingleRecord>& patches, std::uint8_t selector) {
    return record<SingleRecord>(0x21, selector, patches);
}

Bytes multi_bank(const std::vector<MultiRecord>& patches) {
    return record<MultiRecord>(0x21, 0x40, patches);
}

std::vector<SingleRecord> numbered_singles() {
    std::vector<SingleRecord> out;
    char name[16];
    for (int i = 1; i <= 32; ++i) {
        std::snprintf(name, sizeof(name), "SINGLE %02d", i);
        out.push_back(single_named(name));
    }
    return out;
}

std::vector<MultiRecord> numbered_multis() {
    std::vector<MultiRecord> out;
    char name[16];
    for (int i = 1; i <= 32; ++i) {
        std::snprintf(name, sizeof(name), "MULTI %02d", i);
        out.push_back(multi_named(name));
    }
    return out;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<SingleRecord> distinct_singles(int first_volume) {
    std::vector<SingleRecord> patches = numbered_singles();
    for (int slot = 0; slot < 32; ++slot) {
        // Byte 10 is the first after the name. To stay a seven-bit data byte in slot 31,
        // first_volume may be at most 96 (96 + 31 = 127).
        patches[slot][10] = static_cast<std::uint8_t>(first_volume + slot);
        seal(patches[slot]);
    }
    return patches;
}

Bytes random_stream(std::mt19937& random, std::size_t size) {
    // Gives 0 to n - 1; n must not be 0.
    const auto below = [&](std::size_t n) {
        return static_cast<std::size_t>(random() % static_cast<std::uint32_t>(n));
    };
    // Both ends count: 0xF8 to 0xFF draws from 8 values.
    const auto byte_in = [&](int low, int high) {
        return static_cast<std::uint8_t>(low + static_cast<int>(below(high - low + 1)));
    };
    const Bytes records[] = {
        one_single(single_named("ONE")),       one_single(single_named("HIGH"), 0x7F),
        one_multi(multi_named("MULTI")),       single_bank(numbered_singles()),
        single_bank(numbered_singles(), 0x20), multi_bank(numbered_multis()),
    };
    Bytes out;
    // The last piece goes in whole, so the stream can run past size by most of a bank.
    while (out.size() < size) {
        switch (below(6)) {
            case 0:
            case 1: {
                Bytes record = records[below(std::size(records))];
                // Values 6 to 11 leave the record whole, about half of the time.
                const std::size_t spoilt = below(12);
                if (spoilt == 0) {  // real-time bytes inside, anywhere after the F0
                    for (std::size_t n = 1 + below(4); n > 0; --n) {
                        const std::size_t at = 1 + below(record.size());
                        record.insert(record.begin() + static_cast<std::ptrdiff_t>(at),
                                      byte_in(0xF8, 0xFF));
                    }
                } else if (spoilt == 1) {  // another status byte in the data
                    // Hits data only: in a record of 97 bytes, 8 to 95, never the head or the
                    // closing byte.
                    const std::size_t at = 8 + below(record.size() - 9);
                    const std::uint8_t status[] = {0xF7, 0x80, 0x90, 0xC3, 0xF1, 0xF6};
                    record[at] = status[below(std::size(status))];
                } else if (spoilt == 2) {  // the closing byte changed
                    record.back() = byte_in(0x00, 0xF7);
                } else if (spoilt == 3) {  // no closing byte
                    record.pop_back();
                } else if (spoilt == 4) {  // cut short, in the head or the data
                    // Keeps the F0 and drops at least the closing byte.
                    record.resize(1 + below(record.size() - 1));
                } else if (spoilt == 5) {  // another machine or function
                    record[below(2) == 0 ? 5 : 3] = byte_in(0x00, 0x7F);
                }
                out.insert(out.end(), record.begin(), record.end());
                break;
            }
            case 2: {  // another maker's message, its body of any length
                out.push_back(0xF0);
                out.push_back(byte_in(0x41, 0x43));
                for (std::size_t n = below(40); n > 0; --n) out.push_back(byte_in(0x00, 0x7F));
                if (below(4) != 0) out.push_back(0xF7);
                break;
            }
            case 3: {  // junk: text, or any bytes but F0
                const bool text = below(2) == 0;
                for (std::size_t n = 1 + below(300); n > 0; --n) {
                    std::uint8_t b = text ? byte_in(0x20, 0x7E) : byte_in(0x00, 0xFF);
                    // An F0 here would open a message, so it is swapped.
                    if (b == 0xF0) b = 0xF7;
                    out.push_back(b);
                }
                break;
            }
            case 4:  // bare F0 bytes, or F0 F7
                for (std::size_t n = 1 + below(3); n > 0; --n) out.push_back(0xF0);
                if (below(2) == 0) out.push_back(0xF7);
                break;
            default:  // a few bytes of anything
                for (std::size_t n = 1 + below(8); n > 0; --n) out.push_back(byte_in(0x00, 0xFF));
                break;
        }
    }
    return out;
}

}  // namespace dumps
