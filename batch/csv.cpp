// --format csv: one row per patch and one column per field, the heading from
// the names of the layout tables, as the JSON sheets name them. Values are
// the JSON sheets' values: numbers, true or false, texts; an empty field for
// the poly of a section that is off. Texts come as the sheets show them
// (bytes outside printable ASCII as their glyphs in UTF-8). Lines end in CR
// LF, as RFC 4180 has it.
//
// A table holds singles or multis, never both: with both in the input it
// takes the kind of the first patch (or the one that csv-singles or
// csv-multis names) and says on standard error how many of the other kind it
// left out.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <variant>

#include "batch/json.h"
#include "batch/tools.h"
#include "console/safe_text.h"
#include "dumpfile/layout.h"
#include "dumpfile/multi.h"
#include "dumpfile/single.h"
#include "platform/stream.h"

namespace {

constexpr const char* line_end = "\r\n";

// The fields of a row that every table begins with: where the patch is.
constexpr std::string_view place_columns[] = {"file", "record", "kind", "slot",
                                              "grid", "group",  "name", "summary"};

constexpr std::string_view checksum_columns[] = {"checksum_stored", "checksum_computed"};

std::string numbered_prefix(std::string prefix, int s) {
    prefix += std::to_string(s + 1);
    prefix += '_';
    return prefix;
}
std::string source_prefix(int s) {
    return numbered_prefix("s", s);
}
std::string section_prefix(int s) {
    return numbered_prefix("section", s);
}

// Whether a text is the same as its glyphs and as its CSV field: printable
// ASCII without commas or quotes, and no blank at either end.
bool plain(std::string_view text) {
    if (!text.empty() && (text.front() == ' ' || text.back() == ' ')) return false;
    for (const char c : text)
        if (c < 0x20 || c > 0x7E || c == ',' || c == '"') return false;
    return true;
}

// One row's fields, written with a comma before each but the first. The
// many short pieces of a row are gathered in a block of its own and go into
// `out` a block at a time, not piece by piece.
class CsvRow {
public:
    explicit CsvRow(std::string& row) : out_(row) {}
    ~CsvRow() { flush(); }
    CsvRow(const CsvRow&) = delete;
    CsvRow& operator=(const CsvRow&) = delete;

    void number(int value) {
        separate();
        // Straight into the block: digits copied after they are written
        // would be read back before their stores are done.
        constexpr std::size_t most_digits = 11;  // "-2147483648"
        if (sizeof block_ - used_ < most_digits) flush();
        // Most values are below 100.
        if (value >= 0 && value < 100) {
            if (value >= 10) block_[used_++] = static_cast<char>('0' + value / 10);
            block_[used_++] = static_cast<char>('0' + value % 10);
            return;
        }
        used_ = static_cast<std::size_t>(
            std::to_chars(block_ + used_, block_ + used_ + most_digits, value).ptr - block_);
    }
    void text(std::string_view value) {
        separate();
        if (plain(value)) {
            put(value);
            return;
        }
        field_.clear();
        append_csv_field(field_, value);
        put(field_);
    }
    // Text as the sheets show it: control and other bytes as glyphs. Most
    // texts are printable ASCII that needs no quotes, and go as they are.
    void shown(std::string_view bytes) {
        if (plain(bytes)) {
            separate();
            put(bytes);
            return;
        }
        glyphs_.clear();
        append_glyphs(glyphs_, bytes);
        text(glyphs_);
    }
    // A field written before, as it stands.
    void field(std::string_view written) {
        separate();
        put(written);
    }
    void value(const FieldValue& v) {
        std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::nullptr_t>)
                    separate();
                else if constexpr (std::is_same_v<T, bool>)
                    text(x ? "true" : "false");
                else if constexpr (std::is_same_v<T, int>)
                    number(x);
                else
                    shown(x);
            },
            v);
    }
    void end() { put(line_end); }

