// Reading dump records into the patch store. A record is an 8-byte head, the
// data of one patch or of a bank of 32, and a closing byte. read_record reads
// the head and the data; next_record, the walk over a file's records, takes
// the closing byte too.
#include "dumpfile/reader.h"

#include <cstdint>

#include "platform/stream.h"

Stream* dump_stream = nullptr;

// The slots of a kind lie back to back, so a bank is read in one go.
static_assert(sizeof(PatchStore::multis) == slot_count * multi_size);
static_assert(sizeof(PatchStore::singles) == slot_count * single_size);

// Reads `count` patches of `size` bytes into `slots`; the record is whole
// only when every one of them was read.
static bool read_patches(void* slots, std::size_t size, std::size_t count) {
    return stream_read(dump_stream, slots, size, count) == count;
}

RecordKind read_record() {
    if (dump_stream == nullptr) return RecordKind::NoRecord;
    if (stream_read(dump_stream, patch_store.header.data(), header_size, 1) != 1)
        return RecordKind::NoRecord;

    const std::uint8_t function = patch_store.header[header_function];
    // The patch number counts as a signed byte: 0x80 to 0xFF are singles.
    const auto number = static_cast<std::int8_t>(patch_store.header[header_number]);

    if (function == function_one_patch) {
        if (number >= 0x40)
            return read_patches(patch_store.multis[0].data(), multi_size, 1) ? RecordKind::OneMulti
                                                                             : RecordKind::NoRecord;
        return read_patches(patch_store.singles[0].data(), single_size, 1) ? RecordKind::OneSingle
                                                                           : RecordKind::NoRecord;
    }
    if (function == function_block) {
        if (number == 0x40)
            return read_patches(patch_store.multis.data(), multi_size, slot_count)
                       ? RecordKind::MultiBank
                       : RecordKind::NoRecord;
        return read_patches(patch_store.singles.data(), single_size, slot_count)
                   ? RecordKind::SingleBank
                   : RecordKind::NoRecord;
    }
    // Not a dump this program knows: only the head has been read.
    return RecordKind::NoRecord;
}

RecordKind next_record(RecordWalk& walk) {
    selection_flags.fill(0);
    const RecordKind kind = read_record();
    if (kind == RecordKind::NoRecord) return kind;
    std::uint8_t closing = 0;
    stream_read(dump_stream, &closing, 1, 1);
    ++walk.records;
    return kind;
}
