// The titles of print jobs and the messages of a run to a print queue; runs
// to the queue of a stand-in for libcups.
#include "output/print_job.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/print_system.h"
#include "platform/stream.h"
#include "tests/support/scenario.h"

namespace {

TEST(PrintJob, TitleNamesTheFileAndThePatches) {
    struct Case {
        const char* file;
        int singles;
        int multis;
        const char* name;
        const char* title;
    };
    const Case cases[] = {
        {"examples/demo_brass.syx", 1, 0, "Demo Brass", "demo_brass.syx: Demo Brass"},
        {"bank_singles.syx", 3, 0, "Brass 1   ", "bank_singles.syx: 3 singles"},
        {"/k1/bank_multis.syx", 0, 32, "Multi 1   ", "bank_multis.syx: 32 multis"},
        {"multi_demo.syx", 0, 1, "Multi Demo", "multi_demo.syx: Multi Demo"},
        {"two.syx", 2, 1, "A", "two.syx: 2 singles, 1 multi"},
        {"one.syx", 1, 1, "A", "one.syx: 1 single, 1 multi"},
        // Trailing blanks go; a name of blanks only is counted instead.
        {"a.syx", 1, 0, "Pad       ", "a.syx: Pad"},
        {"a.syx", 1, 0, "          ", "a.syx: 1 single"},
        // A name's other bytes are the glyphs the screen shows: 0x01 is the
        // smiley U+263A, 0x1B the left arrow U+2190.
        {"a.syx", 1, 0, "\x01Hi\x1b", "a.syx: \xE2\x98\xBAHi\xE2\x86\x90"},
        // A file name's control bytes and bytes that are not UTF-8 are "?";
        // its UTF-8 stays.
        {"d\xC3\xA9j\xC3\xA0\x1b\xFF.syx", 1, 0, "X", "d\xC3\xA9j\xC3\xA0??.syx: X"},
        // Overlong forms and surrogates are not UTF-8: each of their bytes is
        // "?"; a C1 control (U+009B, the one-byte CSI) is a control too.
        {"\xC0\xAF\xED\xA0\x80\xC2\x9B.syx", 1, 0, "X", "??????.syx: X"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(print_job_title(c.file, c.singles, c.multis, c.name), c.title) << c.title;
}

TEST(PrintJob, ALongTitleIsCutToTheLimitOfTheName) {
    const std::string file = std::string(252, 'a') + "\xC3\xA9\xC3\xA9.syx";
    const std::string title = print_job_title(file, 2, 0, "x");
    EXPECT_EQ(title, std::string(252, 'a') + "\xC3\xA9");  // 254 bytes: no half character
}

TEST(PrintJob, MessagesNameTheQueueAndTheReason) {
    struct Case {
        PrintStatus status;
        const char* queue;
        const char* reason;
        int job;
        const char* message;
    };
    const Case cases[] = {
        {PrintStatus::ok, "PDF", "", 7, "Sent to PDF as job 7"},
        {PrintStatus::no_library, "", "", 0,
         "Could not access the printer: libcups is not installed"},
        {PrintStatus::no_library, "Office", "", 0,
         "Could not print to Office: libcups is not installed"},
        {PrintStatus::no_answer, "", "Bad file descriptor", 0,
         "Could not access the printer: the print system does not answer"},
        {PrintStatus::no_answer, "Office", "x", 0,
         "Could not print to Office: the print system does not answer"},
        {PrintStatus::no_default, "", "No default destination.", 0,
         "Could not access the printer: the print system has no default printer"},
        {PrintStatus::no_queue, "Gone", "", 0,
         "Could not print to Gone: the print system has no such queue"},
        {PrintStatus::not_accepting, "PDF", "toner low", 0,
         "Could not print to PDF: it rejects jobs (toner low)"},
        {PrintStatus::not_accepting, "PDF", "", 0, "Could not print to PDF: it rejects jobs"},
        {PrintStatus::refused, "PDF", "Forbidden", 0, "Could not print to PDF: Forbidden"},
        {PrintStatus::refused, "PDF", "", 0, "Could not print to PDF: the job was refused"},
        // The scheduler's words cannot act on the screen.
        {PrintStatus::not_accepting, "PDF", "a\nb\x1b", 0,
         "Could not print to PDF: it rejects jobs (a?b?)"},
    };
    for (const Case& c : cases) {
        PrintAnswer answer;
        answer.status = c.status;
        answer.queue = c.queue;
        answer.reason = c.reason;
        answer.job = c.job;
        EXPECT_EQ(print_job_message(answer, true), c.message);
        EXPECT_EQ(print_job_message(answer, false), c.message);
    }
}

// A message is whole, for the message bar to cut: there a long queue name
// is shortened so that the reason after it still shows.
TEST(PrintJob, AMessageForTheBarShortensALongQueueNameAndKeepsTheReasonWhole) {
    PrintAnswer answer;
    answer.status = PrintStatus::not_accepting;
    answer.queue = std::string(100, 'Q');
    answer.reason = std::string(100, 'r');
    const std::string shown = print_job_message(answer, true);
    EXPECT_EQ(shown, "Could not print to " + std::string(21, 'Q') + "...: it rejects jobs (" +
                         std::string(100, 'r') + ")");
    EXPECT_EQ(print_job_message(answer, false).size(), 19 + 100 + 19 + 100 + 1u);
}

// Runs to the stand-in for libcups: its queue Fake, and FAKE_CUPS for what
// goes wrong. The environment's default destination is cleared.
class PrintJobToFakeQueue : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"LPDEST", "PRINTER", "FAKE_CUPS"}) {
            const char* value = std::getenv(name);
            saved.push_back({name, value != nullptr, value != nullptr ? value : ""});
            ::unsetenv(name);
        }
        ::setenv("FAKE_CUPS_SPOOL", spool.c_str(), 1);
        print_system_use_library(VELLUMTONE_FAKE_CUPS);
    }
    void TearDown() override {
        print_system_use_library("libcups.so.2");
        ::unsetenv("FAKE_CUPS_SPOOL");
        for (const Saved& s : saved)
            if (s.set)
                ::setenv(s.name, s.value.c_str(), 1);
            else
                ::unsetenv(s.name);
        stream_close_all();
    }
    std::string spooled(const char* suffix = "") const {
        const auto bytes = scenario::read_file(spool + suffix);
        return std::string(bytes.begin(), bytes.end());
    }
    struct Saved {
        const char* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved;
    scenario::TempDir spool_dir;
    std::string spool = spool_dir.path() + "/job";
};

