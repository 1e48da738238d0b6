// vellumtone-sheets --format linear and --format html: the worked examples
// fact by fact, names with control bytes, wrong checksums, skipped parts, the
// singles that multis play, --select, -o, standard input and --diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "batch/readable.h"
#include "batch/tools.h"
#include "dumpfile/single.h"
#include "tests/batch/run_sheets.h"
#include "tests/support/demo_patches.h"
#include "tests/support/dumps.h"

namespace {

using run_sheets::Folder;
using run_sheets::lines_of;
using run_sheets::ProgramRun;
using run_sheets::read_file;
using run_sheets::RunSetup;
using run_sheets::sheets;

// A plain substring search: a piece of markup must match byte for byte, with its attributes in the
// expected order and no white space between the tags.
bool holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The lines of the worked examples' sheets, written out from the values of
// those sheets: a source that is not in use (S3 of Demo Brass) and the
// sections that are off (3 to 8 of Multi Demo) have no lines.
const std::vector<std::string> demo_brass_lines = {
    "demo_brass.syx, record 1: one single, 1 patch",
    "",
    "Demo Brass, single, 4 sources",
    "Checksum: right",
    "Sources in use: S1, S2 and S4; muted: S3",
    "Volume: 80",
    "Vibrato Depth: 10",
    "Vibrato Speed: 30",
    "Vibrato Shape: TRI",
    "Vibrato PrsDepth: 0",
    "Wheel: DEP",
    "AutoBend Depth: -10",
    "AutoBend Time: 20",
    "AutoBend Vel-Depth: 0",
    "AutoBend KS-Time: 0",
    "PrsFreq: 3",
    "Pitch Bend: 2",
    "KS Curve: 3",
    "Poly Mode: PL1",
    "Freq Coarse (Fix), source 1: 0",
    "Freq Coarse (Fix), source 2: 12",
    "Freq Coarse (Fix), source 4: 60",
    "Freq Fine, source 1: 0",
    "Freq Fine, source 2: 5",
    "Freq Fine, source 4: 0",
    "Freq Key Track, source 1: ON",
    "Freq Key Track, source 2: ON",
    "Freq Key Track, source 4: OFF",
    "Freq Vib/AutoBend, source 1: ON",
    "Freq Vib/AutoBend, source 2: OFF",
    "Freq Vib/AutoBend, source 4: OFF",
    "Freq PrsFreq, source 1: OFF",
    "Freq PrsFreq, source 2: ON",
    "Freq PrsFreq, source 4: OFF",
    "Freq KS-Freq, source 1: 0",
    "Freq KS-Freq, source 2: 10",
    "Freq KS-Freq, source 4: 0",
    "Wave Select, source 1: 11",
    "Wave Select, source 2: 121",
    "Wave Select, source 4: 231",
    "AM S1.S2, source 1: 1->2",
    "AM S1.S2, source 2: 1->2",
    "AM S3.S4, source 4: OFF",
    "Env Level, source 1: 90",
    "Env Level, source 2: 70",
    "Env Level, source 4: 100",
    "Env Delay, source 1: 0",
    "Env Delay, source 2: 10",
    "Env Delay, source 4: 0",
    "Env Attack, source 1: 5",
    "Env Attack, source 2: 20",
    "Env Attack, source 4: 0",
    "Env Decay, source 1: 60",
    "Env Decay, source 2: 70",
    "Env Decay, source 4: 40",
    "Env Sustain, source 1: 80",
    "Env Sustain, source 2: 60",
    "Env Sustain, source 4: 0",
    "Env Release, source 1: 40",
    "Env Release, source 2: 50",
    "Env Release, source 4: 30",
    "Env Vel Curve, source 1: 1",
    "Env Vel Curve, source 2: 4",
    "Env Vel Curve, source 4: 8",
    "Env Vel-Env Lev, source 1: 10",
    "Env Vel-Env Lev, source 2: 0",
    "Env Vel-Env Lev, source 4: 0",
    "Env Prs-Env Lev, source 1: 0",
    "Env Prs-Env Lev, source 2: 10",
    "Env Prs-Env Lev, source 4: 0",
    "Env KS-Env Lev, source 1: -5",
    "Env KS-Env Lev, source 2: 0",
    "Env KS-Env Lev, source 4: 0",
    "Env Vel-Env Time, source 1: 0",
    "Env Vel-Env Time, source 2: -10",
    "Env Vel-Env Time, source 4: 0",
    "Env KS-Env Time, source 1: 5",
    "Env KS-Env Time, source 2: 0",
    "Env KS-Env Time, source 4: 0",
};

// The keys' texts lose the blanks that line them up in the sheet's cells.
const std::vector<std::string> multi_demo_lines = {
    "multi_demo.syx, record 1: one multi, 1 patch",
    "",
    "Multi Demo, multi, 2 sections on",
    "Checksum: right",
    "Sections on: 1 and 2",
    "Volume: 80",
    "Win 1 Sngl Assign, section 1: IA-1",
    "Win 1 Sngl Assign, section 2: iB-6",
    "Win 2 Zone Lo, section 1: C -2",
    "Win 2 Zone Lo, section 2: C 3",
    "Win 2 Zone Hi, section 1: B 2",
    "Win 2 Zone Hi, section 2: G 8",
    "Win 2 Velocity SW, section 1: ALL",
    "Win 2 Velocity SW, section 2: LOUD",
    "Win 3 Poly, section 1: VR",
    "Win 3 Poly, section 2: 2",
    "Win 3 Rcv Ch, section 1: 1",
    "Win 3 Rcv Ch, section 2: 2",
    "Win 4 Transpose, section 1: 0",
    "Win 4 Transpose, section 2: 12",
    "Win 4 Tune, section 1: 0",
    "Win 4 Tune, section 2: -10",
    "Win 4 Level, section 1: 100",
    "Win 4 Level, section 2: 80",
    "Win 4 Output, section 1: L+R",
    "Win 4 Output, section 2: R",
};

// Multi Demo with every byte of its off sections 99 but the poly byte that
// keeps them off: none of those values may show.
MultiRecord multi_demo() {
    // The list is the eight bytes of one section, and the fourth, 0x01, is the poly byte. 99 is
    // not among the expected values of Demo Brass or of sections 1 and 2, so a 99 in the output
    // can be taken as a value leaking from a section that is off.
    return demo_patches::multi_demo({99, 99, 99, 0x01, 99, 99, 99, 99});
}

// Both sheets are compared as whole vectors of lines. An extra, missing or misplaced line
// therefore fails, and this is how the absence of S3 and of sections 3 to 8 is checked.
TEST(ReadableSheets, LinearTextOfTheWorkedExamplesLineByLine) {
    Folder folder;
    folder.file("demo_brass.syx", dumps::one_single(demo_patches::demo_brass()));
    folder.file("multi_demo.syx", dumps::one_multi(multi_demo()));
    // The program runs inside the folder, so the arguments can be bare file names, and the first
    // line of each sheet is expected to name the file without a path.
    const RunSetup in_folder{.directory = folder.path};

    const ProgramRun single = sheets({"--format", "linear", "demo_brass.syx"}, in_folder);
    EXPECT_EQ(single.status, 0);
    EXPECT_EQ(single.err, "");
    EXPECT_EQ(lines_of(single.out), demo_brass_lines);

    const ProgramRun multi = sheets({"--format", "linear", "multi_demo.syx"}, in_folder);
    EXPECT_EQ(multi.status, 0);
    EXPECT_EQ(lines_of(multi.out), multi_demo_lines);

    // No code page 437 glyph, no frame, no run of blanks, no tab.
    for (const ProgramRun* run : {&single, &multi})
        for (const char c : run->out) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
    // The loop above lets a single blank (0x20) through, so runs of blanks need a search of their
    // own; two in a row are found in a longer run as well. The loop also rejects bytes above 127
    // whichever way char is signed: as negative values they fail the lower bound, as positive ones
    // the upper.
    EXPECT_FALSE(holds(single.out + multi.out, "  "));
}

// One run takes both files, so the page also shows how patches of several files share a title, a
// contents list and one numbering of headings.
TEST(ReadableSheets, HtmlTablesHoldTheWorkedExamplesUnderTheirHeaders) {
    Folder folder;
    folder.file("demo_brass.syx", dumps::one_single(demo_patches::demo_brass()));
    folder.file("multi_demo.syx", dumps::one_multi(multi_demo()));
    const ProgramRun run = sheets({"--format", "html", "demo_brass.syx", "multi_demo.syx"},
                                  {.directory = folder.path});
    // The checks below read the page, so a failed run stops here instead of reporting a missing
    // piece for each of them.
    ASSERT_EQ(run.status, 0);
    const std::string& page = run.out;

    // Searching backwards from position 0 can match at index 0 and nowhere else, so this asks
    // whether the page starts with the text. A result of npos, for no match, differs from 0 and
    // fails too.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n", 0), 0u);
    EXPECT_TRUE(holds(page, "<title>Vellumtone sheets: demo_brass.syx and multi_demo.syx</title>"));
    EXPECT_TRUE(holds(page, "<main>"));
    EXPECT_TRUE(holds(page, "@media print"));
    // The contents link to the two patches' headings.
    EXPECT_TRUE(holds(page, "<li><a href=\"#patch-1\">Demo Brass, single, 4 sources</a></li>"));
    // Patch numbers run on across files: the multi is the first patch of the second file and gets
    // patch-2. The href here and the id of the heading below must stay the same text, or the link
    // leads nowhere.
    EXPECT_TRUE(holds(page, "<li><a href=\"#patch-2\">Multi Demo, multi, 2 sections on</a></li>"));
    EXPECT_TRUE(holds(page, "<h2 id=\"patch-1\">Demo Brass, single, 4 sources</h2>"));
    EXPECT_TRUE(holds(page, "<h2 id=\"patch-2\">Multi Demo, multi, 2 sections on</h2>"));
    // These pieces must be absent: the page carries no script, image or linked style sheet, and
    // its tables are plain grids without merged cells, so each value stands directly under its own
    // header.
    for (const char* part : {"<script", "rowspan", "colspan", "<img", "<link", "\t"})
        EXPECT_FALSE(holds(page, part)) << part;

    // The per-source rows of the worked example, S3 not in use.
    EXPECT_TRUE(
        holds(page,
              "<tr><th scope=\"col\">Setting</th><th scope=\"col\">S1</th><th "
              "scope=\"col\">S2</th><th scope=\"col\">S3</th><th scope=\"col\">S4</th></tr>"));
    // The rows leave out the group that the linear lines carry: "Env Attack, source 1: 5" becomes
    // the row Attack with 5 under S1. The muted S3 keeps its column and says so in words, where
    // the linear text drops the line.
    EXPECT_TRUE(holds(page,
                      "<tr><th scope=\"row\">Attack</th><td>5</td><td>20</td><td>not in "
                      "use</td><td>0</td></tr>"));
    EXPECT_TRUE(holds(page,
                      "<tr><th scope=\"row\">Key Track</th><td>ON</td><td>ON</td><td>not in "
                      "use</td><td>OFF</td></tr>"));
    // AM S1.S2 has no value under S3 and S4, AM S3.S4 none under S1 and S2.
    EXPECT_TRUE(holds(page,
                      "<tr><th scope=\"row\">AM S1.S2</th><td>1-&gt;2</td><td>1-&gt;2</td><td></"
                      "td><td></td></tr>"));
    // Two kinds of cell without a value are kept apart here. An empty cell means that the setting
    // does not exist for that source; "not in use" means that it exists but the source is muted.
    // S4 alone shows a value, OFF.
    EXPECT_TRUE(holds(page,
                      "<tr><th scope=\"row\">AM S3.S4</th><td></td><td></td><td>not in "
                      "use</td><td>OFF</td></tr>"));
    // Settings that belong to the whole patch have one value cell; the closing tr right after PL1
    // checks that no second cell follows.
    EXPECT_TRUE(holds(page, "<tr><th scope=\"row\">Poly Mode</th><td>PL1</td></tr>"));
    // The caption joins the group and the patch name, so tables of several patches on one page can
    // be told apart.
    EXPECT_TRUE(holds(page, "<caption>Env, Demo Brass</caption>"));

    // The multi's sections as columns, the six that are off said so.
    EXPECT_TRUE(holds(page, "<th scope=\"col\">Section 1</th>"));
    // The closing tr right after Section 8 makes it the last column.
    EXPECT_TRUE(holds(page, "<th scope=\"col\">Section 8</th></tr>"));
    // One cell for each of sections 3 to 8. With the two values in front of them a row has eight
    // cells, as many as the header has sections.
    const std::string off6 =
        "<td>off</td><td>off</td><td>off</td><td>off</td><td>off</td><td>off</td>";
    EXPECT_TRUE(
        holds(page, "<tr><th scope=\"row\">Poly</th><td>VR</td><td>2</td>" + off6 + "</tr>"));
    EXPECT_TRUE(holds(page, "<tr><th scope=\"row\">Zone Lo</th><td>C -2</td><td>C 3</td>" + off6));
    EXPECT_TRUE(holds(page, "<caption>Win 4, Multi Demo</caption>"));
    // The search covers the whole page and not just the table cells, so a 99 in the style sheet,
    // for instance in a colour, would fail here as well.
    EXPECT_FALSE(holds(page, "99"));
}

// One dump and what each format must say about it.
struct Case {
    // Shown through SCOPED_TRACE with a failed check, to tell which dump it was.
    const char* what;
    // Written to odd.syx, the file name that the expected lines and pieces contain.
    dumps::Bytes bytes;
    // The exit status expected of both formats: 0 for a wrong checksum, which is reported in the
    // sheet itself, and 3 when bytes of the file were skipped.
    int status;
    std::vector<std::string> linear;  // lines it holds
    std::vector<std::string> html;    // pieces of the page
};

SingleRecord wrong_checksum() {
    // "Wrong" and five blanks: 0xA5 + 0x57 + 0x72 + 0x6F + 0x6E + 0x67 +
    // 5 x 0x20 = 850, whose low seven bits are 0x52; stored as 0x00.
    SingleRecord r = dumps::single_named("Wrong");
    // The checksum is the last byte of the record. It has to be spoiled as the final step: sealing
    // the record afterwards would store a matching value again.
    r.back() = 0x00;
    return r;
}

TEST(ReadableSheets, NamesChecksumsAndSkippedPartsAreSaidInWords) {
    // The name literals are split after a hex escape when the next letter is itself a hex digit.
    // An escape takes in as many hex digits as follow, so "\x1bB" in one piece would be read as a
    // single number and not as ESC and B.
    const std::vector<Case> cases = {
        {"a name with control bytes",
         dumps::one_single(dumps::single_named("A\x1b"
                                               "B\x07"
                                               "C\x7f<&>")),
         0,
         {"A<ESC>B<BEL>C<0x7F><&>, single, 2 sources"},
         {"<h2 id=\"patch-1\">A&lt;ESC&gt;B&lt;BEL&gt;C&lt;0x7F&gt;&lt;&amp;&gt;, single, 2 "
          "sources</h2>",
          "<caption>Common, A&lt;ESC&gt;B&lt;BEL&gt;C&lt;0x7F&gt;&lt;&amp;&gt;</caption>"}},
        {"a name with a byte above 127, shown as its glyph",
         dumps::one_single(dumps::single_named("Caf\x82")),
         0,
         {"Caf\xC3\xA9, single, 2 sources"},
         {"<h2 id=\"patch-1\">Caf\xC3\xA9, single, 2 sources</h2>"}},
        {"a wrong checksum",
         dumps::one_single(wrong_checksum()),
         0,
         {"Checksum: wrong, stored 0x00, computed 0x52"},
         {"<p class=\"wrong\">Checksum: wrong, stored 0x00, computed 0x52.</p>"}},
        {"bytes before the record that are not a K1 dump",
         dumps::join({{0x01, 0x02, 0x03}, dumps::one_single(dumps::single_named("After"))}),
         3,
         {"odd.syx, byte 0: skipped 3 bytes outside any system-exclusive message",
          "odd.syx, record 1: one single, 1 patch", "After, single, 2 sources"},
         {"<h2>Parts not read</h2>",
          "<li>odd.syx, byte 0: skipped 3 bytes outside any system-exclusive message</li>",
          "<p>Checksum: right.</p>"}},
    };
    // A fresh folder for each case means that odd.syx is the one dump the program can find there.
    // Both formats read the same file and must agree on the exit status.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder folder;
        folder.file("odd.syx", c.bytes);
        const ProgramRun linear =
            sheets({"--format", "linear", "odd.syx"}, {.directory = folder.path});
        EXPECT_EQ(linear.status, c.status);
        const std::vector<std::string> lines = lines_of(linear.out);
        // A linear expectation has to equal a whole line, while an HTML piece may sit anywhere in
        // the page. So "Checksum: wrong, stored 0x00, computed 0x52" fails if words are added to
        // that line.
        for (const std::string& line : c.linear)
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        const ProgramRun html = sheets({"--format", "html", "odd.syx"}, {.directory = folder.path});
        EXPECT_EQ(html.status, c.status);
        // The pieces hold escaped text: the name's ESC is first written as <ESC>, and the brackets
        // of that are then escaped like the name's own < and >. The byte loop that follows casts
        // to unsigned char because the glyph bytes 0xC3 and 0xA9 would be negative in a signed
        // char and wrongly count as control bytes.
        for (const std::string& piece : c.html) EXPECT_TRUE(holds(html.out, piece)) << piece;
        // No control byte of a name reaches the output.
        for (const ProgramRun* run : {&linear, &html})
            for (const char byte : run->out)
                EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << int(byte);
    }
}

