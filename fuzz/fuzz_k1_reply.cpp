// Arbitrary bytes as what a port brings while the program waits for the
// K1's reply to one request. The bytes are gathered into messages, in the
// pieces a port might give them and all at once, and each message is checked
// against the request as the exchange checks it. What must hold whatever the
// bytes:
//   - the pieces do not change what is gathered; every message begins with
//     F0, holds no other status byte but an F7 at its end, and the messages
//     hold no more bytes than came;
//   - a reply the check takes as good is, by this file's own reckoning, the
//     answer to the request: its head, its exact length, F7 at its end, data
//     bytes below 128 and the right checksum in every patch; a refusal says
//     why;
//   - the check reads only the message's bytes: each is handed over in a
//     buffer of exactly its size, where AddressSanitizer sees a byte read
//     past it;
//   - a right reply, sent as it is, is taken as good.
// A check that fails aborts, so libFuzzer keeps the input.
//
// The input: byte 0 the request (bit 0 a block, bit 1 the card, bits 2 to 5
// the channel), byte 1 the block (its value modulo 3: singles I, singles i,
// multis) or the patch (modulo 96), byte 2 the way (bit 0 clear: the rest
// of the input is the bytes that came; set: a right reply to the request is
// made here and the rest of the input is edits to it) and in bits 1 to 7 the
// seed of the pieces and of the reply's data. An edit is three bytes: the
// kind in the two high bits of the first (set a byte, put one in, take one
// out, cut the bytes there), the place in the other 14 bits (modulo the
// length plus one) and the value.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "midi/k1_messages.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

// The K1's replies as its tables give them: an 8-byte head, then 32 patches
// for a block or one, each a single of 88 bytes or a multi of 76 with its
// checksum last, then F7.
constexpr std::size_t head_bytes = 8;
constexpr std::size_t single_bytes = 88;
constexpr std::size_t multi_bytes = 76;
constexpr std::size_t bank_patches = 32;

bool of_multis(const K1Request& r) {
    return r.block ? r.number == 0x40 : r.number >= 64;
}

std::size_t patch_bytes(const K1Request& r) {
    return of_multis(r) ? multi_bytes : single_bytes;
}

std::size_t patches(const K1Request& r) {
    return r.block ? bank_patches : 1;
}

std::size_t reply_bytes(const K1Request& r) {
    return head_bytes + patches(r) * patch_bytes(r) + 1;
}

// (0xA5 + the sum of a patch's other bytes) & 0x7F.
std::uint8_t checksum(const std::uint8_t* patch, std::size_t size) {
    unsigned sum = 0xA5;
    for (std::size_t i = 0; i + 1 < size; ++i) sum += patch[i];
    return static_cast<std::uint8_t>(sum & 0x7F);
}

// Whether a message is, byte by byte, a right reply to the request.
bool right_reply(const K1Request& r, std::span<const std::uint8_t> m) {
    if (m.size() != reply_bytes(r)) return false;
    const std::uint8_t head[head_bytes] = {
        0xF0, 0x40, r.channel, static_cast<std::uint8_t>(r.block ? 0x21 : 0x20),
        0x00, 0x03, r.memory,  r.number};
    for (std::size_t i = 0; i < head_bytes; ++i)
        if (m[i] != head[i]) return false;
    if (m[m.size() - 1] != 0xF7) return false;
    for (std::size_t i = head_bytes; i + 1 < m.size(); ++i)
        if (m[i] > 0x7F) return false;
    const std::size_t size = patch_bytes(r);
    for (std::size_t p = 0; p < patches(r); ++p) {
        const std::uint8_t* patch = m.data() + head_bytes + p * size;
        if (patch[size - 1] != checksum(patch, size)) return false;
    }
    return true;
}

// A right reply, its data made from the seed.
Bytes made_reply(const K1Request& r, unsigned seed) {
    Bytes m = {0xF0, 0x40, r.channel, static_cast<std::uint8_t>(r.block ? 0x21 : 0x20),
               0x00, 0x03, r.memory,  r.number};
    const std::size_t size = patch_bytes(r);
    for (std::size_t p = 0; p < patches(r); ++p) {
        const std::size_t start = m.size();
        for (std::size_t i = 0; i + 1 < size; ++i)
            m.push_back(static_cast<std::uint8_t>((seed * 31 + p * 7 + i * 13) & 0x7F));
        m.push_back(checksum(m.data() + start, size));
    }
    m.push_back(0xF7);
    return m;
}

void apply_edits(Bytes& bytes, const std::uint8_t* edits, std::size_t size) {
    for (std::size_t at = 0; at + 3 <= size; at += 3) {
        const unsigned kind = edits[at] >> 6;
        const std::size_t place =
            ((static_cast<std::size_t>(edits[at] & 0x3F) << 8) | edits[at + 1]) %
            (bytes.size() + 1);
        const std::uint8_t value = edits[at + 2];
        const auto where = bytes.begin() + static_cast<std::ptrdiff_t>(place);
        switch (kind) {
            case 0:
                if (place < bytes.size()) bytes[place] = value;
                break;
            case 1:
                bytes.insert(where, value);
                break;
            case 2:
                if (place < bytes.size()) bytes.erase(where);
                break;
            default:
                bytes.resize(place);
                break;
        }
    }
}

