// Talking to a K1 on a MIDI port: requests and their checked replies, with
// retries; the search for the instrument's channel; dumps sent at the pace
// real K1s need, each answer waited for.
//
// Pacing: a message goes out in pieces of 16 bytes, 70 ms apart, and 50 ms
// pass between one message and the next (the K1 drops requests that other
// MIDI follows too soon, and its receive buffer overruns when a dump comes
// at the full wire rate). A reply is waited for as long as its length takes
// at the wire rate (3,125 bytes a second) and one second more.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "midi/k1_messages.h"
#include "platform/midi_port.h"

struct Pace {
    int piece_bytes = 16;  // 0: a message at once
    int piece_gap_ms = 70;
    int message_gap_ms = 50;
};

// "16:70:50" (piece bytes, ms between pieces, ms between messages), "16:70"
// (the gap between messages as it is), or "off" (every message at once, no
// gaps). False with `error` set for anything else.
bool parse_pace(std::string_view text, Pace& pace, std::string& error);

// The times of the conversation; the tests make them short.
struct MidiTiming {
    int wire_bytes_per_second = 3125;
    int answer_grace_ms = 1000;  // beyond the reply's time on the wire
    int probe_ms = 300;          // a channel's wait in the search for the channel
    int retries = 3;             // a reply that fails is asked for this many more times
};

// The timing of a run of the programs: MidiTiming's, where the tests may
// shorten the grace after a reply's time, a channel's wait in the search
// and the time a byte is reckoned to take on the wire, which makes the wait
// for a reply shorter (VELLUMTONE_TEST_MIDI_ANSWER_MS,
// VELLUMTONE_TEST_MIDI_PROBE_MS, VELLUMTONE_TEST_MIDI_BYTE_US: 320
// microseconds at 3,125 bytes a second; see platform/test_delay.h).
MidiTiming midi_run_timing();

// The pace of a run of the programs where none is asked for: Pace's, where
// the tests may shorten the gaps between pieces and between messages
// (VELLUMTONE_TEST_MIDI_PACE_MS, the longest gap either may be). A pace
// asked for (--pace) is taken as it is.
Pace midi_run_pace();

// The milliseconds that `bytes` take on the wire.
int wire_ms(std::size_t bytes, const MidiTiming& timing);
// The least time a message of `bytes` takes with the pace: its pieces and
// the gaps between them, or its time on the wire where that is longer.
int paced_ms(std::size_t bytes, const Pace& pace, const MidiTiming& timing);

// How an exchange ended.
enum class ExchangeResult : std::uint8_t {
    ok,
    failed,     // replies kept failing, or the port failed; `why` says
    no_answer,  // nothing answered
    no_card,    // a request of the card's memory that nothing answered
    cancelled,  // a signal to end or the user
};

struct K1Exchange {
    MidiPort* port = nullptr;
    std::uint8_t channel = 0;
    Pace pace;
    MidiTiming timing;
    // A line for the user: a reply that failed and is asked for again.
    std::function<void(const std::string&)> tell;
    // Bytes of the reply or of the dump so far, of how many.
    std::function<void(std::size_t done, std::size_t total)> progress;

    // The conversation's own state.
    bool answered = false;       // the instrument has answered once
    bool card_answered = false;  // a request of the card has been answered
    bool sent_before = false;    // a message has gone out: the next waits its gap
    std::string why;             // what went wrong, for failed
};

// Asks for the request and waits for its reply, asking again (up to
// timing.retries more times) while a reply fails its check or, once the
// instrument has answered, does not come. The reply is in `reply` as it
// came, real-time bytes left out.
ExchangeResult k1_fetch(K1Exchange& exchange, const K1Request& request, MidiBytes& reply);

// Sends a dump paced and waits for the instrument's answer.
ExchangeResult k1_put(K1Exchange& exchange, std::span<const std::uint8_t> dump, WriteAnswer& answer,
                      MidiBytes& answer_bytes);

// Finds the instrument's channel with one-patch requests of the internal
// IA-1, one channel after the other from the first, each waited for
// timing.probe_ms: the channel (0 to 15) in `channel`, or no_answer.
ExchangeResult k1_find_channel(K1Exchange& exchange, std::uint8_t& channel);

// What to check when the instrument does not answer.
extern const char* const no_answer_hint;