// The same multi is printed with and without a bank of singles beside it. The names come from the
// other file of the run, so they can be shown in the first case and not in the second.
TEST(ReadableSheets, MultisNameTheSinglesTheyPlay) {
    // The bank of singles is group I of the internal memory: section 1 plays
    // IA-1, its first single; section 2 plays iB-6, which no file holds.
    Folder folder;
    folder.file("singles.syx", dumps::single_bank(dumps::numbered_singles()));
    folder.file("multi.syx", dumps::one_multi(multi_demo()));
    const RunSetup in_folder{.directory = folder.path};

    const ProgramRun linear = sheets({"--format", "linear", "singles.syx", "multi.syx"}, in_folder);
    EXPECT_EQ(linear.status, 0);
    const std::vector<std::string> lines = lines_of(linear.out);
    // Calling back() on an empty vector is undefined, so an empty output has to end the test
    // before the next line.
    ASSERT_FALSE(lines.empty());
    // The multi's file is given last, and this line closes its sheet. Section 1 shows its key and
    // the name found in the bank; section 2 shows its key alone, since no name was found. The
    // sections that are off are left out.
    EXPECT_EQ(lines.back(), "Sections: 1 IA-1 SINGLE 01, 2 iB-6");

    const ProgramRun html = sheets({"--format", "html", "singles.syx", "multi.syx"}, in_folder);
    // The page tells three states apart: a name, a single that is not in the files, and a section
    // that is off.
    EXPECT_TRUE(holds(html.out,
                      "<tr><th scope=\"row\">Single</th><td>SINGLE 01</td><td>not in the "
                      "files</td><td>off</td>"));

    // Without the singles, no such line or row.
    const ProgramRun alone = sheets({"--format", "linear", "multi.syx"}, in_folder);
    // The colon matters: the sheet still has the line "Sections on: 1 and 2", which a search for
    // "Sections" alone would find.
    EXPECT_FALSE(holds(alone.out, "Sections:"));
    const ProgramRun alone_html = sheets({"--format", "html", "multi.syx"}, in_folder);
    // The angle brackets limit the search to an element whose whole text is Single, the header of
    // the row shown above.
    EXPECT_FALSE(holds(alone_html.out, ">Single<"));
}

