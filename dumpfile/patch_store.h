// The patch store: the head of the record read last, 32 multi slots and 32
// single slots, all zero at start and never cleared; and the selection flags,
// one per slot.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int slot_count = 32;
constexpr int header_size = 8;
constexpr int single_size = 88;
constexpr int multi_size = 76;

// Head bytes that tell records apart.
constexpr int header_function = 3;  // 0x20 one patch, 0x21 a block of 32
constexpr int header_number = 7;    // patch number or block selector
constexpr std::uint8_t function_one_patch = 0x20;
constexpr std::uint8_t function_block = 0x21;

using RecordHeader = std::array<std::uint8_t, header_size>;
using SingleRecord = std::array<std::uint8_t, single_size>;
using MultiRecord = std::array<std::uint8_t, multi_size>;

// The one type whose enumerators are capitalised: they are the kinds' names
// as JSON output writes them ("kind":"SingleBank") and as users know them.
enum class RecordKind : std::uint8_t {
    NoRecord = 0,
    OneSingle = 1,
    OneMulti = 2,
    SingleBank = 3,
    MultiBank = 4,
};

// Whether a record's patches are multis, and whether it holds 32 of them.
constexpr bool is_multi_kind(RecordKind kind) {
    return kind == RecordKind::OneMulti || kind == RecordKind::MultiBank;
}
constexpr bool is_bank_kind(RecordKind kind) {
    return kind == RecordKind::SingleBank || kind == RecordKind::MultiBank;
}

struct PatchStore {
    RecordHeader header;
    std::array<MultiRecord, slot_count> multis;
    std::array<SingleRecord, slot_count> singles;
};
static_assert(sizeof(PatchStore) == header_size + slot_count * (multi_size + single_size));

// A slot's name in the bank grid: column A to D (n / 8), row 1 to 8 (n % 8 + 1).
std::string slot_name(int slot);

// Nonzero: a sheet is written for the slot.
using SelectionFlags = std::array<std::uint8_t, slot_count>;

extern PatchStore patch_store;
extern SelectionFlags selection_flags;
