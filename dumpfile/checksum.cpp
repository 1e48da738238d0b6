#include "dumpfile/checksum.h"

#include "dumpfile/layout.h"

SlotChecksums slot_checksums(RecordKind kind, const PatchStore& store, int slot) {
    if (is_multi_kind(kind))
        return {stored_checksum(store.multis[slot]), computed_checksum(store.multis[slot])};
    return {stored_checksum(store.singles[slot]), computed_checksum(store.singles[slot])};
}

bool slot_checksum_right(RecordKind kind, const PatchStore& store, int slot) {
    return slot_checksums(kind, store, slot).right();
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