TEST(ReadableSheets, SelectOutputFileAndStandardInput) {
    Folder folder;
    // file() returns the path of what it wrote; the second run below needs it to feed the bank to
    // standard input.
    const std::string bank = folder.file("bank.syx", dumps::single_bank(dumps::numbered_singles()));
    const RunSetup in_folder{.directory = folder.path};

    // A2 is slot 1 and B1 is slot 8, counted from 0, while the names of the bank count from 1:
    // hence SINGLE 02 and SINGLE 09 below.
    const ProgramRun selected =
        sheets({"--format", "linear", "--select", "A2,B1", "-o", "out.txt", "bank.syx"}, in_folder);
    EXPECT_EQ(selected.status, 0);
    // With -o the sheets go to the file and standard output stays empty. The relative name out.txt
    // is resolved in the folder the program runs in, where it is read back next.
    EXPECT_EQ(selected.out, "");
    const std::string text = read_file(folder.path + "/out.txt");
    // The line gives the size of the bank in the file, 32, and beside it the number of patches
    // picked from it, 2.
    EXPECT_EQ(text.rfind("bank.syx, record 1: a bank of 32 singles, 2 patches\n", 0), 0u);
    std::vector<std::string> headings;
    for (const std::string& line : lines_of(text))
        if (holds(line, ", single, ")) headings.push_back(line);
    // Comparing the full list of headings proves that no unselected patch was printed. The search
    // text ", single, " does not match the first line of the output, where the word is "singles".
    EXPECT_EQ(headings, (std::vector<std::string>{"A2 SINGLE 02, single, 2 sources",
                                                  "B1 SINGLE 09, single, 2 sources"}));

    // The argument "-" stands for standard input, which is fed from the bank's file. The title and
    // contents then say "standard input", since the program is given no file name.
    const ProgramRun page = sheets({"--format", "html", "--select", "D8", "-o", "page.html", "-"},
                                   {.directory = folder.path, .stdin_path = bank});
    EXPECT_EQ(page.status, 0);
    const std::string html = read_file(folder.path + "/page.html");
    EXPECT_TRUE(holds(html, "<title>Vellumtone sheets: standard input</title>"));
    EXPECT_TRUE(holds(html, "<li>standard input, record 1: a bank of 32 singles, 1 patch</li>"));
    // The id counts the patches shown and not the slots: D8 is slot 31 of the bank, yet it is
    // patch-1, and there is no patch-2.
    EXPECT_TRUE(holds(html, "<h2 id=\"patch-1\">D8 SINGLE 32, single, 2 sources</h2>"));
    EXPECT_FALSE(holds(html, "patch-2"));
}

