// The K1 layer's conversation in the test's own process, against the
// stand-in: its timing made short (half a second's grace, the wire as
// fast as the stand-in's line, no pacing gaps) so that silence is told at
// once.
#include "midi/k1_exchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/midi/standin.h"
#include "tests/support/dumps.h"

namespace {

using dumps::Bytes;

class K1ExchangeTest : public ::testing::Test {
protected:
    std::vector<std::string> told;
    K1Exchange x;
    MidiPort* port = nullptr;

    void open(const standin::StandIn& k1) {
        std::string error;
        port = midi_port_open(k1.port(), error);
        ASSERT_NE(port, nullptr) << error;
        x.port = port;
        x.pace = {16, 0, 0};
        x.timing.answer_grace_ms = 500;
        x.timing.wire_bytes_per_second = 1000000;  // the stand-in sends at once
        x.timing.probe_ms = 50;
        x.tell = [this](const std::string& text) { told.push_back(text); };
    }
    void TearDown() override { midi_port_close(port); }
};

TEST_F(K1ExchangeTest, AReplyFetchedAndAFailedOneAskedForAgain) {
    standin::StandIn k1({"--channel", "1", "--corrupt", "1", "--drop", "2"});
    open(k1);
    std::vector<std::pair<std::size_t, std::size_t>> progress;
    x.progress = [&](std::size_t done, std::size_t total) { progress.push_back({done, total}); };
    MidiBytes reply;
    // The first request's reply corrupted, the second's dropped, the third right.
    ASSERT_EQ(k1_fetch(x, {false, 0, 0, 70}, reply), ExchangeResult::ok) << x.why;
    EXPECT_EQ(told,
              (std::vector<std::string>{"internal multi A-7: checksum wrong: A-7; asking again",
                                        "internal multi A-7: no answer; asking again"}));
    MultiRecord empty{};
    std::copy_n("EMPTY 6   ", 10, empty.begin());
    dumps::seal(empty);
    EXPECT_EQ(reply, dumps::one_multi(empty, 70));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), (std::pair<std::size_t, std::size_t>{85, 85}));
}

TEST_F(K1ExchangeTest, SilenceNoCardAndTheChannel) {
    {
        standin::StandIn k1({"--silent"});
        open(k1);
        x.timing.answer_grace_ms = 100;
        MidiBytes reply;
        EXPECT_EQ(k1_fetch(x, {true, 0, 0, 0x00}, reply), ExchangeResult::no_answer);
        std::uint8_t channel = 99;
        EXPECT_EQ(k1_find_channel(x, channel), ExchangeResult::no_answer);
        EXPECT_EQ(channel, 99);
        midi_port_close(port);
        port = nullptr;
    }
    {
        standin::StandIn k1({"--channel", "3", "--no-card"});
        open(k1);
        // Long enough for an answer on a busy machine.
        x.timing.probe_ms = 300;
        std::uint8_t channel = 0;
        ASSERT_EQ(k1_find_channel(x, channel), ExchangeResult::ok);
        EXPECT_EQ(channel, 2);
        // Only silence from here: short waits for it.
        x.timing.answer_grace_ms = 100;
        MidiBytes reply;
        EXPECT_EQ(k1_fetch(x, {true, 2, 1, 0x40}, reply), ExchangeResult::no_card);
        // Once the instrument has answered, its silence is asked about
        // again: three more times, then given up.
        x.answered = true;
        x.card_answered = true;
        EXPECT_EQ(k1_fetch(x, {true, 2, 1, 0x40}, reply), ExchangeResult::failed);
        EXPECT_EQ(x.why, "card multis A-1 to D-8: no answer (asked 4 times)");
        EXPECT_EQ(told.size(), 3u);
    }
}

TEST_F(K1ExchangeTest, DumpsAndTheirAnswers) {
    struct Case {
        std::vector<std::string> standin;
        std::uint8_t memory;
        WriteAnswer answer;
    };
    const Case cases[] = {
        {{}, 0, WriteAnswer::complete},
        {{"--protect"}, 0, WriteAnswer::protect_on},
        {{"--no-card"}, 1, WriteAnswer::no_card},
        {{"--echo"}, 0, WriteAnswer::complete},  // the dump echoed back is not the answer
    };
    const Bytes dump = dumps::one_single(dumps::single_named("SENT"), 5);
    for (const Case& c : cases) {
        standin::StandIn k1(c.standin);
        open(k1);
        WriteAnswer answer = WriteAnswer::not_for_us;
        MidiBytes bytes;
        ASSERT_EQ(k1_put(x, k1_dump_for(dump, 0, c.memory), answer, bytes), ExchangeResult::ok);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(bytes.size(), 7u);
        midi_port_close(port);
        port = nullptr;
    }
    standin::StandIn silent({"--silent"});
    open(silent);
    WriteAnswer answer = WriteAnswer::not_for_us;
    MidiBytes bytes;
    EXPECT_EQ(k1_put(x, dump, answer, bytes), ExchangeResult::no_answer);
}

}  // namespace