private:
    std::string& out_;
    bool first_ = true;
    std::string glyphs_;  // used again by every shown field
    std::string field_;   // and by every quoted one
    char block_[1024];
    std::size_t used_ = 0;

    void separate() {
        if (!first_) {
            if (used_ == sizeof block_) flush();
            block_[used_++] = ',';
        }
        first_ = false;
    }
    void put(std::string_view piece) {
        if (piece.size() > sizeof block_ - used_) {
            flush();
            if (piece.size() > sizeof block_) {
                out_ += piece;
                return;
            }
        }
        copy_short(block_ + used_, piece.data(), piece.size());
        used_ += piece.size();
    }
    // The pieces are a few bytes each: copied in two moves of a fixed size
    // that overlap, which the compiler makes a few instructions, rather than
    // a call of memcpy each.
    static void copy_short(char* to, const char* from, std::size_t size) {
        if (size >= 16) {
            std::memcpy(to, from, size);
        } else if (size >= 8) {
            std::memcpy(to, from, 8);
            std::memcpy(to + size - 8, from + size - 8, 8);
        } else if (size >= 4) {
            std::memcpy(to, from, 4);
            std::memcpy(to + size - 4, from + size - 4, 4);
        } else if (size >= 2) {
            std::memcpy(to, from, 2);
            std::memcpy(to + size - 2, from + size - 2, 2);
        } else if (size == 1) {
            *to = *from;
        }
    }
    void flush() {
        out_.append(block_, used_);
        used_ = 0;
    }
};

// The file's field, made once for the many rows of each file.
class FileField {
public:
    const std::string& of(const PatchSet& set, int file) {
        if (file != file_) {
            file_ = file;
            std::string glyphs;
            append_glyphs(glyphs, set.files[file]);
            field_.clear();
            append_csv_field(field_, glyphs);
        }
        return field_;
    }

private:
    int file_ = -1;
    std::string field_;
};

void place(CsvRow& row, const std::string& file_field, const LoadedPatch& p,
           const std::string& name, const std::string& summary) {
    row.field(file_field);
    row.number(p.record);
    row.text(record_kind_name(p.kind));
    row.number(p.slot);
    row.text(slot_name(p.slot));
    row.text(group_letter(record_group(p.kind, p.head)));
    row.shown(name);
    row.shown(summary);
}

// The last two columns: the patch's last byte and the checksum its other
// bytes give.
template <typename Record>
void checksum(CsvRow& row, const Record& r) {
    row.number(stored_checksum(r));
    row.number(computed_checksum(r));
}

void single_row(std::string& out, const std::string& file_field, const LoadedPatch& p) {
    const SingleRecord r = p.single();
    CsvRow row{out};
    place(row, file_field, p, single::name(r), single::source_summary(r));
    for (const single::Field& f : single::patch_fields) row.value(f.value(r, 0));
    for (int s = 0; s < single::source_total; ++s) {
        row.text(single::source_in_use(r, s) ? "true" : "false");
        row.number(single::wave_select(r, s));
        const char kind = single::wave_kind(r, s);
        row.text(std::string_view(&kind, 1));
        for (const single::Field& f : single::source_fields) row.value(f.value(r, s));
    }
    checksum(row, r);
    row.end();
}

void multi_row(std::string& out, const std::string& file_field, const LoadedPatch& p,
               const SingleNames& names) {
    const MultiRecord r = p.multi();
    SectionSingles singles;
    section_singles(names, p.head, r, singles);
    CsvRow row{out};
    place(row, file_field, p, multi::name(r), multi::section_summary(r));
    for (const multi::Field& f : multi::patch_fields) row.value(f.value(r, 0));
    for (int s = 0; s < multi::section_total; ++s) {
        row.text(multi::section_off(r, s) ? "false" : "true");
        for (const multi::Field& f : multi::section_fields) {
            row.value(f.value(r, s));
            if (f.name == "single_assign") row.shown(singles[s]);
        }
    }
    checksum(row, r);
    row.end();
}

bool selected(const BatchOptions& options, const LoadedPatch& p) {
    return !p.is_bank() || options.slots[p.slot] != 0;
}

}  // namespace