// Exit statuses under --diff: 1 when the files differ, in a value or in the kind of record, and 0
// when they are the same.
TEST(ReadableSheets, DiffsOnePerLineAndOneTablePerPatch) {
    Folder folder;
    SingleRecord a = dumps::single_named("Peace");
    SingleRecord b = dumps::single_named("Calm");
    // The array has one byte per source, so offset 1 is source 2. The edit leaves the stored
    // checksum out of date, and seal() has to come after it.
    b[single::env_attack_array + 1] = 45;
    dumps::seal(b);
    folder.file("a.syx", dumps::one_single(a));
    folder.file("b.syx", dumps::one_single(b));
    const RunSetup in_folder{.directory = folder.path};

    const ProgramRun linear = sheets({"--diff", "--format", "linear", "a.syx", "b.syx"}, in_folder);
    EXPECT_EQ(linear.status, 1);
    // The names and the 45 also give the records different checksums: the sums are 803 for Peace
    // and 783 for Calm, with low seven bits 0x23 and 0x0F. That is not counted as a difference.
    // Both lines call the patch by its name in the first file.
    EXPECT_EQ(lines_of(linear.out), (std::vector<std::string>{
                                        "Comparing a.syx with b.syx: 2 differences",
                                        "Peace: Name: from Peace to Calm",
                                        "Peace: Env Attack, source 2: from 0 to 45",
                                    }));

    const ProgramRun html = sheets({"--diff", "--format", "html", "a.syx", "b.syx"}, in_folder);
    EXPECT_EQ(html.status, 1);
    EXPECT_TRUE(holds(html.out, "<caption>Differences in Peace</caption>"));
    EXPECT_TRUE(holds(html.out,
                      "<tr><th scope=\"col\">Setting</th><th scope=\"col\">In a.syx</th><th "
                      "scope=\"col\">In b.syx</th></tr>"));
    // The label is the same as in the linear line, source included, and the two values stand in
    // the order of the files on the command line.
    EXPECT_TRUE(holds(html.out,
                      "<tr><th scope=\"row\">Env Attack, source 2</th><td>0</td><td>45</td></tr>"));

    const ProgramRun same = sheets({"--diff", "--format", "linear", "a.syx", "a.syx"}, in_folder);
    EXPECT_EQ(same.status, 0);
    // The whole output is compared, so nothing may follow this one line.
    EXPECT_EQ(same.out, "Comparing a.syx with a.syx: no differences\n");

    // Records of another kind, said in words.
    folder.file("multis.syx", dumps::multi_bank(dumps::numbered_multis()));
    folder.file("singles.syx", dumps::single_bank(dumps::numbered_singles()));
    // Records of different kinds have no fields to set against each other, so the pair counts as
    // one difference and no field lines follow. A and B stand for the first and the second file.
    const ProgramRun kinds =
        sheets({"--diff", "--format", "linear", "singles.syx", "multis.syx"}, in_folder);
    EXPECT_EQ(kinds.status, 1);
    EXPECT_EQ(lines_of(kinds.out),
              (std::vector<std::string>{
                  "Comparing singles.syx with multis.syx: 1 difference",
                  "Record 1: a bank of 32 singles in A, a bank of 32 multis in B"}));
}

