// The commands of vellumtone-sheets that look at many patches at once, run as
// the built program on dumps built here: CSV read back with Python's csv
// module beside the JSON sheets, --diff, --find, --duplicates, and multis
// that name the singles of their sections.
#include "batch/tools.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "batch/options.h"
#include "batch/patches.h"
#include "dumpfile/layout.h"
#include "platform/stream.h"
#include "tests/batch/run_sheets.h"
#include "tests/support/demo_patches.h"
#include "tests/support/dumps.h"
#include "tests/support/wild_files.h"

namespace {

using dumps::distinct_singles;
using dumps::seal;
using run_sheets::Folder;
using run_sheets::lines_of;
using run_sheets::ProgramRun;
using run_sheets::sheets;

void rename(SingleRecord& r, std::string_view name) {
    const SingleRecord named = dumps::single_named(name);
    std::copy_n(named.begin(), 10, r.begin());
    seal(r);
}

// Reads a CSV file with Python's csv module and the JSON sheets of the same
// patches, and compares them: the heading must be the JSON members flattened
// in order (the members of source or section n prefixed "sN_" or
// "sectionN_", a field's "value" standing for it, the checksum's members
// prefixed "checksum_"), and every row the JSON
// values, true and false as such and null as an empty field. Prints "rows N"
// when all agree, else what differs.
constexpr const char* compare_script = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    rows = list(csv.reader(f))
with open(sys.argv[2], encoding='utf-8') as f:
    patches = [json.loads(line) for line in f]

def value(v):
    return v['value'] if isinstance(v, dict) else v

def flat(p):
    out = []
    for key, v in p.items():
        if key == 'checksum':
            out += [('checksum_stored', v['stored']), ('checksum_computed', v['computed'])]
        elif key in ('sources', 'sections'):
            for unit in v:
                out += flat_unit(unit)
        else:
            out.append((key, value(v)))
    return out

def flat_unit(unit):
    out = []
    is_source = 'source' in unit
    prefix = ('s%d_' % unit['source']) if is_source else ('section%d_' % unit['section'])
    for key, v in unit.items():
        if key in ('source', 'section') or key == 'single_name':
            continue
        out.append((prefix + key, value(v)))
        if key == 'single_assign':
            out.append((prefix + 'single_name', unit.get('single_name', '')))
    return out

def text(v):
    if v is None: return ''
    if v is True: return 'true'
    if v is False: return 'false'
    return str(v)

heading = [k for k, _ in flat(patches[0])]
if rows[0] != heading:
    sys.exit('heading %r\n   json %r' % (rows[0], heading))
if len(rows) - 1 != len(patches):
    sys.exit('%d rows for %d patches' % (len(rows) - 1, len(patches)))
for row, p in zip(rows[1:], patches):
    expected = [text(v) for _, v in flat(p)]
    if row != expected:
        sys.exit('row %r\n json %r' % (row, expected))
print('rows', len(patches))
)";

std::string python_compare(const Folder& folder, const std::string& csv, const std::string& json) {
    const std::string script = folder.path + "/compare.py";
    const std::string csv_path = folder.path + "/table.csv";
    const std::string json_path = folder.path + "/sheets.json";
    const std::string result_path = folder.path + "/result";
    scenario::write_file(
        script, dumps::Bytes(compare_script, compare_script + std::strlen(compare_script)));
    scenario::write_file(csv_path, dumps::Bytes(csv.begin(), csv.end()));
    scenario::write_file(json_path, dumps::Bytes(json.begin(), json.end()));
    const std::string command = run_sheets::python3() + " " + script + " " + csv_path + " " +
                                json_path + " >" + result_path + " 2>&1";
    const int status = std::system(command.c_str());
    return run_sheets::read_file(result_path) + (status == 0 ? "" : "(failed)");
}

// The three banks of one memory that a K1 holds, built here as the card
// gives them (head byte 6 is 1): singles group I (block selector 0x00),
// singles group i (0x20), multis (0x40). Multi A1 plays IA-1, iB-3 and ID-8
// in its first three sections; its other sections, and every section of
// the other multis, are off.
struct ThreeBanks {
    dumps::Bytes group_i_upper, group_i_lower, multis;
};

ThreeBanks three_banks(std::uint8_t memory = 1) {
    std::vector<SingleRecord> lower = distinct_singles(40);
    char name[16];
    for (int slot = 0; slot < 32; ++slot) {
        std::snprintf(name, sizeof name, "Other %02d", slot + 1);
        rename(lower[slot], name);
    }
    std::vector<MultiRecord> multis = dumps::numbered_multis();
    for (MultiRecord& m : multis)
        for (int s = 0; s < 8; ++s) m[35 + s] = 1;  // poly 1: off
    multis[0][11] = 0;                              // IA-1
    multis[0][12] = 42;  // iB-3: group bit 5, bank B (bits 3-4 = 1), number 3 (bits 0-2 = 2)
    multis[0][13] = 31;  // ID-8
    for (int s = 0; s < 3; ++s) multis[0][35 + s] = 0;  // poly VR: on
    for (MultiRecord& m : multis) seal(m);
    ThreeBanks banks{dumps::single_bank(distinct_singles(0), 0x00), dumps::single_bank(lower, 0x20),
                     dumps::multi_bank(multis)};
    for (dumps::Bytes* b : {&banks.group_i_upper, &banks.group_i_lower, &banks.multis})
        (*b)[6] = memory;
    return banks;
}