// The bytes gathered in pieces of 1 to 64 bytes, their sizes from the seed.
std::vector<Bytes> gathered_in_pieces(const Bytes& bytes, unsigned seed, Bytes& left) {
    SysexGatherer gatherer;
    std::vector<Bytes> done;
    unsigned state = seed * 2654435761u + 1;
    for (std::size_t at = 0; at < bytes.size();) {
        state = state * 1103515245u + 12345u;
        const std::size_t piece = std::min<std::size_t>(1 + (state >> 16) % 64, bytes.size() - at);
        sysex_gather(gatherer, std::span<const std::uint8_t>(bytes.data() + at, piece), done);
        at += piece;
    }
    left = gatherer.inside ? gatherer.message : Bytes{};
    return done;
}

void check_messages(const Bytes& bytes, const std::vector<Bytes>& messages) {
    std::size_t total = 0;
    for (const Bytes& m : messages) {
        check(!m.empty() && m.front() == 0xF0, "a gathered message does not begin with F0");
        for (std::size_t i = 1; i < m.size(); ++i)
            check(m[i] < 0x80 || (m[i] == 0xF7 && i + 1 == m.size()),
                  "a gathered message holds a status byte inside it");
        total += m.size();
    }
    check(total <= bytes.size(), "the messages hold more bytes than came");
}

void check_one(const K1Request& request, const Bytes& message) {
    // A buffer of exactly the message's size: a byte read past it is seen.
    const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[message.size()]);
    std::copy(message.begin(), message.end(), copy.get());
    const std::span<const std::uint8_t> m(copy.get(), message.size());
    const ReplyCheck verdict = k1_check_reply(request, m);
    if (verdict.verdict == ReplyVerdict::good) {
        check(right_reply(request, m), "a reply taken as good is not right");
        check(verdict.reason.empty(), "a good reply has a reason");
    } else if (verdict.verdict == ReplyVerdict::bad) {
        check(!verdict.reason.empty(), "a refused reply is refused without a reason");
        check(!right_reply(request, m), "a right reply is refused");
    } else {
        check(!right_reply(request, m), "a right reply is taken as not for us");
    }
    const WriteAnswer answer = k1_write_answer(m, request.channel);
    const bool answer_form = m.size() == 7 && m[0] == 0xF0 && m[1] == 0x40 &&
                             m[2] == request.channel && (m[3] & 0xF0) == 0x40 && m[4] == 0x00 &&
                             m[5] == 0x03 && m[6] == 0xF7;
    if (answer == WriteAnswer::complete || answer == WriteAnswer::error ||
        answer == WriteAnswer::protect_on || answer == WriteAnswer::no_card)
        check(answer_form && m[3] == 0x40 + static_cast<int>(answer),
              "an answer to a dump told from a message that is not one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    K1Request request;
    request.block = (data[0] & 1) != 0;
    request.memory = (data[0] & 2) != 0 ? k1_memory_card : k1_memory_internal;
    request.channel = static_cast<std::uint8_t>((data[0] >> 2) & 0x0F);
    request.number = request.block ? k1_memory_blocks[data[1] % 3]
                                   : static_cast<std::uint8_t>(data[1] % k1_patch_numbers);
    check(k1_reply_size(request) == reply_bytes(request), "a reply's size is not the K1's");
    const bool made = (data[2] & 1) != 0;
    const unsigned seed = data[2] >> 1;

    Bytes bytes;
    Bytes reply;
    if (made) {
        reply = made_reply(request, seed);
        bytes = reply;
        apply_edits(bytes, data + 3, size - 3);
    } else {
        bytes.assign(data + 3, data + size);
    }

    Bytes left_in_pieces, left_at_once;
    const std::vector<Bytes> messages = gathered_in_pieces(bytes, seed, left_in_pieces);
    {
        SysexGatherer gatherer;
        std::vector<Bytes> at_once;
        sysex_gather(gatherer, bytes, at_once);
        check(at_once == messages, "the pieces changed the messages gathered");
        left_at_once = gatherer.inside ? gatherer.message : Bytes{};
        check(left_at_once == left_in_pieces, "the pieces changed the message under way");
    }
    check_messages(bytes, messages);

    for (const Bytes& message : messages) check_one(request, message);
    // What is still coming is checked too, as a message cut short.
    if (!left_at_once.empty()) check_one(request, left_at_once);

    if (made && bytes == reply) {
        check(messages.size() == 1 && messages.front() == reply, "a right reply was not gathered");
        const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[reply.size()]);
        std::copy(reply.begin(), reply.end(), copy.get());
        check(k1_check_reply(request, std::span<const std::uint8_t>(copy.get(), reply.size()))
                      .verdict == ReplyVerdict::good,
              "a right reply was not taken as good");
    }
    return 0;
}