// A refused combination exits with status 2 and leaves standard output empty, so a caller cannot
// mistake part of a sheet for a result.
TEST(ReadableSheets, FormatsThatCannotGoWithOtherOptions) {
    Folder folder;
    const std::string file = folder.file("one.syx", dumps::one_single(dumps::single_named("One")));
    // The last two lists put --format after the option it clashes with, so the clash has to be
    // found whatever the order. Keep at least three words in a list: the failure message below
    // reads args[0] to args[2].
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--format", "html", "--list", file},
             {"--format", "linear", "--printer", file},
             {"--format", "html", "--lp", file},
             {"--check", "--format", "linear", file},
             {"--find", "x", "--format", "html", file},
         }) {
        // No directory is passed here, which is why the lists hold the path returned by file() and
        // not a bare name.
        const ProgramRun run = sheets(args);
        EXPECT_EQ(run.status, 2) << args[0] << ' ' << args[1] << ' ' << args[2];
        EXPECT_EQ(run.out, "");
    }
}

// The safe text of names and of file names, byte by byte.
TEST(ReadableSheets, SafeTextNamesEveryControlByte) {
    // The same bytes are read in two ways: a patch name as code page 437, one glyph per byte, and
    // a file name as UTF-8, where several bytes can form one letter. Control characters come out
    // as words or numbers in both.
    struct NameCase {
        std::string bytes;
        std::string name;
        std::string file_name;
    };
    // The first control case gives its length, 2, because a string built from the bare literal
    // would end at the NUL and be empty. In the ESC case the control byte alone is replaced; [2J
    // stays as ordinary text and no longer starts a terminal command.
    const std::vector<NameCase> cases = {
        {"plain", "plain", "plain"},
        {std::string("\x00\x01", 2), "<NUL><SOH>", "<NUL><SOH>"},
        {"\x07\x08\x09\x0a\x0d", "<BEL><BS><HT><LF><CR>", "<BEL><BS><HT><LF><CR>"},
        {"\x1b[2J", "<ESC>[2J", "<ESC>[2J"},
        {"\x1f\x7f", "<US><0x7F>", "<US><0x7F>"},
        // 0x82 is é in code page 437; as a file name it is no UTF-8.
        {"\x82", "\xC3\xA9", "<0x82>"},
        // é in UTF-8 is two code page 437 glyphs in a name, one letter in a
        // file name; U+0085, a C1 control, by its number.
        {"\xC3\xA9", "\xE2\x94\x9C\xE2\x8C\x90", "\xC3\xA9"},
        {"\xC2\x85", "\xE2\x94\xAC\xC3\xA0", "<0x85>"},
    };
    // Both functions append to the string they are given, so each result starts from a new empty
    // one.
    for (const NameCase& c : cases) {
        std::string name;
        append_safe_name(name, c.bytes);
        EXPECT_EQ(name, c.name);
        std::string file_name;
        append_safe_file_name(file_name, c.bytes);
        EXPECT_EQ(file_name, c.file_name);
    }
    // Covers the five characters that matter in HTML text and attribute values; the apostrophe is
    // written as the number &#39;.
    std::string html;
    append_html_escaped(html, "<a href=\"x\">&'</a>");
    EXPECT_EQ(html, "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;");
}

}  // namespace

