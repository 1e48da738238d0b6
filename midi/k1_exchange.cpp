/*
 * Holds conversations with the instrument over a MIDI port: fetching patches, putting dumps and
 * searching for the channel. Each of them sends through send_message, which waits the gap, drops
 * old input and writes in paced pieces, then listens in await_messages, which joins port bytes
 * into messages and lets the caller's function judge each one. The K1Exchange passed in carries
 * what has been learned from one call to the next: whether anything has answered, whether the card
 * has, and whether a gap is due. That history decides if silence means a missing instrument, a
 * missing card or a reply worth asking for again.
 */
#include "midi/k1_exchange.h"

#include <chrono>

#include "platform/test_delay.h"

const char* const no_answer_hint =
    "check the MIDI cables both ways (the K1's MIDI OUT to the interface's IN and its IN to "
    "the interface's OUT), that RCV EXCL is ON in the K1's MIDI settings, and the channel";

namespace {

using Clock = std::chrono::steady_clock;

// A deadline already past gives 0, so no negative wait reaches the port.
int ms_until(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Takes digits alone, so signs and spaces are refused. Five digits at most keep the value within
// 99999, which needs no overflow check. On failure `value` may hold a part: "12x" leaves 12.
bool parse_count(std::string_view text, int& value) {
    if (text.empty() || text.size() > 5) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Cancelling leaves `why` as it was. Every other result counts as a failure, a time-out too, so
// callers for whom a time-out means silence must handle it before coming here.
ExchangeResult port_failure(K1Exchange& x, PortResult result, const std::string& error) {
    if (result == PortResult::cancelled) return ExchangeResult::cancelled;
    x.why = error;
    return ExchangeResult::failed;
}

// The gap before a message: none before the first.
PortResult message_gap(K1Exchange& x) {
    if (!x.sent_before) return PortResult::ok;
    return midi_pause(x.pace.message_gap_ms);
}

// Sends a message in the pace's pieces.
PortResult send_paced(K1Exchange& x, std::span<const std::uint8_t> bytes, bool show_progress,
                      std::string& error) {
    // Set before the first byte is written, so that even a send that fails part-way makes the next
    // message wait its gap.
    x.sent_before = true;
    const std::size_t piece =
        x.pace.piece_bytes > 0 ? static_cast<std::size_t>(x.pace.piece_bytes) : bytes.size();
    // With pieces of 16 a message of 40 bytes goes out as 16, 16 and 8, with a pause before the
    // second and the third. A failed pause or write leaves the message unfinished on the wire.
    for (std::size_t done = 0; done < bytes.size();) {
        if (done > 0) {
            const PortResult paused = midi_pause(x.pace.piece_gap_ms);
            if (paused != PortResult::ok) return paused;
        }
        const std::size_t n = std::min(piece, bytes.size() - done);
        const PortResult written = midi_port_write(x.port, bytes.data() + done, n, error);
        if (written != PortResult::ok) return written;
        done += n;
        if (show_progress && x.progress) x.progress(done, bytes.size());
    }
    return PortResult::ok;
}

// Lets the rest of a failed reply go by: reads and drops until the line has
// been quiet for a moment.
PortResult let_line_settle(K1Exchange& x, std::string& error) {
    // The limit holds for the whole wait, so a line that keeps talking cannot hold the program
    // longer than about two seconds.
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(2);
    for (;;) {
        MidiBytes dropped;
        // With the pace "off" the message gap is 0; the floor of 20 ms still leaves time to notice
        // bytes on their way.
        const int quiet = std::max(20, x.pace.message_gap_ms);
        const PortResult got =
            midi_port_read(x.port, dropped, std::min(quiet, ms_until(limit)), error);
        // Here a time-out is the wanted outcome: nothing came for the whole quiet time.
        if (got == PortResult::timed_out) return PortResult::ok;
        if (got != PortResult::ok) return got;
        if (Clock::now() >= limit) return PortResult::ok;
    }
}

// Sends a message after its gap, what came in before it dropped.
PortResult send_message(K1Exchange& x, std::span<const std::uint8_t> bytes, bool show_progress,
                        std::string& error) {
    PortResult step = message_gap(x);
    if (step != PortResult::ok) return step;
    // Dropped after the gap and just before sending, so that a late reply to an earlier request is
    // not taken for the answer to this one.
    midi_port_drop_input(x.port);
    return send_paced(x, bytes, show_progress, error);
}

// What a message that came in does to the wait for a reply.
enum class Heard : std::uint8_t { ignore, done };

// Reads the messages that come in until `heard` says done (ok), `ms` pass
// (timed_out), or the port fails or the wait is cancelled. `inside` is told
// of the bytes of a message still coming.
template <typename Hear, typename Inside>
PortResult await_messages(K1Exchange& x, int ms, Hear heard, Inside inside, std::string& error) {
    // One deadline for all the reads: messages that are ignored do not lengthen the wait.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    // Lives as long as this wait, so a message split over several reads is joined, but one still
    // unfinished at the return is lost.
    SysexGatherer gatherer;
    std::vector<MidiBytes> messages;
    for (;;) {
        MidiBytes came;
        const PortResult got = midi_port_read(x.port, came, ms_until(deadline), error);
        if (got != PortResult::ok) return got;
        // sysex_gather appends, so without this the messages of earlier reads would be heard
        // again.
        messages.clear();
        sysex_gather(gatherer, came, messages);
        for (const MidiBytes& m : messages)
            if (heard(m) == Heard::done) return PortResult::ok;
        if (gatherer.inside) inside(gatherer.message.size());
    }
}

}  // namespace

bool parse_pace(std::string_view text, Pace& pace, std::string& error) {
    if (text == "off") {
        pace = {0, 0, 0};
        return true;
    }
    // Starting from the caller's pace lets "16:70" keep its message gap, and working on a copy
    // leaves `pace` untouched when the text is refused.
    Pace parsed = pace;
    const std::size_t first = text.find(':');
    // For "16:70:50" the colons are at 2 and 5, so the middle part is the 2 characters from 3. A
    // third colon falls into the last part, where parse_count refuses it.
    const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
    bool right =
        first != std::string_view::npos && parse_count(text.substr(0, first), parsed.piece_bytes) &&
        parse_count(text.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                            : second - first - 1),
                    parsed.piece_gap_ms);
    if (right && second != std::string_view::npos)
        right = parse_count(text.substr(second + 1), parsed.message_gap_ms);
    // A piece size of 0 means no pieces at all, which is written "off"; "0:70" is refused.
    if (!right || parsed.piece_bytes == 0) {
        error.assign(1, '\'');
        error.append(text);
        error.append("' is no pace: write BYTES:MS[:MS] (16:70:50, the pace of real K1s) or off");
        return false;
    }
    pace = parsed;
    return true;
}

MidiTiming midi_run_timing() {
    MidiTiming timing;
    timing.answer_grace_ms =
        test_delay_ms("VELLUMTONE_TEST_MIDI_ANSWER_MS", timing.answer_grace_ms);
    timing.probe_ms = test_delay_ms("VELLUMTONE_TEST_MIDI_PROBE_MS", timing.probe_ms);
    // The value passed through here is in microseconds. The default makes the round trip exactly:
    // 1000000 / 3125 is 320, and 1000000 / 320 is 3125 again.
    const int byte_us =
        test_delay_ms("VELLUMTONE_TEST_MIDI_BYTE_US", 1000000 / timing.wire_bytes_per_second);
    timing.wire_bytes_per_second = 1000000 / byte_us;
    return timing;
}

Pace midi_run_pace() {
    Pace pace;
    // One setting governs both gaps; the piece size stays at its default.
    pace.piece_gap_ms = test_delay_ms("VELLUMTONE_TEST_MIDI_PACE_MS", pace.piece_gap_ms);
    pace.message_gap_ms = test_delay_ms("VELLUMTONE_TEST_MIDI_PACE_MS", pace.message_gap_ms);
    return pace;
}

int wire_ms(std::size_t bytes, const MidiTiming& timing) {
    if (timing.wire_bytes_per_second <= 0) return 0;
    // Rounds up, so a wait is not shorter than the bytes need: 97 bytes at 3,125 a second are
    // 31.04 ms and give 32.
    return static_cast<int>((bytes * 1000 + timing.wire_bytes_per_second - 1) /
                            timing.wire_bytes_per_second);
}

int paced_ms(std::size_t bytes, const Pace& pace, const MidiTiming& timing) {
    const int wire = wire_ms(bytes, timing);
    // Zero bytes must leave here, as `pieces - 1` below would wrap around.
    if (pace.piece_bytes <= 0 || bytes == 0) return wire;
    const std::size_t pieces = (bytes + pace.piece_bytes - 1) / pace.piece_bytes;
    const int gaps = static_cast<int>(pieces - 1) * pace.piece_gap_ms;
    const int piece_wire = wire_ms(static_cast<std::size_t>(pace.piece_bytes), timing);
    // For 2,825 bytes at 16:70 there are 177 pieces, so 176 gaps make 12,320 ms; one piece's 6 ms
    // on the wire bring it to 12,326, far above the 904 ms of the full wire rate.
    return std::max(wire, gaps + piece_wire);
}

// Each attempt ends in one of three ways: a good reply returns, a bad one lets the line settle and
// asks again, and silence is retried only if the instrument has answered before. `reply` is
// written only by a good reply.
ExchangeResult k1_fetch(K1Exchange& x, const K1Request& request, MidiBytes& reply) {
    const std::size_t size = k1_reply_size(request);
    const auto bytes = k1_request_bytes(request);
    std::string failure;
    std::string error;
    for (int attempt = 0; attempt <= x.timing.retries; ++attempt) {
        if (attempt > 0 && x.tell)
            x.tell(k1_request_name(request) + ": " + failure + "; asking again");
        PortResult step = send_message(x, bytes, false, error);
        if (step != PortResult::ok) return port_failure(x, step, error);
        if (x.progress) x.progress(0, size);

        bool good = false;
        // A single's 97 bytes give 32 + 1000 ms with the default timing, a block of singles 904 +
        // 1000.
        step = await_messages(
            x, wire_ms(size, x.timing) + x.timing.answer_grace_ms,
            [&](const MidiBytes& m) {
                const ReplyCheck check = k1_check_reply(request, m);
                if (check.verdict == ReplyVerdict::not_for_us) return Heard::ignore;
                // A damaged reply counts as well: it proves that something is there, so later
                // silence is worth another try.
                x.answered = true;
                if (request.memory == k1_memory_card) x.card_answered = true;
                good = check.verdict == ReplyVerdict::good;
                if (good)
                    reply = m;
                else
                    failure = check.reason;
                return Heard::done;
            },
            [&](std::size_t got) {
                // A message still coming may outgrow the expected size; the progress shown stops
                // at the total.
                if (x.progress) x.progress(std::min(got, size), size);
            },
            error);
        if (step == PortResult::ok && good) {
            if (x.progress) x.progress(size, size);
            return ExchangeResult::ok;
        }
        if (step == PortResult::ok) {
            // The rest of a bad reply may still be arriving, and asking at once would mix it with
            // the next reply.
            step = let_line_settle(x, error);
            if (step != PortResult::ok) return port_failure(x, step, error);
            continue;
        }
        if (step != PortResult::timed_out) return port_failure(x, step, error);
        failure = "no answer";
        // An instrument that has never answered is not there (or not on
        // this channel); a K1 without a card says nothing to the card's
        // requests.
        if (request.memory == k1_memory_card && !x.card_answered) return ExchangeResult::no_card;
        if (!x.answered) return ExchangeResult::no_answer;
    }
    // `failure` is that of the last attempt. With 3 retries the text says "asked 4 times".
    x.why = k1_request_name(request) + ": " + failure + " (asked " +
            std::to_string(x.timing.retries + 1) + " times)";
    return ExchangeResult::failed;
}

// Sends once, without retries. An ok result says only that an answer came; the caller must look at
// `answer`, which may be a refusal such as protect_on.
ExchangeResult k1_put(K1Exchange& x, std::span<const std::uint8_t> dump, WriteAnswer& answer,
                      MidiBytes& answer_bytes) {
    std::string error;
    PortResult step = send_message(x, dump, true, error);
    if (step != PortResult::ok) return port_failure(x, step, error);
    constexpr std::size_t answer_size = 7;
    step = await_messages(
        x, wire_ms(answer_size, x.timing) + x.timing.answer_grace_ms,
        [&](const MidiBytes& m) {
            // Matched on the exchange's channel, not on the one in the dump's head, so the two
            // must agree.
            const WriteAnswer a = k1_write_answer(m, x.channel);
            if (a == WriteAnswer::not_for_us) return Heard::ignore;
            x.answered = true;
            answer = a;
            answer_bytes = m;
            return Heard::done;
        },
        [](std::size_t) {}, error);
    if (step == PortResult::timed_out) return ExchangeResult::no_answer;
    if (step != PortResult::ok) return port_failure(x, step, error);
    return ExchangeResult::ok;
}

// With the default times, sixteen silent channels take about five and a half seconds. `channel` is
// written only on success.
ExchangeResult k1_find_channel(K1Exchange& x, std::uint8_t& channel) {
    std::string error;
    for (std::uint8_t c = 0; c < 16; ++c) {
        const K1Request request{false, c, k1_memory_internal, 0};
        PortResult step = send_message(x, k1_request_bytes(request), false, error);
        if (step != PortResult::ok) return port_failure(x, step, error);
        // The probe time is raised if one patch needs longer on the wire; by default 300 ms
        // outweighs the 32.
        step = await_messages(
            x, std::max(x.timing.probe_ms, wire_ms(k1_reply_size(request), x.timing)),
            [&](const MidiBytes& m) {
                // Even a bad reply ends the search, since it came on the channel that was asked.
                return k1_check_reply(request, m).verdict == ReplyVerdict::not_for_us
                           ? Heard::ignore
                           : Heard::done;
            },
            [](std::size_t) {}, error);
        if (step == PortResult::timed_out) continue;
        // Lets the line go quiet before the caller's next request.
        if (step == PortResult::ok) step = let_line_settle(x, error);
        if (step != PortResult::ok) return port_failure(x, step, error);
        channel = c;
        x.channel = c;
        x.answered = true;
        return ExchangeResult::ok;
    }
    return ExchangeResult::no_answer;
}
