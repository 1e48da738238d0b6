/*
 * Turns a record's kind and the number byte of its head into a group and a slot of the bank grid,
 * and looks up patch names by slot. record_group alone judges which numbers name a place;
 * patch_slot and one_patch_place both ask it before they use the number. The functions keep no
 * state and only read the store.
 */
#include "dumpfile/patch_store.h"

#include <string_view>

#include "dumpfile/layout.h"

std::string slot_name(int slot) {
    return {static_cast<char>('A' + slot / 8), static_cast<char>('1' + slot % 8)};
}

// The slot is not checked, so it must be 0 to 31.
std::string slot_patch_name(RecordKind kind, const PatchStore& store, int slot) {
    return is_multi_kind(kind) ? patch_name(store.multis[slot]) : patch_name(store.singles[slot]);
}

namespace {

// A one-patch dump's number, and the first number of each group.
constexpr std::uint8_t first_lower_i = 0x20;
constexpr std::uint8_t first_multi = 0x40;
constexpr std::uint8_t after_multis = 0x60;

}  // namespace

PatchGroup record_group(RecordKind kind, const RecordHeader& head) {
    // Unsigned here, so a single numbered 0x80 or more falls past both groups to unknown.
    const std::uint8_t n = head[head_number];
    switch (kind) {
        case RecordKind::SingleBank:
            return n == singles_block_i         ? PatchGroup::upper_i
                   : n == singles_block_small_i ? PatchGroup::lower_i
                                                : PatchGroup::unknown;
        case RecordKind::MultiBank:
            return PatchGroup::multis;
        case RecordKind::OneSingle:
            return n < first_lower_i ? PatchGroup::upper_i
                   : n < first_multi ? PatchGroup::lower_i
                                     : PatchGroup::unknown;
        case RecordKind::OneMulti:
            // A multi numbered 0x60 to 0x7F is still a multi, but has no place.
            return n >= first_multi && n < after_multis ? PatchGroup::multis : PatchGroup::unknown;
        case RecordKind::NoRecord:
            break;
    }
    return PatchGroup::unknown;
}

std::string_view group_letter(PatchGroup group) {
    switch (group) {
        case PatchGroup::upper_i:
            return "I";
        case PatchGroup::lower_i:
            return "i";
        case PatchGroup::multis:
        case PatchGroup::unknown:
            break;
    }
    return {};
}

int patch_slot(RecordKind kind, const RecordHeader& head, int index) {
    if (is_bank_kind(kind)) return index;
    if (record_group(kind, head) == PatchGroup::unknown) return 0;
    // Each group starts at a multiple of 32, so the remainder is the slot: 0x3F gives 31, which is
    // D8.
    return head[head_number] % slot_count;
}

std::string one_patch_place(RecordKind kind, const RecordHeader& head) {
    const PatchGroup group = record_group(kind, head);
    // Tested before patch_slot, whose 0 for an unknown group would otherwise read as A1.
    if (is_bank_kind(kind) || group == PatchGroup::unknown) return {};
    const std::string grid = slot_name(patch_slot(kind, head, 0));
    if (group == PatchGroup::multis) return grid + " of the multis";
    return grid + " of group " + std::string(group_letter(group));
}