namespace {

// The diff lines, the check lines and the readable formats name fields by the
// same sheet rows: each label as the sheet writes it, a per-source line's
// group (Freq, Env) in front of its label, a multi's without its window.
TEST(ReadableSheets, EveryComparedFieldHasTheSheetsLabel) {
    // The kind of record is part of the lookup: env_attack has the label "Env Attack" in a single
    // and none in a multi.
    struct LabelCase {
        bool multi;
        const char* field;
        // An empty string means that the field has no label for that kind, as for wave_low in a
        // single, whose wave is labelled under the field "wave".
        const char* label;
    };
    const std::vector<LabelCase> cases = {
        {false, "name", "Name"},
        {false, "volume", "Volume"},
        {false, "poly_mode", "Poly Mode"},
        {false, "four_sources", "Four Sources"},
        {false, "am_s1s2", "AM S1.S2"},
        {false, "am_s3s4", "AM S3.S4"},
        {false, "prs_freq", "PrsFreq"},
        {false, "vibrato_depth", "Vibrato Depth"},
        {false, "vibrato_prs_depth", "Vibrato PrsDepth"},
        {false, "pitch_bend", "Pitch Bend"},
        {false, "vibrato_speed", "Vibrato Speed"},
        {false, "vibrato_shape", "Vibrato Shape"},
        {false, "ks_curve", "KS Curve"},
        {false, "wheel_assign", "Wheel"},
        {false, "autobend_depth", "AutoBend Depth"},
        {false, "autobend_time", "AutoBend Time"},
        {false, "autobend_vel_depth", "AutoBend Vel-Depth"},
        {false, "autobend_ks_time", "AutoBend KS-Time"},
        {false, "source_mute", "Mute"},
        {false, "fine", "Freq Fine"},
        {false, "coarse", "Freq Coarse (Fix)"},
        {false, "wave", "Wave Select"},
        {false, "key_track", "Freq Key Track"},
        {false, "vib_autobend", "Freq Vib/AutoBend"},
        {false, "prs_freq_on", "Freq PrsFreq"},
        {false, "vel_curve", "Env Vel Curve"},
        {false, "env_level", "Env Level"},
        {false, "env_delay", "Env Delay"},
        {false, "env_attack", "Env Attack"},
        {false, "env_decay", "Env Decay"},
        {false, "env_sustain", "Env Sustain"},
        {false, "env_release", "Env Release"},
        {false, "vel_env_level", "Env Vel-Env Lev"},
        {false, "prs_env_level", "Env Prs-Env Lev"},
        {false, "ks_env_level", "Env KS-Env Lev"},
        {false, "vel_env_time", "Env Vel-Env Time"},
        {false, "ks_env_time", "Env KS-Env Time"},
        {false, "ks_freq", "Freq KS-Freq"},
        {false, "wave_low", ""},
        {true, "name", "Name"},
        {true, "volume", "Volume"},
        {true, "single_assign", "Sngl Assign"},
        {true, "zone_low", "Zone Lo"},
        {true, "zone_high", "Zone Hi"},
        {true, "velocity_switch", "Velocity SW"},
        {true, "poly", "Poly"},
        {true, "receive_channel", "Rcv Ch"},
        {true, "transpose", "Transpose"},
        {true, "tune", "Tune"},
        {true, "level", "Level"},
        {true, "output", "Output"},
        {true, "env_attack", ""},
    };
    for (const LabelCase& c : cases) EXPECT_EQ(diff_label(c.multi, c.field), c.label) << c.field;
    // In the readable formats a multi's window is said too.
    EXPECT_EQ(ReadableDiff::label_of(true, "zone_high", 1), "Win 2 Zone Hi, section 2");
    // The index counts from 0 and the text from 1, so 2 becomes source 3. Mute has no group in
    // front of it, and a single's label gets no window.
    EXPECT_EQ(ReadableDiff::label_of(false, "source_mute", 2), "Mute, source 3");
}

}  // namespace