TEST(BatchCsv, RowsReadBackWithPythonAreTheJsonValues) {
    Folder folder;
    std::vector<SingleRecord> singles = distinct_singles(0);
    rename(singles[1], "Dry, \"Wet\"");  // a comma and quotes: a quoted field
    singles[2][11] = 0x07;               // SOLO, four sources
    singles[3][35] = 0x0B;               // S1: wave high, key track, PrsFreq on
    seal(singles[2]);
    seal(singles[3]);
    std::string bank = folder.file("bank.syx", dumps::single_bank(singles));
    std::string one = folder.file("one.syx", dumps::one_single(demo_patches::demo_brass()));

    ProgramRun csv = sheets({"--format", "csv", bank, one});
    ProgramRun json = sheets({"--format", "json", bank, one});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.err, "");
    EXPECT_EQ(python_compare(folder, csv.out, json.out), "rows 33\n");

    // RFC 4180: CR LF after every row, the heading included; the name with a
    // comma and quotes quoted, its quotes doubled.
    const std::vector<std::string> rows = lines_of(csv.out);
    ASSERT_EQ(rows.size(), 34u);
    for (const std::string& row : rows) EXPECT_EQ(row.back(), '\r');
    EXPECT_EQ(rows[0].substr(0, 58), "file,record,kind,slot,grid,group,name,summary,volume,poly_");
    EXPECT_NE(rows[2].find(",A2,I,\"Dry, \"\"Wet\"\"\","), std::string::npos) << rows[2];
}

