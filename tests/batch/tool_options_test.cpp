// The options of the commands that look at many patches at once: what each
// command line asks for, or the usage error that names what cannot go
// together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/options.h"

namespace {

// Takes the words by value, since it adds to them and hands out writable pointers into them. Both
// the strings and the pointer array end with this call, so whatever the tests read from options
// afterwards must be held there as a copy.
ParseResult parse(std::vector<std::string> words, BatchOptions& options, std::string& error) {
    // The program's name takes index 0, as in main. It has to go in before any pointer is taken:
    // an insertion moves the strings and would leave earlier pointers stale.
    words.insert(words.begin(), "vellumtone-sheets");
    std::vector<char*> argv;
    // The loop variable is a reference because a copy's data() would dangle after each turn.
    for (std::string& word : words) argv.push_back(word.data());
    // The closing null is in argv but not in the count passed on: {"--find"} gives a count of 2,
    // with argv[2] null where the value would be.
    argv.push_back(nullptr);
    return parse_options(static_cast<int>(words.size()), argv.data(), options, error);
}

TEST(BatchToolOptions, EachCommandAndItsValues) {
    struct Case {
        // Without the program's name, which parse adds; never empty, as the trace below reads
        // args[0].
        std::vector<std::string> args;
        BatchTool tool;
        SheetFormat format;
        // CsvKind::first is expected wherever no kind is named: for plain csv, and for text and
        // json too.
        CsvKind csv_kind;
    };
    const Case cases[] = {
        {{"--check", "a.syx", "b.syx"}, BatchTool::check, SheetFormat::text, CsvKind::first},
        {{"--fix-checksums", "-o", "out.syx", "a.syx"},
         BatchTool::fix_checksums,
         SheetFormat::text,
         CsvKind::first},
        {{"--diff", "a.syx", "b.syx:A3"}, BatchTool::diff, SheetFormat::text, CsvKind::first},
        {{"--diff", "--format=json", "a.syx", "b.syx"},
         BatchTool::diff,
         SheetFormat::json,
         CsvKind::first},
        {{"--diff", "--select", "A1-A8", "a.syx", "b.syx"},
         BatchTool::diff,
         SheetFormat::text,
         CsvKind::first},
        {{"--find=pad", "a.syx"}, BatchTool::find, SheetFormat::text, CsvKind::first},
        {{"--duplicates", "a.syx"}, BatchTool::duplicates, SheetFormat::text, CsvKind::first},
        {{"--format", "csv", "a.syx"}, BatchTool::sheets, SheetFormat::csv, CsvKind::first},
        {{"--format", "csv-singles", "a.syx"},
         BatchTool::sheets,
         SheetFormat::csv,
         CsvKind::singles},
        {{"--format=csv-multis", "--select", "B1", "a.syx"},
         BatchTool::sheets,
         SheetFormat::csv,
         CsvKind::multis},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so that no value set by an earlier command line can satisfy a later
        // check.
        BatchOptions options;
        std::string error;
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(parse(c.args, options, error), ParseResult::run) << error;
        EXPECT_EQ(options.tool, c.tool);
        EXPECT_EQ(options.format, c.format);
        EXPECT_EQ(options.csv_kind, c.csv_kind);
    }
    BatchOptions options;
    std::string error;
    // The value is a separate word here, and a glob: it must arrive with its asterisks and not be
    // counted among the files. An assertion, because the checks after it mean nothing if the parse
    // failed.
    ASSERT_EQ(parse({"--find", "*Bass*", "a.syx"}, options, error), ParseResult::run);
    EXPECT_EQ(options.find_text, "*Bass*");
    EXPECT_EQ(options.files, std::vector<std::string>{"a.syx"});
}

TEST(BatchToolOptions, WhatCannotGoTogetherIsAUsageError) {
    struct Case {
        std::vector<std::string> args;
        // The beginning of the expected message, not necessarily the whole of it.
        std::string error;
    };
    const Case cases[] = {
        {{"--find", "x", "--diff", "a", "b"}, "--find and --diff cannot be used together"},
        {{"--check", "--fix-checksums", "-o", "o", "a"},
         "--check and --fix-checksums cannot be used together"},
        {{"--check", "--format", "json", "a"}, "--check cannot be used with --format json"},
        {{"--fix-checksums", "a"}, "--fix-checksums writes a mended copy: name it with -o"},
        {{"--fix-checksums", "-o", "out", "a", "b"}, "--fix-checksums mends one file at a time"},
        {{"--fix-checksums", "--select", "A1", "-o", "out", "a"},
         "--fix-checksums cannot be used with --select"},
        {{"--find", "x", "--duplicates", "a"}, "--find and --duplicates cannot be used together"},
        {{"--find"}, "option '--find' needs a value"},
        {{"--duplicates", "--format", "json", "a"},
         "--duplicates cannot be used with --format json"},
        {{"--duplicates", "--list", "a"}, "--duplicates cannot be used with --list"},
        {{"--find", "x", "--select", "A1", "a"}, "--find cannot be used with --select"},
        {{"--diff", "--printer", "a", "b"}, "--diff cannot be used with --printer"},
        {{"--diff", "--format", "csv", "a", "b"}, "--diff cannot be used with --format csv"},
        {{"--diff", "a", "b", "c"}, "--diff compares two files"},
        {{"--format", "csv", "--list", "a"}, "--format csv writes a table"},
        {{"--format", "csv", "--printer", "a"}, "--format csv writes a table"},
        {{"--format", "tsv", "a"},
         "--format: 'tsv' is not text, json, csv, csv-singles, csv-multis, html or linear"},
    };
    for (const Case& c : cases) {
        BatchOptions options;
        std::string error;
        // The two cases of "--format csv writes a table", with --list and with --printer, show the
        // same trace.
        SCOPED_TRACE(c.error);
        EXPECT_EQ(parse(c.args, options, error), ParseResult::error);
        // Compares only as many characters as the case gives, so a message may go on after them.
        // An empty or shorter message fails the comparison without throwing, since substr starts
        // at 0.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    }
}

}  // namespace