void append_csv_field(std::string& out, std::string_view text) {
    bool quoted = !text.empty() && (text.front() == ' ' || text.back() == ' ');
    for (std::size_t i = 0; i < text.size() && !quoted; ++i)
        quoted = text[i] == ',' || text[i] == '"' || text[i] == '\r' || text[i] == '\n';
    if (!quoted) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::vector<std::string> csv_columns(bool multis) {
    std::vector<std::string> columns(std::begin(place_columns), std::end(place_columns));
    if (!multis) {
        for (const single::Field& f : single::patch_fields) columns.emplace_back(f.name);
        for (int s = 0; s < single::source_total; ++s) {
            const std::string prefix = source_prefix(s);
            for (const char* derived : {"in_use", "wave", "wave_kind"})
                columns.push_back(prefix + derived);
            for (const single::Field& f : single::source_fields)
                columns.push_back(prefix + std::string(f.name));
        }
        columns.insert(columns.end(), std::begin(checksum_columns), std::end(checksum_columns));
        return columns;
    }
    for (const multi::Field& f : multi::patch_fields) columns.emplace_back(f.name);
    for (int s = 0; s < multi::section_total; ++s) {
        const std::string prefix = section_prefix(s);
        columns.push_back(prefix + "on");
        for (const multi::Field& f : multi::section_fields) {
            columns.push_back(prefix + std::string(f.name));
            if (f.name == "single_assign") columns.push_back(prefix + "single_name");
        }
    }
    columns.insert(columns.end(), std::begin(checksum_columns), std::end(checksum_columns));
    return columns;
}

namespace {

// Writes the rows of a table of singles or multis as the patches come, the
// heading first, and counts the patches of the other kind that it leaves
// out.
class CsvWriter {
public:
    CsvWriter(const BatchOptions& options, Stream* out, bool multis, const SingleNames& names)
        : options_(options), out_(out), multis_(multis), names_(names) {
        {
            CsvRow heading{row_};
            for (const std::string& column : csv_columns(multis)) heading.text(column);
            heading.end();
        }
        write_row();
    }

    void patch(const PatchSet& set, const LoadedPatch& p) {
        if (!selected(options_, p)) return;
        if (p.is_multi() != multis_) {
            ++left_out_;
            return;
        }
        const std::string& file = file_field_.of(set, p.file);
        if (multis_)
            multi_row(row_, file, p, names_);
        else
            single_row(row_, file, p);
        write_row();
    }

    // Says on standard error how many patches of the other kind were left
    // out.
    void tell_left_out() const {
        if (left_out_ == 0) return;
        std::fprintf(stderr,
                     "vellumtone-sheets: the CSV holds %s; %d %s left out (--format csv-%s "
                     "writes them)\n",
                     multis_ ? "multis" : "singles", left_out_,
                     multis_ ? (left_out_ == 1 ? "single" : "singles")
                             : (left_out_ == 1 ? "multi" : "multis"),
                     multis_ ? "singles" : "multis");
    }

private:
    const BatchOptions& options_;
    PieceWriter out_;
    bool multis_;
    const SingleNames& names_;
    std::string row_;  // the row being written, its string used again
    FileField file_field_;
    int left_out_ = 0;

    void write_row() {
        out_.write(row_);
        row_.clear();
    }
};

// The kind of the first patch selected, read quietly from the files; false
// when there is none.
bool first_selected_kind(const BatchOptions& options, bool& multis) {
    for (const std::string& file : options.files) {
        PatchStore store{};
        bool found = false;
        walk_dump_file(file, store, nullptr, [&](const RecordWalk&, RecordKind kind) {
            for (int slot = 0; slot < (is_bank_kind(kind) ? slot_count : 1); ++slot)
                if (!is_bank_kind(kind) || options.slots[slot] != 0) {
                    multis = is_multi_kind(kind);
                    found = true;
                    break;
                }
            return !found;
        });
        if (found) return true;
    }
    return false;
}

int table_status(const FilesRead& read) {
    if (!read.all_read) return 1;
    // A table is a form of the sheets: its status is theirs.
    return read.skipped ? exit_partly : 0;
}

// The table of patches held in memory, for files that can be read only once:
// the kind and the singles' names are known only once all is read.
int write_held_csv(const BatchOptions& options, Stream* out, const FileReporter& reporter) {
    PatchSet set;
    const FilesRead read = load_files(options.files, set, reporter);
    bool multis = options.csv_kind == CsvKind::multis;
    if (options.csv_kind == CsvKind::first)
        for (const LoadedPatch& p : set.patches)
            if (selected(options, p)) {
                multis = p.is_multi();
                break;
            }
    const SingleNames names = multis ? single_names_of(set) : SingleNames{};
    CsvWriter writer(options, out, multis, names);
    for (const LoadedPatch& p : set.patches) writer.patch(set, p);
    writer.tell_left_out();
    return table_status(read);
}

}  // namespace

// Regular files are read through first for what the heading and the
// sections' names need (the kind of the first patch, the names of the
// singles), and then a row is written as each patch is read.
int write_csv(const BatchOptions& options, Stream* out, const FileReporter& reporter) {
    if (!std::all_of(options.files.begin(), options.files.end(), is_regular_file))
        return write_held_csv(options, out, reporter);
    bool multis = options.csv_kind == CsvKind::multis;
    if (options.csv_kind == CsvKind::first) first_selected_kind(options, multis);
    SingleNames names;
    if (multis) names.add_files(options.files);
    CsvWriter writer(options, out, multis, names);
    PatchSet set;
    const FilesRead read = walk_files(options.files, set, reporter,
                                      [&](const LoadedPatch& p) { writer.patch(set, p); });
    writer.tell_left_out();
    return table_status(read);
}
