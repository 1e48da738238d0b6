#include "dumpfile/patch_store.h"

#include "dumpfile/layout.h"

std::string slot_name(int slot) {
    return {static_cast<char>('A' + slot / 8), static_cast<char>('1' + slot % 8)};
}

std::string slot_patch_name(RecordKind kind, const PatchStore& store, int slot) {
    return is_multi_kind(kind) ? patch_name(store.multis[slot]) : patch_name(store.singles[slot]);
}
