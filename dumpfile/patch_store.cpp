#include "dumpfile/patch_store.h"

std::string slot_name(int slot) {
    return {static_cast<char>('A' + slot / 8), static_cast<char>('1' + slot % 8)};
}
