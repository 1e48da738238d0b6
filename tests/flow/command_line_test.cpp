// The interactive program's command line, read in the test.
#include "flow/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = CommandLine::Action;

TEST(CommandLine, WhatEachAsksFor) {
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::vector<std::string> files;
        std::string problem;
    };
    // The first of --help and --version decides the action, yet an unknown option after --help
    // still turns the line into a usage error. A lone "-" counts as a file name, and so does what
    // follows "--", which is why "--help" lands in files there. Names keep their order and
    // repeats: a.syx, b.syx, a.syx stays three entries.
    const Case cases[] = {
        {{}, Action::run, {}, ""},
        {{"bank.syx"}, Action::run, {"bank.syx"}, ""},
        {{"a.syx", "b.syx", "a.syx"}, Action::run, {"a.syx", "b.syx", "a.syx"}, ""},
        {{"--help"}, Action::help, {}, ""},
        {{"bank.syx", "--help"}, Action::help, {"bank.syx"}, ""},
        {{"--version"}, Action::version, {}, ""},
        {{"--help", "--version"}, Action::help, {}, ""},
        {{"-"}, Action::run, {"-"}, ""},
        {{"--", "--help", "-x.syx"}, Action::run, {"--help", "-x.syx"}, ""},
        {{"--verbose"}, Action::usage_error, {}, "unknown option '--verbose'"},
        {{"-h"}, Action::usage_error, {}, "unknown option '-h'"},
        {{"--help", "-x"}, Action::usage_error, {}, "unknown option '-x'"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.arguments) shown += a + " ";
        SCOPED_TRACE(shown);
        const CommandLine line = parse_command_line(c.arguments);
        EXPECT_EQ(line.action, c.action);
        // After a usage error the files are left unchecked. The problem text is compared in each
        // case, so the other actions must leave it empty.
        if (c.action != Action::usage_error) {
            EXPECT_EQ(line.files, c.files);
        }
        EXPECT_EQ(line.problem, c.problem);
    }
}

TEST(CommandLine, TheVersionIsTheBannersOne) {
    EXPECT_STREQ(version_text, "vellumtone 1.0\n");
}

}  // namespace
