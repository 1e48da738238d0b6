// The patch store: the head of the record read last, 32 multi slots and 32
// single slots, all zero at start and never cleared; and the selection flags,
// one per slot. Both are values that their owner (the program's record loop,
// a command of vellumtone-sheets, a test) passes to what reads or fills them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int slot_count = 32;
constexpr int header_size = 8;
constexpr int single_size = 88;
constexpr int multi_size = 76;

// The head of a K1 dump record: F0 (byte 0), then these bytes. The maker,
// the function, the group and the machine make a message a K1 dump; the
// function and the number tell its kind.
constexpr int head_maker = 1;     // 0x40, Kawai
constexpr int head_channel = 2;   // the MIDI channel, 0 to 15
constexpr int head_function = 3;  // 0x20 one patch, 0x21 a block of 32
constexpr int head_group = 4;     // 0x00, synthesizer
constexpr int head_machine = 5;   // 0x03, the K1 (the K1m and K1r send the same)
constexpr int head_memory = 6;    // 0 internal, 1 card
constexpr int head_number = 7;    // patch number or block selector
constexpr std::uint8_t kawai_maker = 0x40;
constexpr std::uint8_t synth_group = 0x00;
constexpr std::uint8_t k1_machine = 0x03;
constexpr std::uint8_t function_one_patch = 0x20;
constexpr std::uint8_t function_block = 0x21;
constexpr std::uint8_t largest_channel = 0x0F;
// One patch: numbers 0x40 to 0x7F are multis, the others (read as signed
// bytes, 0x80 to 0xFF below them) singles.
constexpr std::int8_t first_multi_number = 0x40;
// A block: 0x40 the 32 multis; 0x00 the singles of group I, 0x20 of group
// i, and any other value is read as singles too.
constexpr std::uint8_t multis_block = 0x40;
constexpr std::uint8_t singles_block_i = 0x00;
constexpr std::uint8_t singles_block_small_i = 0x20;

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

// Where the K1 keeps a record's patches, by its head. A block's selector and
// a one-patch dump's number name the group: 0x00 (numbers 0x00 to 0x1F) the
// singles of group I, 0x20 (0x20 to 0x3F) those of group i, 0x40 (0x40 to
// 0x5F) the multis; a one-patch dump's number names its slot as well.
enum class PatchGroup : std::uint8_t {
    unknown,  // the head names no place of the K1's
    upper_i,  // the singles of group I
    lower_i,  // the singles of group i
    multis,
};
PatchGroup record_group(RecordKind kind, const RecordHeader& head);
// "I" or "i"; empty for the multis and where the head names no group.
std::string_view group_letter(PatchGroup group);
// The slot of the record's patch `index`: a bank's n-th patch stands in slot
// n - 1 (index n - 1), a one-patch dump in the slot its number names; slot 0
// where the number names none.
int patch_slot(RecordKind kind, const RecordHeader& head, int index);
// A one-patch dump's place as its number names it: "D8 of group i", "D8 of
// the multis"; empty for a bank and where the number names no place.
std::string one_patch_place(RecordKind kind, const RecordHeader& head);
// The name of the patch in slot `slot` of the record's kind (its ten name
// bytes, cut at a zero byte): a multi slot's after a record of multis, else
// a single slot's.
std::string slot_patch_name(RecordKind kind, const PatchStore& store, int slot);

// Nonzero: a sheet is written for the slot.
using SelectionFlags = std::array<std::uint8_t, slot_count>;
