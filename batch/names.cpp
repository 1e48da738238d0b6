// Names to be stored: the K1 keeps ten bytes of printable ASCII, padded with
// blanks; and the names files that give many at once.
#include "batch/names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "batch/options.h"
#include "console/safe_text.h"

namespace {

// The largest names file read. A CSV table as --format csv writes it takes
// about 17 kB a bank, so 16 MiB holds the tables of some nine hundred banks,
// far more than any collection; the bound keeps a device or an endless pipe
// named by mistake (/dev/zero) from filling the memory.
constexpr std::size_t names_file_limit = std::size_t{16} << 20;

constexpr unsigned char first_printable = 32;
constexpr unsigned char last_printable = 126;

// The records of a CSV text, RFC 4180: fields split by commas, quoted fields
// with doubled quotes and line breaks in them, lines ending in LF or CR LF.
// Each record with the number of the line it begins on.
struct CsvRecord {
    std::vector<std::string> fields;
    int line = 0;
};

std::vector<CsvRecord> csv_records(const std::string& text) {
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::string field;
    bool quoted = false;
    bool any = false;  // the record has a byte
    int line = 1;
    record.line = 1;
    auto end_record = [&] {
        if (any) {
            record.fields.push_back(field);
            records.push_back(record);
        }
        record = CsvRecord{};
        record.line = line;
        field.clear();
        any = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            record.fields.push_back(field);
            field.clear();
            any = true;
        } else if (c == '\n') {
            ++line;
            end_record();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        } else {
            field += c;
            any = true;
        }
    }
    end_record();
    return records;
}

int column_of(const std::vector<std::string>& heading, std::string_view name) {
    for (std::size_t i = 0; i < heading.size(); ++i)
        if (heading[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

bool storable_name(std::string_view name, std::string& error) {
    std::string shown;
    append_name_for_terminal(shown, name);
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < first_printable || byte > last_printable) {
            error = "\"" + shown + "\" cannot be stored: a K1 name is printable ASCII only";
            return false;
        }
    }
    if (name.size() > static_cast<std::size_t>(patch_name_length)) {
        error = "\"" + shown + "\" cannot be stored: it has " + std::to_string(name.size()) +
                " characters, a K1 name at most 10";
        return false;
    }
    return true;
}

bool read_names_file(const std::string& path, std::vector<NameLine>& names, std::string& error) {
    // Read with the system's calls: a folder opens for reading and fails at
    // the first read, and the reason of either is told.
    const auto cannot = [&](int reason) {
        error = path + ": Could not open the names file: " + std::strerror(reason);
        return false;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return cannot(errno);
    const auto too_large = [&] {
        ::close(fd);
        error = path + ": the names file is larger than 16 MiB, more than any table of " +
                "names (a bank's CSV table is about 17 kB); is it the right file?";
        return false;
    };
    // A file says its size: one too large is not read first. A device or a
    // pipe is read up to the limit.
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uintmax_t>(status.st_size) > names_file_limit)
        return too_large();
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int reason = errno;
            ::close(fd);
            return cannot(reason);
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > names_file_limit) return too_large();
    }
    ::close(fd);
    // A spreadsheet may save its CSV with a byte order mark first.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    const std::vector<CsvRecord> records = csv_records(text);
    names.clear();
    if (records.empty()) return true;

    // A table as --format csv writes it is known by its heading.
    const std::vector<std::string>& heading = records.front().fields;
    const int grid = column_of(heading, "grid");
    const int name = column_of(heading, "name");
    const bool table = grid >= 0 && name >= 0;
    const int file = table ? column_of(heading, "file") : -1;
    const int record = table ? column_of(heading, "record") : -1;
    for (std::size_t r = table ? 1 : 0; r < records.size(); ++r) {
        const CsvRecord& row = records[r];
        const std::string where = path + ": line " + std::to_string(row.line) + ": ";
        NameLine entry;
        entry.line = row.line;
        std::string slot_text;
        if (table) {
            const auto field = [&](int column) {
                return column >= 0 && column < static_cast<int>(row.fields.size())
                           ? row.fields[column]
                           : std::string();
            };
            slot_text = field(grid);
            entry.name = field(name);
            entry.file = field(file);
            // An empty cell names no record; else a record number, 1 on.
            const std::string number = field(record);
            if (!number.empty()) {
                const bool digits = number.size() <= 5 &&
                                    number.find_first_not_of("0123456789") == std::string::npos;
                entry.record = digits ? std::stoi(number) : 0;
                if (entry.record < 1) {
                    error = where + "'" + number + "' is not a record number, 1 on";
                    return false;
                }
            }
        } else {
            if (row.fields.size() < 2) {
                error = where + "not SLOT,NAME (A3,Warm Pad)";
                return false;
            }
            slot_text = row.fields[0];
            for (std::size_t i = 1; i < row.fields.size(); ++i)
                entry.name += (i > 1 ? "," : "") + row.fields[i];
        }
        entry.slot = parse_slot_name(slot_text);
        if (entry.slot < 0) {
            error = where + "'" + slot_text + "' is not a slot, A1 to D8";
            return false;
        }
        names.push_back(entry);
    }
    return true;
}
