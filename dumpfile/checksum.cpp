#include "dumpfile/checksum.h"

#include "dumpfile/layout.h"

bool slot_checksum_right(RecordKind kind, const PatchStore& store, int slot) {
    return is_multi_kind(kind) ? checksum_right(store.multis[slot])
                               : checksum_right(store.singles[slot]);
}

std::string checksum_status(RecordKind kind, const PatchStore& store, std::size_t width) {
    const std::string lead = "checksum wrong";
    if (kind == RecordKind::NoRecord) return {};
    if (kind == RecordKind::OneSingle || kind == RecordKind::OneMulti)
        return slot_checksum_right(kind, store, 0) ? std::string() : lead;
    std::string cells;
    int wrong = 0;
    for (int slot = 0; slot < slot_count; ++slot) {
        if (slot_checksum_right(kind, store, slot)) continue;
        cells.append(" ").append(slot_name(slot));
        ++wrong;
    }
    if (wrong == 0) return {};
    std::string text = lead + ":" + cells;
    if (text.size() <= width) return text;
    return lead + ": " + std::to_string(wrong) + " patches";
}
