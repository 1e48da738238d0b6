#!/usr/bin/env python3
"""Writes the hand-made seeds of the fuzz corpora: one record of each kind,
the heads that tell them apart, records cut short, records among other
messages and in MIDI files, a few console programs, and the K1's replies to
requests, right, wrong and among other messages.
Run from the repository's top folder; the files are committed."""
import os

def head(function, number):
    return bytes([0xF0, 0x40, 0x00, function, 0x00, 0x03, 0x00, number])

def patch(size, name, seed):
    body = bytes((seed * 7 + i * 13) % 128 for i in range(size - 10))
    return name.ljust(10).encode()[:10] + body

def single(name, seed=1):
    return patch(88, name, seed)

def multi(name, seed=1):
    return patch(76, name, seed)

def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)

def chunk(kind, data):
    return kind + len(data).to_bytes(4, "big") + data

def track(*events):
    return chunk(b"MTrk", b"".join(events) + b"\x00\xFF\x2F\x00")

def sysex_event(delta, message):
    return vlq(delta) + b"\xF0" + vlq(len(message) - 1) + message[1:]

def midi_file(fmt, *tracks):
    return chunk(b"MThd", bytes([0, fmt, 0, len(tracks), 0, 0x60])) + b"".join(tracks)

one_single = head(0x20, 0x00) + single("Brass 1") + b"\xF7"
one_multi = head(0x20, 0x40) + multi("Multi A") + b"\xF7"
yamaha = bytes([0xF0, 0x43, 0x00, 0x00, 0x01, 0x1B]) + bytes(20) + b"\xF7"
request = bytes([0xF0, 0x40, 0x00, 0x00, 0x00, 0x03, 0x00, 0x05, 0xF7])

reader = {
    "one_single": head(0x20, 0x00) + single("Brass 1") + b"\xF7",
    "one_single_number_ff": head(0x20, 0xFF) + single("Strings") + b"\xF7",
    "one_multi": head(0x20, 0x40) + multi("Multi A") + b"\xF7",
    "one_multi_number_7f": head(0x20, 0x7F) + multi("Multi B", 3) + b"\xF7",
    "single_bank": head(0x21, 0x00) + b"".join(single("S%02d" % i, i) for i in range(32)) + b"\xF7",
    "single_bank_card": head(0x21, 0x20) + b"".join(single("C%02d" % i, i) for i in range(32)) + b"\xF7",
    "multi_bank": head(0x21, 0x40) + b"".join(multi("M%02d" % i, i) for i in range(32)) + b"\xF7",
    "unknown_function": head(0x22, 0x00) + single("Never"),
    "head_only": head(0x20, 0x00),
    "seven_bytes": head(0x20, 0x00)[:7],
    "single_cut_short": head(0x20, 0x00) + single("Cut")[:50],
    "bank_cut_short": head(0x21, 0x00) + b"".join(single("S%02d" % i) for i in range(31)),
    "multi_cut_short": head(0x20, 0x41) + multi("Cut")[:40],
    "multi_bank_cut_short": head(0x21, 0x40) + b"".join(multi("M%02d" % i) for i in range(20))
                            + multi("M20")[:30],
    "single_then_multi": head(0x20, 0x00) + single("First") + b"\xF7"
                         + head(0x20, 0x40) + multi("Second") + b"\xF7",
    "no_closing_byte": head(0x20, 0x40) + multi("Last"),
    "control_name": head(0x20, 0x00) + bytes([27, 91, 50, 74, 7, 8, 10, 13, 0x9B, 0xFF])
                    + single("x")[10:] + b"\xF7",
    "high_bytes": head(0x20, 0x00) + bytes(range(0x80, 0xD8)) + b"\xF7"
                  + head(0x20, 0x40) + bytes(range(0xB4, 0x100)) + b"\xF7",
    "among_other_messages": b"junk" + yamaha + one_single + request + b"\xFE" + one_multi,
    "real_time_inside": one_single[:40] + b"\xF8\xFE" + one_single[40:],
    "cut_then_whole": one_single[:60] + one_multi,
    "k4_head": one_single[:5] + b"\x04" + one_single[6:],
    "midi_format_0": midi_file(0, track(b"\x00\xFF\x03\x02K1", sysex_event(0, one_single),
                                        b"\x00\x90\x3C\x64\x10\x40\x64",
                                        sysex_event(96, one_multi))),
    "midi_format_1": midi_file(1, track(b"\x00\xFF\x51\x03\x07\xA1\x20"),
                               track(sysex_event(0, yamaha), sysex_event(0, one_multi))),
    "midi_continuation": midi_file(0, track(vlq(0) + b"\xF0" + vlq(40) + one_single[1:41],
                                            vlq(5) + b"\xF7" + vlq(len(one_single) - 41)
                                            + one_single[41:])),
    "midi_cut_track": midi_file(0, track(sysex_event(0, one_single)))[:-30],
}