TEST(BatchCsv, MultisWithTheirSinglesNamesAndMixedInputSplit) {
    Folder folder;
    const ThreeBanks banks = three_banks();
    std::string upper = folder.file("upper.syx", banks.group_i_upper);
    std::string lower = folder.file("lower.syx", banks.group_i_lower);
    std::string multis = folder.file("multis.syx", banks.multis);

    ProgramRun csv = sheets({"--format", "csv-multis", upper, lower, multis});
    ProgramRun json = sheets({"--format", "json", multis, upper, lower});
    ASSERT_EQ(csv.status, 0);
    std::string multi_json;  // the JSON of the multis alone
    for (const std::string& line : lines_of(json.out))
        if (line.find("\"MultiBank\"") != std::string::npos) multi_json += line + "\n";
    EXPECT_EQ(python_compare(folder, csv.out, multi_json), "rows 32\n");
    EXPECT_NE(csv.out.find(",iB-3,\"Other 11  \","), std::string::npos);
    EXPECT_EQ(csv.err,
              "vellumtone-sheets: the CSV holds multis; 64 singles left out (--format csv-singles "
              "writes them)\n");

    // Plain csv takes the kind of the first patch.
    ProgramRun first = sheets({"--format", "csv", multis, upper});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(lines_of(first.out).size(), 33u);
    EXPECT_NE(first.err.find("32 singles left out"), std::string::npos);

    // --select picks the rows of a bank.
    ProgramRun selected = sheets({"--format", "csv", "--select", "A2,D8", upper});
    const std::vector<std::string> rows = lines_of(selected.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NE(rows[1].find(",1,A2,"), std::string::npos);
    EXPECT_NE(rows[2].find(",31,D8,"), std::string::npos);
}

// RFC 4180: a field with a double quote in it is quoted and its quotes
// doubled, though it holds no comma, line end or outer blank; a field with
// none of these stands bare.
TEST(BatchCsv, AQuoteInANameQuotesTheField) {
    Folder folder;
    std::vector<SingleRecord> singles = distinct_singles(0);
    rename(singles[0], "Say \"Hey\"!");
    rename(singles[1], "12\" Record");
    rename(singles[2], "\"\"\"\"\"\"\"\"\"\"");
    rename(singles[3], "Plain_Name");
    std::string bank = folder.file("bank.syx", dumps::single_bank(singles));
    ProgramRun csv = sheets({"--format", "csv", "--select", "A1-A4", bank});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::vector<std::string> rows = lines_of(csv.out);
    ASSERT_EQ(rows.size(), 5u);
    const std::string fields[] = {
        ",A1,I,\"Say \"\"Hey\"\"!\",",
        ",A2,I,\"12\"\" Record\",",
        ",A3,I,\"" + std::string(20, '"') + "\",",  // ten quotes, each doubled
        ",A4,I,Plain_Name,",
    };
    for (std::size_t i = 0; i < std::size(fields); ++i)
        EXPECT_NE(rows[i + 1].find(fields[i]), std::string::npos)
            << "wants " << fields[i] << "\n  row " << rows[i + 1].substr(0, 80);

    ProgramRun json = sheets({"--format", "json", "--select", "A1-A4", bank});
    EXPECT_EQ(python_compare(folder, csv.out, json.out), "rows 4\n");
}

// A patch whose last byte is not its checksum: the stored byte is in
// checksum_stored, the one the other bytes give in checksum_computed, the
// last two columns of singles and of multis alike.
TEST(BatchCsv, StoredAndComputedChecksumsEachInTheirOwnColumn) {
    Folder folder;
    std::vector<SingleRecord> singles = distinct_singles(0);
    std::vector<MultiRecord> multis = dumps::numbered_multis();
    const int single_sum = singles[6].back();  // sealed: the right checksum
    const int multi_sum = multis[2].back();
    singles[6].back() = static_cast<std::uint8_t>((single_sum + 0x15) & 0x7F);
    multis[2].back() = static_cast<std::uint8_t>((multi_sum + 0x2A) & 0x7F);
    const int single_stored = singles[6].back();
    const int multi_stored = multis[2].back();
    folder.file("singles.syx", dumps::single_bank(singles));
    folder.file("multis.syx", dumps::multi_bank(multis));
    struct Case {
        std::string file, slot;
        int stored, computed;
    };
    const Case cases[] = {
        {"singles.syx", "A7", single_stored, single_sum},
        {"singles.syx", "A6", singles[5].back(), singles[5].back()},
        {"multis.syx", "A3", multi_stored, multi_sum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.slot);
        ProgramRun csv = sheets({"--format", "csv", "--select", c.slot, c.file}, {folder.path});
        ASSERT_EQ(csv.status, 0) << csv.err;
        const std::vector<std::string> rows = lines_of(csv.out);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_NE(rows[0].find(",checksum_stored,checksum_computed\r"), std::string::npos);
        std::string end = ",";  // joined by append: GCC 12 warns of an overlap in a + chain
        end.append(std::to_string(c.stored)).append(",").append(std::to_string(c.computed));
        end.append("\r");
        ASSERT_GE(rows[1].size(), end.size());
        EXPECT_EQ(rows[1].substr(rows[1].size() - end.size()), end) << "stored then computed";

        ProgramRun json = sheets({"--format", "json", "--select", c.slot, c.file}, {folder.path});
        EXPECT_NE(json.out.find("\"checksum\":{\"stored\":" + std::to_string(c.stored) +
                                ",\"computed\":" + std::to_string(c.computed) + "}"),
                  std::string::npos);
        EXPECT_EQ(python_compare(folder, csv.out, json.out), "rows 1\n");
    }
}

// A bank and a copy of it with three parameters and one name changed.
struct EditedBank {
    std::vector<SingleRecord> before = distinct_singles(10);
    std::vector<SingleRecord> after;

    EditedBank() {
        rename(before[2], "Peace");
        before[2][47 + 1] = 30;  // A3, S2 env attack
        seal(before[2]);
        after = before;
        after[0][10] = 20;      // A1 volume: stored 10, shown 11 -> 21
        after[2][47 + 1] = 45;  // A3 S2 env attack 30 -> 45
        after[9][17] = 0x02;    // B2 vibrato shape TRI -> SQR
        for (SingleRecord& r : after) seal(r);
        rename(after[31], "Renamed");
        after[5][87] ^= 0x01;  // a checksum spoiled: no parameter
    }
};

TEST(BatchDiff, TwoBanksGiveOneLinePerParameterWithTheSheetsLabels) {
    Folder folder;
    EditedBank edit;
    std::string a = folder.file("a.syx", dumps::single_bank(edit.before));
    std::string b = folder.file("b.syx", dumps::single_bank(edit.after));

    ProgramRun diff = sheets({"--diff", "a.syx", "b.syx"}, {.directory = folder.path});
    EXPECT_EQ(diff.status, 1);
    // The spoiled checksum is told as the sheets tell it, and is no line.
    EXPECT_EQ(lines_of(diff.err).size(), 1u) << diff.err;
    EXPECT_NE(diff.err.find("b.syx: byte 0: record 1, patch A6: checksum wrong"),
              std::string::npos);
    EXPECT_EQ(diff.out,
              "A1 \"SINGLE 01\" Volume: 11 -> 21\n"
              "A3 \"Peace\" S2 Env Attack: 30 -> 45\n"
              "B2 \"SINGLE 10\" Vibrato Shape: TRI -> SQR\n"
              "D8 \"SINGLE 32\" Name: \"SINGLE 32\" -> \"Renamed\"\n");

    ProgramRun json =
        sheets({"--diff", "--format", "json", "a.syx", "b.syx"}, {.directory = folder.path});
    EXPECT_EQ(json.status, 1);
    const std::vector<std::string> lines = lines_of(json.out);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1],
              "{\"record\":1,\"slot\":2,\"grid\":\"A3\",\"name\":\"Peace     \",\"source\":2,"
              "\"field\":\"env_attack\",\"label\":\"Env Attack\",\"from\":30,\"to\":45}");
    EXPECT_EQ(lines[3],
              "{\"record\":1,\"slot\":31,\"grid\":\"D8\",\"name\":\"SINGLE 32 \",\"field\":"
              "\"name\",\"label\":\"Name\",\"from\":\"SINGLE 32 \",\"to\":\"Renamed   \"}");

    // Equal: nothing written, status 0; a bank against itself by another path.
    ProgramRun same = sheets({"--diff", a, "./a.syx"}, {.directory = folder.path});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, "");
}

