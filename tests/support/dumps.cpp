/*
 * Builds K1 dump bytes for tests in layers. A patch is filled with its name and then its checksum;
 * record() puts such patches between an 8-byte head and the closing 0xF7, with function 0x20 for
 * one patch and 0x21 for a bank. join() strings finished records together into a file's contents.
 * Patch counts are not checked, so a bank of fewer than 32 patches can be built too.
 */
#include "tests/support/dumps.h"

#include <cstdio>

#include "dumpfile/layout.h"

namespace dumps {

Bytes head(std::uint8_t function, std::uint8_t number) {
    return {0xF0, 0x40, 0x00, function, 0x00, 0x03, 0x00, number};
}

template <typename Record>
static Record named(std::string_view name) {
    Record r{};
    // A name longer than the field is cut, a shorter one is filled with blanks: "MULTI 01" gets
    // two.
    for (int i = 0; i < patch_name_length; ++i)
        r[i] = i < static_cast<int>(name.size()) ? static_cast<std::uint8_t>(name[i]) : ' ';
    // The checksum comes last, since it has to match the name bytes just written.
    r.back() = computed_checksum(r);
    return r;
}

SingleRecord single_named(std::string_view name) {
    return named<SingleRecord>(name);
}

MultiRecord multi_named(std::string_view name) {
    return named<MultiRecord>(name);
}

template <typename Record>
static Bytes record(std::uint8_t function, std::uint8_t number,
                    const std::vector<Record>& patches) {
    Bytes out = head(function, number);
    for (const Record& p : patches) out.insert(out.end(), p.begin(), p.end());
    out.push_back(0xF7);
    return out;
}

Bytes one_single(const SingleRecord& patch, std::uint8_t number) {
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
        // Byte 10 is the first after the ten name bytes. The cast keeps the low eight bits, so 32
        // consecutive volumes stay distinct even if the sum passes 255.
        patches[slot][10] = static_cast<std::uint8_t>(first_volume + slot);
        // The stored checksum was made for a volume of zero, so it must be computed again.
        seal(patches[slot]);
    }
    return patches;
}

}  // namespace dumps
