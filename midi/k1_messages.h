// The K1's system-exclusive conversation, as pure functions of bytes: the
// requests the program sends, the check of each reply, the answers to dumps
// sent to the instrument, and the gathering of messages from the bytes that
// a port gives.
//
// A K1 message opens as a dump record's head does (F0, Kawai's 40, the
// channel byte, a function byte, then 00 03 naming the synthesizer) and
// closes with F7; the functions used here:
//
//   one patch request  F0 40 0n 00 00 03 mm pp F7   answered with function 20
//   block request      F0 40 0n 01 00 03 mm bb F7   answered with function 21
//   a dump sent to it  function 20 or 21             answered F0 40 0n 4x 00 03 F7
//
// mm picks the memory (00 built in, 01 the card); pp is a patch number as
// a one-patch record's head holds it, bb a block selector as a bank's head
// holds it (see dumpfile/patch_store.h for both).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using MidiBytes = std::vector<std::uint8_t>;

constexpr std::uint8_t k1_maker = 0x40;
constexpr std::uint8_t k1_function_patch_request = 0x00;
constexpr std::uint8_t k1_function_block_request = 0x01;
constexpr std::uint8_t k1_function_patch_dump = 0x20;
constexpr std::uint8_t k1_function_block_dump = 0x21;
constexpr std::uint8_t k1_memory_internal = 0x00;
constexpr std::uint8_t k1_memory_card = 0x01;
constexpr std::uint8_t k1_block_singles_upper = 0x00;  // group I: IA-1 to ID-8
constexpr std::uint8_t k1_block_singles_lower = 0x20;  // group i: iA-1 to iD-8
constexpr std::uint8_t k1_block_multis = 0x40;
constexpr int k1_first_multi = 64;  // patch numbers 64 to 95 are the multis
constexpr int k1_patch_numbers = 96;

// One request: a block or one patch, of a memory, on a channel (0 to 15).
struct K1Request {
    bool block = true;
    std::uint8_t channel = 0;
    std::uint8_t memory = k1_memory_internal;
    std::uint8_t number = 0;  // block selector or patch number
};

// The nine bytes of the request.
std::array<std::uint8_t, 9> k1_request_bytes(const K1Request& request);
// The bytes of the reply: a single 97, a multi 85, a block of singles 2,825,
// of multis 2,441.
std::size_t k1_reply_size(const K1Request& request);
// How messages name what is asked for: "internal singles IA-1 to ID-8",
// "card multis A-1 to D-8", "internal single iB-3", "card multi C-2".
std::string k1_request_name(const K1Request& request);
// The name of a patch number as the K1 shows it: IA-1, iD-8, or a multi's
// A-1 to D-8.
std::string k1_patch_name(int number);
// The patch number that a one-patch dump or request of a bank's slot (0 to
// 31) has, for a block selector.
int k1_patch_of_slot(std::uint8_t block, int slot);

// The blocks of a whole memory in the order they are asked for.
constexpr std::array<std::uint8_t, 3> k1_memory_blocks = {k1_block_singles_upper,
                                                          k1_block_singles_lower, k1_block_multis};

// What a message that came in is, for the request that waits for a reply.
enum class ReplyVerdict : std::uint8_t {
    good,        // the reply, whole and right
    bad,         // a reply to the request that is not right: ask again
    not_for_us,  // something else (an echo of the request, another device): ignore
};
struct ReplyCheck {
    ReplyVerdict verdict = ReplyVerdict::not_for_us;
    std::string reason;  // bad: what is wrong, in words
};

// Checks a message against the request: a K1 dump head that answers it
// (function 20 or 21, the channel, the memory and the number), the exact
// length, F7 at its end, and the checksum of every patch in it. Messages on
// other channels, of other makers and of other functions are not for us.
ReplyCheck k1_check_reply(const K1Request& request, std::span<const std::uint8_t> message);

// The answer of the instrument to a dump sent to it.
enum class WriteAnswer : std::uint8_t {
    complete,    // 40
    error,       // 41
    protect_on,  // 42: INT or CARD PROTECT is on
    no_card,     // 43
    other,       // a reply of the form with another code
    not_for_us,  // any other message (an echo of the dump itself among them)
};
WriteAnswer k1_write_answer(std::span<const std::uint8_t> message, std::uint8_t channel);

// A dump to send: the record's bytes with the channel and memory set.
MidiBytes k1_dump_for(std::span<const std::uint8_t> record, std::uint8_t channel,
                      std::uint8_t memory);
// A one-patch dump of `data` (a single's 88 bytes or a multi's 76) as
// patch `number` of `memory`.
MidiBytes k1_patch_dump(std::uint8_t channel, std::uint8_t memory, int number,
                        std::span<const std::uint8_t> data);

// Gathers system-exclusive messages from the bytes that come in, as a MIDI
// receiver does: real-time bytes (F8 to FF) are dropped wherever they are,
// bytes outside a message are dropped, F7 ends a message, and a new F0 or
// another status byte ends the message in progress unfinished (it is given
// as it is, without F7, for the check to refuse).
struct SysexGatherer {
    MidiBytes message;
    bool inside = false;
};
// Feeds bytes; each message that ends is added to `done`.
void sysex_gather(SysexGatherer& gatherer, std::span<const std::uint8_t> bytes,
                  std::vector<MidiBytes>& done);

// Bytes in hexadecimal for messages: "F0 40 00 44 00 03 F7".
std::string hex_bytes(std::span<const std::uint8_t> bytes);
// A count of bytes as messages show it: 2825 as "2,825".
std::string byte_count_text(std::size_t count);