TEST(BatchDiff, PatchesByFileAndSlotOrOnePatchFiles) {
    Folder folder;
    EditedBank edit;
    std::string a = folder.file("a.syx", dumps::single_bank(edit.before));
    std::string b = folder.file("b.syx", dumps::single_bank(edit.after));
    std::string peace = folder.file("peace.syx", dumps::one_single(edit.before[2]));
    MultiRecord m = demo_patches::multi_demo();
    std::string m1 = folder.file("m1.syx", dumps::one_multi(m));
    m[35] = 0x11;    // section 1: poly 1 (off), output L+R as before
    m[67 + 1] = 70;  // section 2: level 80 -> 70
    seal(m);
    std::string m2 = folder.file("m2.syx", dumps::one_multi(m));

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {{"a.syx:A3", "b.syx:a3"}, 1, "A3 \"Peace\" S2 Env Attack: 30 -> 45\n"},
        {{"a.syx:A2", "b.syx:A2"}, 0, ""},
        // Another slot, or a one-patch file: the line names A's patch.
        {{"a.syx:A3", "b.syx:A4"},
         1,
         "A3 \"Peace\" Name: \"Peace\" -> \"SINGLE 04\"\n"
         "A3 \"Peace\" Volume: 13 -> 14\n"
         "A3 \"Peace\" S2 Env Attack: 30 -> 0\n"},
        {{"peace.syx", "a.syx:A3"}, 0, ""},
        {{"m1.syx", "m2.syx"},
         1,
         "\"Multi Demo\" Section 1 Poly: VR -> off\n"
         "\"Multi Demo\" Section 2 Level: 80 -> 70\n"},
        // A bank against a one-patch file: their records differ in kind.
        {{"a.syx", "peace.syx"}, 1, "record 1: 32 singles -> one single\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--diff"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProgramRun run = sheets(args, {.directory = folder.path});
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

// The wave is one value, read from two fields, and shown as the sheet shows
// it: the wave number + 1. Demo Brass's S1 wave is 11 (a low byte of 10),
// its S4 wave 231 (102 with the high bit); here S1 gets 14, S4 loses the
// high bit.
TEST(BatchDiff, WaveIsComparedAsTheSheetShowsIt) {
    Folder folder;
    SingleRecord brass = demo_patches::demo_brass();
    folder.file("a.syx", dumps::one_single(brass));
    brass[31] = 14;
    brass[35 + 3] &= ~0x01;
    seal(brass);
    folder.file("b.syx", dumps::one_single(brass));

    ProgramRun run = sheets({"--diff", "a.syx", "b.syx"}, {.directory = folder.path});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out,
              "\"Demo Brass\" S1 Wave Select: 11 -> 15\n"
              "\"Demo Brass\" S4 Wave Select: 231 -> 103\n");
}

// --select limits a comparison of banks to the slots it names; the others'
// differences are not told.
TEST(BatchDiff, SelectLimitsABankDiffToTheSlotsNamed) {
    Folder folder;
    EditedBank edit;  // A1, A3, B2 and D8 differ
    folder.file("a.syx", dumps::single_bank(edit.before));
    folder.file("b.syx", dumps::single_bank(edit.after));
    struct Case {
        const char* select;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {"A3", 1, "A3 \"Peace\" S2 Env Attack: 30 -> 45\n"},
        {"B2,A1", 1,
         "A1 \"SINGLE 01\" Volume: 11 -> 21\n"
         "B2 \"SINGLE 10\" Vibrato Shape: TRI -> SQR\n"},
        {"C1-D7", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        ProgramRun run =
            sheets({"--diff", "--select", c.select, "a.syx", "b.syx"}, {.directory = folder.path});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

// A name that ends in ":A3" is a slot of the file before the colon only when
// no file has the whole name.
TEST(BatchDiff, AnExistingFileWhoseNameEndsInASlotIsThatFile) {
    Folder folder;
    EditedBank edit;
    folder.file("bank.syx", dumps::single_bank(edit.before));      // A3: Peace, attack 30
    folder.file("bank.syx:A3", dumps::one_single(edit.after[2]));  // Peace, attack 45
    folder.file("lone.syx:B1", dumps::one_single(edit.after[2]));
    folder.file("peace.syx", dumps::one_single(edit.before[2]));
    struct Case {
        const char* a;
        std::string out;
    };
    const Case cases[] = {
        {"bank.syx:A3", "\"Peace\" S2 Env Attack: 45 -> 30\n"},
        {"lone.syx:B1", "\"Peace\" S2 Env Attack: 45 -> 30\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        ProgramRun run = sheets({"--diff", c.a, "peace.syx"}, {.directory = folder.path});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

// A one-patch dump stands where the number in its head puts it: Rim+Snare,
// dumped from the instrument with number 0x3F, is slot 31, D8 of group i,
// in JSON, CSV, --list and --find, and FILE:D8 names it; a multi with
// number 0x5F is D8 of the multis.
TEST(BatchPlaces, AOnePatchDumpStandsWhereItsNumberPutsIt) {
    Folder folder;
    const std::string rim = folder.file(
        "rim.syx", wild_files::project_file("tests/fixtures/edisyn_KawaiK1.iD8.RimSnare.syx"));
    const std::string multi = folder.file(
        "multi.syx", wild_files::project_file("tests/fixtures/edisyn_KawaiK1Multi.init.syx"));

    ProgramRun json = sheets({"--format", "json", rim, multi});
    ASSERT_EQ(json.status, 0) << json.err;
    const std::vector<std::string> objects = lines_of(json.out);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_NE(
        objects[0].find("\"kind\":\"OneSingle\",\"slot\":31,\"grid\":\"D8\",\"group\":\"i\","),
        std::string::npos)
        << objects[0].substr(0, 120);
    EXPECT_NE(objects[1].find("\"kind\":\"OneMulti\",\"slot\":31,\"grid\":\"D8\",\"group\":null,"),
              std::string::npos)
        << objects[1].substr(0, 120);

    ProgramRun csv = sheets({"--format", "csv", rim});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const std::vector<std::string> rows = lines_of(csv.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[1].find(",1,OneSingle,31,D8,i,\"Rim+Snare \","), std::string::npos) << rows[1];

    ProgramRun list = sheets({"--list", rim, multi});
    EXPECT_EQ(list.out, rim + ", record 1: one single, D8 of group i\nRim+Snare \n\n" + multi +
                            ", record 1: one multi, D8 of the multis\nINIT MULTI\n");

    ProgramRun find = sheets({"--find", "rim", rim});
    EXPECT_EQ(find.status, 0) << find.err;
    EXPECT_EQ(find.out, rim + ": record 1 (one single), D8 of group i \"Rim+Snare\"\n");

    ProgramRun same = sheets({"--diff", "rim.syx:D8", "rim.syx"}, {.directory = folder.path});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "");
    ProgramRun elsewhere = sheets({"--diff", "rim.syx:A1", "rim.syx"}, {.directory = folder.path});
    EXPECT_EQ(elsewhere.status, 2);
    EXPECT_NE(elsewhere.err.find("rim.syx holds no bank, nor a patch at A1"), std::string::npos)
        << elsewhere.err;
}

TEST(BatchDiff, TroubleIsStatusTwoWithItsReason) {
    Folder folder;
    std::string bank = folder.file("bank.syx", dumps::single_bank(distinct_singles(0)));
    std::string one = folder.file("one.syx", dumps::one_single(demo_patches::demo_brass()));
    std::string multi = folder.file("multi.syx", dumps::one_multi(demo_patches::multi_demo()));
    std::string two =
        folder.file("two.syx", dumps::join({dumps::one_single(demo_patches::demo_brass()),
                                            dumps::one_single(demo_patches::demo_brass())}));

    struct Case {
        std::vector<std::string> args;
        std::string err;  // a part of the message
    };
    const Case cases[] = {
        {{"--diff", "missing.syx", "bank.syx"}, "missing.syx: Could not open input file"},
        {{"--diff", "one.syx", "multi.syx"}, "a single and a multi cannot be compared"},
        {{"--diff", "one.syx:B1", "bank.syx:A1"}, "one.syx holds no bank, nor a patch at B1"},
        {{"--diff", "two.syx", "bank.syx:A1"}, "two.syx holds 2 patches: name one as FILE:SLOT"},
        // A file that is there, and after its colon no slot.
        {{"--diff", "bank.syx:E9", "bank.syx"}, "bank.syx:E9: no slot 'E9': slots are A1 to D8"},
        {{"--diff", "bank.syx", "bank.syx:A"}, "bank.syx:A: no slot 'A': slots are A1 to D8"},
        // The same after a record's number.
        {{"--diff", "bank.syx:1:E9", "bank.syx"},
         "bank.syx:1:E9: no slot 'E9': slots are A1 to D8"},
        {{"--diff", "bank.syx", "bank.syx:2:"}, "bank.syx:2:: no slot '': slots are A1 to D8"},
        // Neither the whole name nor its part before the colon is a file.
        {{"--diff", "gone.syx:E9", "bank.syx"}, "gone.syx:E9: Could not open input file"},
        {{"--diff", "bank.syx"}, "--diff compares two files"},
        // The output is never one of the inputs, named with or without a slot.
        {{"--diff", "bank.syx:A1", "one.syx", "-o", "./bank.syx"}, "is the input file bank.syx"},
    };
    for (const Case& c : cases) {
        ProgramRun run = sheets(c.args, {.directory = folder.path});
        SCOPED_TRACE(c.args[1]);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(run_sheets::read_file(bank).size(), 2825u);
}

// A folder of three banks, two of whose patches are the sound of another
// under another name (and another checksum byte).
struct ThreeBankFolder {
    Folder folder;
    std::vector<SingleRecord> b1 = distinct_singles(0), b2 = distinct_singles(32),
                              b3 = distinct_singles(64);
    ThreeBankFolder() {
        rename(b1[2], "Peace");
        rename(b3[8], "peaceful");
        rename(b2[20], "Calm Pad");
        b3[19] = b1[0];  // C4 of bank 3 is A1 of bank 1
        rename(b3[19], "Copy A1");
        b2[24] = b2[9];  // D1 of bank 2 is its own B2
        rename(b2[24], "Twin");
        folder.file("b1.syx", dumps::single_bank(b1));
        folder.file("b2.syx", dumps::single_bank(b2));
        folder.file("b3.syx", dumps::single_bank(b3));
    }
};

TEST(BatchFind, NamesByTextOrGlobWithoutRegardToCase) {
    ThreeBankFolder banks;
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {{"--find", "PEACE", "b1.syx", "b2.syx", "b3.syx"},
         0,
         "b1.syx: record 1 (32 singles), A3 \"Peace\"\n"
         "b3.syx: record 1 (32 singles), B1 \"peaceful\"\n"},
        // A glob matches the whole name, without its trailing blanks.
        {{"--find", "p*e", "b1.syx", "b3.syx"}, 0, "b1.syx: record 1 (32 singles), A3 \"Peace\"\n"},
        {{"--find", "*[mp]a[cd]*", "b1.syx", "b2.syx"},
         0,
         "b2.syx: record 1 (32 singles), C5 \"Calm Pad\"\n"},
        {{"--find", "single ?2", "b2.syx"},
         0,
         "b2.syx: record 1 (32 singles), A2 \"SINGLE 02\"\n"
         "b2.syx: record 1 (32 singles), B4 \"SINGLE 12\"\n"
         "b2.syx: record 1 (32 singles), C6 \"SINGLE 22\"\n"
         "b2.syx: record 1 (32 singles), D8 \"SINGLE 32\"\n"},
        {{"--find", "nothing", "b1.syx", "b2.syx"}, 1, ""},
    };
    for (const Case& c : cases) {
        ProgramRun run = sheets(c.args, {banks.folder.path});
        SCOPED_TRACE(c.args[1]);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }

    // A file that cannot be read is told; the others are searched.
    ProgramRun missing = sheets({"--find", "peace", "none.syx", "b1.syx"}, {banks.folder.path});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "b1.syx: record 1 (32 singles), A3 \"Peace\"\n");
    EXPECT_NE(missing.err.find("none.syx: Could not open input file"), std::string::npos);
}

// One bank whose names try the edges of --find: a bracket glob and the name
// that is its text, a name with a slash, the whole alphabet in both cases,
// and the ASCII signs that lie 0x20 below others.
struct FindFolder {
    Folder folder;
    FindFolder() {
        std::vector<SingleRecord> bank = distinct_singles(0);
        const char* names[] = {"Bottle",     "cottle",     "[bc]ottle", "Rim/Snare",
                               "ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ",    "abcdefghij",
                               "klmnopqrst", "uvwxyz",     "A@B^"};
        for (std::size_t i = 0; i < std::size(names); ++i) rename(bank[i], names[i]);
        folder.file("bank.syx", dumps::single_bank(bank));
    }
    struct Case {
        const char* text;
        int status;
        std::string out;
    };
    void expect(const Case& c) const {
        SCOPED_TRACE(std::string("--find ") + c.text);
        ProgramRun run = sheets({"--find", c.text, "bank.syx"}, {folder.path});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
};

constexpr const char* in_bank = "bank.syx: record 1 (32 singles), ";

TEST(BatchFind, AGlobOfBracketsAloneIsAGlob) {
    const FindFolder find;
    const std::string in = in_bank;
    const FindFolder::Case cases[] = {
        // The set matches one letter of the name, not the brackets' text.
        {"[bc]ottle", 0, in + "A1 \"Bottle\"\n" + in + "A2 \"cottle\"\n"},
        {"[B]ottle", 0, in + "A1 \"Bottle\"\n"},
        {"[!c]ottle", 0, in + "A1 \"Bottle\"\n"},
        {"[xy]ottle", 1, ""},
    };
    for (const FindFolder::Case& c : cases) find.expect(c);
}

TEST(BatchFind, CaseFoldingCoversEveryLetterAToZ) {
    const FindFolder find;
    const std::string in = in_bank;
    const FindFolder::Case cases[] = {
        {"abcdefghij", 0, in + "A5 \"ABCDEFGHIJ\"\n" + in + "A8 \"abcdefghij\"\n"},
        {"KLMNOPQRST", 0, in + "A6 \"KLMNOPQRST\"\n" + in + "B1 \"klmnopqrst\"\n"},
        {"uvwxyz", 0, in + "A7 \"UVWXYZ\"\n" + in + "B2 \"uvwxyz\"\n"},
        {"UVWXYZ", 0, in + "A7 \"UVWXYZ\"\n" + in + "B2 \"uvwxyz\"\n"},
        {"*Z", 0, in + "A7 \"UVWXYZ\"\n" + in + "B2 \"uvwxyz\"\n"},
        {"a*J", 0, in + "A5 \"ABCDEFGHIJ\"\n" + in + "A8 \"abcdefghij\"\n"},
        // Only letters: @ and ^ are not ` and ~.
        {"a`b~", 1, ""},
        {"A@B^", 0, in + "B3 \"A@B^\"\n"},
    };
    for (const FindFolder::Case& c : cases) find.expect(c);
}

// A patch name is no path: a slash in it is a character like any other.
TEST(BatchFind, GlobWildcardsMatchASlashInAName) {
    const FindFolder find;
    const std::string rim = std::string(in_bank) + "A4 \"Rim/Snare\"\n";
    const FindFolder::Case cases[] = {
        {"*snare", 0, rim}, {"rim?snare", 0, rim},   {"r*e", 0, rim},
        {"rim/*", 0, rim},  {"rim[/]snare", 0, rim}, {"/snare", 0, rim},
    };
    for (const FindFolder::Case& c : cases) find.expect(c);
}

TEST(BatchDuplicates, SameSoundUnderOtherNamesGroupedAcrossFiles) {
    ThreeBankFolder banks;
    ASSERT_NE(banks.b3[19].back(), banks.b1[0].back());  // their checksums differ too
    ProgramRun run = sheets({"--duplicates", "b1.syx", "b2.syx", "b3.syx"}, {banks.folder.path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out,
              "b1.syx: record 1 (32 singles), A1 \"SINGLE 01\"\n"
              "b3.syx: record 1 (32 singles), C4 \"Copy A1\"\n"
              "\n"
              "b2.syx: record 1 (32 singles), B2 \"SINGLE 10\"\n"
              "b2.syx: record 1 (32 singles), D1 \"Twin\"\n");

    ProgramRun own = sheets({"--duplicates", "b1.syx", "b2.syx"}, {banks.folder.path});
    EXPECT_EQ(own.status, 0);
    EXPECT_EQ(lines_of(own.out).size(), 2u);  // bank 2's own pair
    ProgramRun unique = sheets({"--duplicates", "b1.syx"}, {banks.folder.path});
    EXPECT_EQ(unique.status, 1);
    EXPECT_EQ(unique.out, "");
}

// Patches that share a hash are the same sound only when their bytes are:
// with a hash that makes every patch collide, the listing still groups only
// the copies, as it does with its own hash, from regular files and from a
// pipe alike.
TEST(BatchDuplicates, AHashSharedByDifferentPatchesListsOnlyTheSameBytes) {
    std::vector<SingleRecord> singles = distinct_singles(0);
    // A3 is A1 under another name, A4 is A2; B1 differs from A1 in one byte
    // only, and the last byte before the checksum.
    singles[2] = singles[0];
    rename(singles[2], "Copy A1");
    singles[3] = singles[1];
    rename(singles[3], "Copy A2");
    singles[8] = singles[0];
    singles[8][single_size - 2] ^= 1;
    rename(singles[8], "Near A1");
    for (SingleRecord& r : singles) seal(r);
    Folder folder;
    const dumps::Bytes bank = dumps::single_bank(singles);
    const std::string file = folder.file("bank.syx", bank);
    dumps::Bytes piped = bank;  // what the pipe is given

    // The listing of the files, "pipe" standing for a pipe that holds
    // `piped` (read as /dev/fd/N), with the messages before the output.
    const auto listing = [&](std::vector<std::string> files, SoundHash hash) {
        int ends[2] = {-1, -1};
        EXPECT_EQ(::pipe(ends), 0);
        EXPECT_EQ(::write(ends[1], piped.data(), piped.size()),
                  static_cast<ssize_t>(piped.size()));  // within the pipe's buffer
        ::close(ends[1]);
        for (std::string& f : files)
            if (f == "pipe") f = "/dev/fd/" + std::to_string(ends[0]);
        BatchOptions options;
        options.tool = BatchTool::duplicates;
        options.files = files;
        Stream* out = stream_open_memory_write();
        stream_set_binary(out);
        std::string messages;
        FileReporter reporter;
        reporter.message = [&](const std::string& text) { messages += text + "\n"; };
        const int status = write_duplicates(options, out, reporter, hash);
        std::string text = stream_memory_contents(out);
        stream_close(out);
        const std::string pipe_name = "/dev/fd/" + std::to_string(ends[0]);
        ::close(ends[0]);
        // The pipe's name as "pipe" again.
        for (std::size_t at; (at = text.find(pipe_name)) != std::string::npos;)
            text.replace(at, pipe_name.size(), "pipe");
        return std::make_pair(status, messages + text);
    };
    const SoundHash one_for_all = [](bool, std::span<const std::uint8_t>) { return Sound{1, 2}; };
    const auto places = [](const std::string& name, int record) {
        const std::string in = name + ": record " + std::to_string(record) + " (32 singles), ";
        return in + "A1 \"SINGLE 01\"\n" + in + "A3 \"Copy A1\"\n\n" + in + "A2 \"SINGLE 02\"\n" +
               in + "A4 \"Copy A2\"\n";
    };
    const std::string expected = places(file, 1);
    for (const SoundHash hash : {one_for_all, static_cast<SoundHash>(nullptr)}) {
        EXPECT_EQ(listing({file}, hash), std::make_pair(0, expected));
        EXPECT_EQ(listing({"pipe"}, hash), std::make_pair(0, places("pipe", 1)));
    }
    // Across a file and a pipe that holds other sounds and a twin of B1.
    std::vector<SingleRecord> others = distinct_singles(50);
    others[31] = singles[8];
    rename(others[31], "Twin");
    piped = dumps::single_bank(others);
    const std::string a = file + ": record 1 (32 singles), ";
    const std::string b = "pipe: record 1 (32 singles), ";
    for (const SoundHash hash : {one_for_all, static_cast<SoundHash>(nullptr)})
        EXPECT_EQ(
            listing({file, "pipe"}, hash),
            std::make_pair(0, expected + "\n" + a + "B1 \"Near A1\"\n" + b + "D8 \"Twin\"\n"));
}

// The listing is the same however many different sounds the files hold:
// with a few, each one's bytes are held as the files are read; with more
// than are held (here over 8,300: a bank of copies before 260 banks of sounds
// all different), the groups come from the patches' hashes, confirmed by
// reading the files again. A copy beyond the sounds held, of a patch read
// long before, is still found, and a near copy still is not.
TEST(BatchDuplicates, TheGroupsAreTheSameWhenTheFilesHoldManySounds) {
    std::vector<SingleRecord> copies = distinct_singles(0);
    copies[2] = copies[0];
    rename(copies[2], "Copy A1");
    copies[9] = copies[1];
    rename(copies[9], "Copy A2");
    copies[10] = copies[1];
    copies[10][single_size - 2] ^= 1;
    rename(copies[10], "Near A2");
    for (SingleRecord& r : copies) seal(r);
    // 260 banks of which no two patches are the same sound, nor one of
    // them the same as one of `copies`.
    dumps::Bytes many;
    for (int bank = 0; bank < 260; ++bank) {
        std::vector<SingleRecord> singles = dumps::numbered_singles();
        for (int slot = 0; slot < slot_count; ++slot) {
            SingleRecord& r = singles[static_cast<std::size_t>(slot)];
            r[12] = static_cast<std::uint8_t>(bank % 128);
            r[13] = static_cast<std::uint8_t>(bank / 128 + 100);
            r[14] = static_cast<std::uint8_t>(slot);
            seal(r);
        }
        const dumps::Bytes b = dumps::single_bank(singles);
        many.insert(many.end(), b.begin(), b.end());
    }
    Folder folder;
    const std::string few = folder.file("few.syx", dumps::single_bank(copies));
    const std::string lots = folder.file("lots.syx", many);
    // A patch of `few` and its copy in a bank of copies made later.
    std::vector<SingleRecord> later = distinct_singles(60);
    later[31] = copies[0];
    rename(later[31], "Late A1");
    const std::string last = folder.file("last.syx", dumps::single_bank(later));

    const auto place = [](const std::string& file, const char* slot, const char* name) {
        return file + ": record 1 (32 singles), " + slot + " \"" + name + "\"\n";
    };
    const std::string a1 = place(few, "A1", "SINGLE 01") + place(few, "A3", "Copy A1");
    const std::string a2 = place(few, "A2", "SINGLE 02") + place(few, "B2", "Copy A2");
    ProgramRun alone = sheets({"--duplicates", few, last});
    EXPECT_EQ(alone.status, 0);
    EXPECT_EQ(alone.out, a1 + place(last, "D8", "Late A1") + "\n" + a2);
    ProgramRun among = sheets({"--duplicates", few, lots, last});
    EXPECT_EQ(among.status, 0);
    EXPECT_EQ(among.out, alone.out);
    EXPECT_EQ(among.err, "");
    // The many sounds alone: no two the same.
    ProgramRun none = sheets({"--duplicates", lots});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.out, "");
}

TEST(BatchMultiNames, SectionsNameTheirSinglesWhenTheFilesHoldTheirBanks) {
    Folder folder;
    const ThreeBanks card = three_banks(1);
    std::string upper = folder.file("upper.syx", card.group_i_upper);
    std::string lower = folder.file("lower.syx", card.group_i_lower);
    std::string multis = folder.file("multis.syx", card.multis);
    std::string internal_upper = folder.file("internal.syx", three_banks(0).group_i_upper);

    const std::string sections = "Sections: 1 IA-1 SINGLE 01, 2 iB-3 Other 11, 3 ID-8 SINGLE 32\n";

    // The text sheet is followed by the sections' list; a multi file before
    // the singles' files is named all the same.
    ProgramRun alone = sheets({"--select", "A1", multis});
    ProgramRun named = sheets({"--select", "A1", multis, upper, lower});
    ASSERT_EQ(named.status, 0);
    const std::string multi_sheet = alone.out;
    EXPECT_EQ(named.out.substr(0, multi_sheet.size() + 1 + sections.size()),
              multi_sheet + "\n" + sections);
    EXPECT_EQ(multi_sheet.find("Sections:"), std::string::npos);

    // Only one group there: its sections named, the other's plain.
    ProgramRun half = sheets({"--select", "A1", upper, multis});
    EXPECT_NE(half.out.find("Sections: 1 IA-1 SINGLE 01, 2 iB-3, 3 ID-8 SINGLE 32\n"),
              std::string::npos);
    // Singles of the other memory are not the ones the card's multis play.
    ProgramRun other_memory = sheets({"--select", "A1", internal_upper, multis});
    EXPECT_EQ(other_memory.out.find("Sections:"), std::string::npos);

    // JSON: "single_name" beside single_assign where known, absent elsewhere.
    ProgramRun json = sheets({"--format", "json", "--select", "A1", multis, lower});
    EXPECT_NE(json.out.find("\"single_assign\":{\"value\":\"iB-3\",\"offset\":12,\"byte\":42},"
                            "\"single_name\":\"Other 11  \","),
              std::string::npos);
    EXPECT_NE(json.out.find("\"single_assign\":{\"value\":\"IA-1\",\"offset\":11,\"byte\":0},"
                            "\"zone_low\""),
              std::string::npos);

    // --list: after the grid, the multis whose sections' singles are known.
    ProgramRun list = sheets({"--list", multis, upper, lower});
    const std::vector<std::string> lines = lines_of(list.out);
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[9].substr(0, 3), "  8");
    EXPECT_EQ(lines[10], "A1 \"MULTI 01\" " + sections.substr(0, sections.size() - 1));
    EXPECT_EQ(lines[11], "");

    // Printed output keeps the layout of the print file.
    ProgramRun printed_alone = sheets({"--printer", "--select", "A1", multis});
    ProgramRun printed_named = sheets({"--printer", "--select", "A1", multis, upper});
    EXPECT_EQ(printed_named.out.substr(0, printed_alone.out.size()), printed_alone.out);
    EXPECT_EQ(printed_named.out.find("Sections:"), std::string::npos);
}

}  // namespace