# Console programs: four bytes of window, then operations (see fuzz_console.cpp).
console = {
    "whole_screen_writes": bytes([0, 79, 0, 24]) + bytes([0, 5]) + b"Hello" + bytes([1, 3, 13, 10, 8]),
    "one_cell_window": bytes([40, 0, 12, 0]) + bytes([0, 4]) + b"abcd" + bytes([2]) + b"0123456789",
    "framed_windows": bytes([0, 79, 0, 24]) + bytes([10, 3, 3, 72, 14, 1, 0x40, 1, 0x04])
                      + bytes([11, 5, 9, 30, 12, 1, 0x1E, 2, 0x10]) + bytes([0, 3]) + b"abc"
                      + bytes([12, 0]),
    # The file prompt's window and text; a line of limit 79, Up, Tab and F1
    # on, holding "name"; 12 keys: ".syx", Backspace, Left, Home, Tab
    # (completing with "ab/"), F1 (its help taking "q"), a typed e acute, Up.
    "line_input": bytes([0, 79, 0, 24]) + bytes([10, 12, 12, 72, 14, 1, 0x40, 1, 0x04])
                  + bytes([0, 26]) + b"Enter name of input file: "
                  + bytes([15, 83, 7, 4]) + b"name" + bytes([12])
                  + b".syx" + bytes([8, 0, 0x4B, 0, 0x47, 9, 1, 3]) + b"ab/" + bytes([0, 0x3B])
                  + b"q" + bytes([0xFF, 0, 0, 0xE9, 0, 0x48]),
    "message": bytes([0, 79, 0, 24]) + bytes([14, 22]) + b"Could not open input f" + b" ",
    "formats": bytes([0, 79, 1, 20]) + bytes([3]) + bytes(range(1, 11)) + bytes([4, 0, 7, 255])
               + bytes([5, 0x80, 0x00]),
}

# The K1's replies: three bytes of request and way (see fuzz_k1_reply.cpp),
# then the bytes that came, or edits to a right reply made by the target.
def request(block, card, channel, number):
    return bytes([(1 if block else 0) | (2 if card else 0) | (channel << 2), number])

def checksum(patch):
    return (0xA5 + sum(patch)) & 0x7F

def sealed(data):
    return data + bytes([checksum(data)])

def reply(block, card, channel, number, patches):
    function = 0x21 if block else 0x20
    return (bytes([0xF0, 0x40, channel, function, 0x00, 0x03, 1 if card else 0, number])
            + b"".join(patches) + b"\xF7")

def made(seed):
    return bytes([(seed << 1) | 1])

def edit(kind, place, value):
    return bytes([(kind << 6) | (place >> 8), place & 0xFF, value])

def raw(seed=0):
    return bytes([seed << 1])

single_reply = reply(False, False, 0, 5, [sealed(single("Brass 1")[:87])])
multi_reply = reply(False, True, 3, 70, [sealed(multi("Multi A")[:75])])
bank_reply = reply(True, False, 0, 0x20,
                   [sealed(single("S%02d" % i, i)[:87]) for i in range(32)])
write_complete = bytes([0xF0, 0x40, 0x00, 0x40, 0x00, 0x03, 0xF7])
single_request = bytes([0xF0, 0x40, 0x00, 0x00, 0x00, 0x03, 0x00, 0x05, 0xF7])

k1_reply = {
    "single": request(False, False, 0, 5) + raw() + single_reply,
    "multi_on_the_card": request(False, True, 3, 70) + raw(9) + multi_reply,
    "bank_of_singles": request(True, False, 0, 1) + raw(4) + bank_reply,
    "echo_then_reply": request(False, False, 0, 5) + raw(2) + single_request + single_reply,
    "sensing_inside": request(False, False, 0, 5) + raw(3)
                      + single_reply[:30] + b"\xFE" + single_reply[30:] + b"\xF8",
    "other_channel": request(False, False, 1, 5) + raw() + single_reply,
    "cut_then_whole": request(False, False, 0, 5) + raw(5) + single_reply[:50] + single_reply,
    "wrong_checksum": request(False, False, 0, 5) + raw()
                      + single_reply[:60] + bytes([single_reply[60] ^ 1]) + single_reply[61:],
    "write_answers": request(False, False, 0, 0) + raw()
                     + write_complete + bytes([0xF0, 0x40, 0x00, 0x42, 0x00, 0x03, 0xF7])
                     + bytes([0xF0, 0x40, 0x00, 0x45, 0x00, 0x03, 0xF7]),
    "made_single": request(False, False, 7, 12) + made(1),
    "made_multi": request(False, True, 15, 95) + made(2),
    "made_singles_i": request(True, True, 2, 1) + made(3),
    "made_multis": request(True, False, 0, 2) + made(4),
    "made_data_byte_changed": request(False, False, 0, 0) + made(5) + edit(0, 20, 0x11),
    "made_one_byte_more": request(False, False, 0, 64) + made(6) + edit(1, 40, 0x01),
    "made_one_byte_less": request(True, False, 0, 2) + made(7) + edit(2, 1000, 0),
    "made_cut": request(True, False, 0, 0) + made(8) + edit(3, 2824, 0),
    "made_status_inside": request(False, False, 0, 3) + made(9) + edit(1, 50, 0x90),
}

for folder, seeds in (("fuzz/corpus/reader", reader), ("fuzz/corpus/console", console),
                      ("fuzz/corpus/k1_reply", k1_reply)):
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