// With no default destination, PRINTER=lp names none (lp reads it so): the
// message is lp's "no default destination", not a missing queue "lp".
TEST_F(PrintJobToFakeQueue, PrinterLpWithNoDefaultQueueSaysThereIsNoDefaultPrinter) {
    ::setenv("FAKE_CUPS", "no-default", 1);
    struct Case {
        const char* lpdest;  // null: not set
        const char* printer;
        const char* problem;
    };
    const Case cases[] = {
        {nullptr, nullptr, "Could not access the printer: the print system has no default printer"},
        {nullptr, "lp", "Could not access the printer: the print system has no default printer"},
        {"", "", "Could not access the printer: the print system has no default printer"},
        {nullptr, "Office", "Could not print to Office: the print system has no such queue"},
        {"Desk", "lp", "Could not print to Desk: the print system has no such queue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LPDEST=") + (c.lpdest ? c.lpdest : "(none)") +
                     " PRINTER=" + (c.printer ? c.printer : "(none)"));
        for (const auto& [name, value] : {std::pair{"LPDEST", c.lpdest}, {"PRINTER", c.printer}})
            if (value != nullptr)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        std::string problem;
        EXPECT_EQ(print_job_open(nullptr, problem), nullptr);
        EXPECT_EQ(problem, c.problem);
    }
    // The queue named is still there.
    std::string problem;
    Stream* named = print_job_open("Fake", problem);
    EXPECT_NE(named, nullptr) << problem;
}

// A job whose document does not wholly reach the print system is a failure
// with the reason, and the job is cancelled: never "Sent to ... as job N".
// The document goes in pieces of 64 KiB: a failure in the first of several
// counts as well.
TEST_F(PrintJobToFakeQueue, AJobWhoseWriteFailsIsAFailureNotSent) {
    struct Case {
        const char* mode;
        std::size_t size;
        bool sent;
        const char* message;
    };
    const Case cases[] = {
        {"write-fails", 1000, false, "Could not print to Fake: Broken pipe"},
        {"write-fails", 200 * 1024, false, "Could not print to Fake: Broken pipe"},
        {"finish-fails", 1000, false, "Could not print to Fake: Internal Server Error"},
        {"accept", 200 * 1024, true, "Sent to Fake as job 42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + ", " + std::to_string(c.size) + " bytes");
        ::setenv("FAKE_CUPS", c.mode, 1);
        for (const char* suffix : {"", ".title", ".cancelled"})
            std::remove((spool + suffix).c_str());
        std::string problem;
        Stream* stream = print_job_open("", problem);
        ASSERT_NE(stream, nullptr) << problem;
        std::string document(c.size, 'x');
        for (std::size_t at = 0; at < c.size; at += 81) document[at] = '\n';
        stream_write(stream, document);
        std::string message;
        EXPECT_EQ(print_job_send(stream, "a.syx: 3 singles", message), c.sent);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(spooled(".cancelled"), c.sent ? "" : "42");
        if (c.sent) {
            std::string expected;  // the line feeds as the print file has them
            for (char ch : document)
                expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
            const std::string arrived = spooled();
            EXPECT_EQ(arrived.size(), expected.size());
            EXPECT_TRUE(arrived == expected) << "the document arrived changed";
        }
    }
}

}  // namespace
