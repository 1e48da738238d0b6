/*
 * Appends one patch record to the caller's string as a single JSON object. Singles and multis take
 * the same path: the place, name, summary and patch-wide fields, then an array with one object per
 * source or section, then the checksum. Nested objects write to the same growing string and close
 * their brace when their scope ends, so the nesting of C++ scopes is the nesting of the JSON.
 * Field names, offsets and values come from layout tables.
 */
#include "batch/json.h"

#include <array>
#include <charconv>
#include <cstring>
#include <span>
#include <variant>

#include "batch/options.h"
#include "console/cp437.h"
#include "console/safe_text.h"
#include "console/utf8.h"
#include "dumpfile/multi.h"
#include "dumpfile/single.h"

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

void append_escape(std::string& out, unsigned code) {
    out += "\\u00";
    out += hex_digits[(code >> 4) & 0xF];
    out += hex_digits[code & 0xF];
}

// The ASCII bytes that a JSON string can hold as they stand, others escaped.
// Returns false for a byte of 128 or more, which the caller deals with.
bool append_ascii(std::string& out, std::uint8_t byte) {
    if (byte >= 0x80) return false;
    if (byte == '"' || byte == '\\') {
        out += '\\';
        out += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
        append_escape(out, byte);
    } else {
        out += static_cast<char>(byte);
    }
    return true;
}

// The decimal digits of 0 to 999, made once: every field of a patch has
// three small numbers.
struct SmallNumber {
    char digits[3];
    std::uint8_t length;
};
struct SmallNumbers {
    std::array<SmallNumber, 1000> numbers;
    SmallNumbers() {
        for (int value = 0; value < 1000; ++value) {
            SmallNumber& number = numbers[static_cast<std::size_t>(value)];
            // to_chars returns the place after the last digit, so the difference is the length: 42
            // stores '4' and '2' and gives 2. No zero byte ends the digits, so they have to be
            // read with the length.
            number.length = static_cast<std::uint8_t>(
                std::to_chars(number.digits, number.digits + 3, value).ptr - number.digits);
        }
    }
};
// Filled while the program's static objects are set up, so a static initializer in another file
// must not write JSON numbers through it.
const SmallNumbers small_numbers;

// Writes one object's members: a comma before each but the first.
struct JsonObject {
    std::string& out;
    bool first = true;

    explicit JsonObject(std::string& target) : out(target) { out += '{'; }
    ~JsonObject() { out += '}'; }
    // A copy would write a second closing brace when it is destroyed.
    JsonObject(const JsonObject&) = delete;
    JsonObject& operator=(const JsonObject&) = delete;

    // The member's name: `,"name":`, taken in one piece.
    void key(std::string_view name) {
        char text[64];
        // The four extra bytes are the comma, two quotes and the colon, so names of up to 60 bytes
        // take the buffer and longer ones are appended in pieces with the same result. The name is
        // not escaped in either branch and must hold no quote, backslash or control byte.
        if (name.size() + 4 > sizeof(text)) {
            if (!first) out += ',';
            out += '"';
            out += name;
            out += "\":";
        } else {
            std::size_t length = 0;
            if (!first) text[length++] = ',';
            text[length++] = '"';
            std::memcpy(text + length, name.data(), name.size());
            length += name.size();
            text[length++] = '"';
            text[length++] = ':';
            out.append(text, length);
        }
        first = false;
    }
    void member(std::string_view name, int value) {
        key(name);
        append_number(value);
    }
    void member(std::string_view name, bool value) {
        key(name);
        out += value ? "true" : "false";
    }
    void member(std::string_view name, std::string_view text) {
        key(name);
        append_json_name(out, text);
    }
    // A string literal needs this overload: without it the pointer would convert to bool, a
    // built-in conversion that is preferred to making a string_view, and the member would read
    // true.
    void member(std::string_view name, const char* text) { member(name, std::string_view(text)); }
    void member(std::string_view name, const std::string& text) {
        member(name, std::string_view(text));
    }
    // An exact match for nullptr, which would otherwise go to the const char* overload and be read
    // as a string.
    void member(std::string_view name, std::nullptr_t) {
        key(name);
        out += "null";
    }
    void append_number(int value) {
        if (value >= 0 && value < 1000) {
            const SmallNumber& number = small_numbers.numbers[static_cast<std::size_t>(value)];
            out.append(number.digits, number.length);
            return;
        }
        char digits[16];
        auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
        out.append(digits, end);
    }

    void member(std::string_view name, const FieldValue& value) {
        // The alternative that the variant holds picks the overload, so the JSON type of the
        // member follows the type of the decoded value.
        std::visit([&](const auto& v) { member(name, v); }, value);
    }

    // A field of a layout table, of source or section s: {"value": ...,
    // "offset": ..., "byte": ...} (and "high_offset", "high_byte" for the
    // byte of its high bit where it has one), or for the name its text, offset 0 and its
    // ten stored bytes as "bytes".
    template <typename Record>
    void field(const RecordField<Record>& f, const Record& r, int s = 0) {
        key(f.name);
        JsonObject o(out);
        // One table entry serves every source or section: s picks whose byte is meant, and
        // patch-wide fields leave it at 0.
        const int offset = f.byte_of(s);
        o.member("value", f.value(r, s));
        o.member("offset", offset);
        if (f.length == 1) {
            o.member("byte", static_cast<int>(r[offset]));
            if (f.high_offset >= 0) {
                o.member("high_offset", f.high_byte_of(s));
                o.member("high_byte", static_cast<int>(r[f.high_byte_of(s)]));
            }
            return;
        }
        o.key("bytes");
        out += '[';
        for (int i = 0; i < f.length; ++i) {
            if (i > 0) out += ',';
            append_number(r[offset + i]);
        }
        out += ']';
    }

    // The members that begin a patch: where it is, its name, its summary and
    // the fields of the whole patch.
    template <typename Record>
    void patch_head(const PatchPlace& p, const Record& r, const RecordField<Record>& name,
                    const std::string& summary, std::span<const RecordField<Record>> fields) {
        place(p);
        field(name, r);
        member("summary", summary);
        for (const RecordField<Record>& f : fields) field(f, r);
    }

    // A member whose value is an array of `count` objects, object i filled by
    // `each(object, i)`.
    template <typename Each>
    void objects(std::string_view name, int count, Each each) {
        key(name);
        out += '[';
        for (int i = 0; i < count; ++i) {
            if (i > 0) out += ',';
            // The item ends with each turn of the loop, which puts its closing brace before the
            // next comma or the final bracket.
            JsonObject item(out);
            each(item, i);
        }
        out += ']';
    }

    // The patch's last byte as stored, and the checksum its other bytes give.
    template <typename Record>
    void checksum(const Record& r) {
        key("checksum");
        JsonObject o(out);
        o.member("stored", static_cast<int>(stored_checksum(r)));
        o.member("computed", static_cast<int>(computed_checksum(r)));
    }

    void place(const PatchPlace& p) {
        key("file");
        // Not member(), which would take the bytes as code page 437 and turn each byte of a UTF-8
        // letter into a glyph of its own.
        append_json_utf8(out, p.file);
        member("record", p.record);
        member("kind", record_kind_name(p.kind));
        member("slot", p.slot);
        member("grid", slot_name(p.slot));
        if (const std::string_view letter = group_letter(p.group); letter.empty())
            member("group", nullptr);
        else
            member("group", letter);
    }
};

}  // namespace

std::string_view record_kind_name(RecordKind kind) {
    switch (kind) {
        case RecordKind::OneSingle:
            return "OneSingle";
        case RecordKind::OneMulti:
            return "OneMulti";
        case RecordKind::SingleBank:
            return "SingleBank";
        case RecordKind::MultiBank:
            return "MultiBank";
        case RecordKind::NoRecord:
            break;
    }
    // Reached for NoRecord and for a value outside the enumeration. The switch has no default, so
    // a compiler that warns of unhandled enumerators can point out a new kind.
    return "NoRecord";
}

void append_json_utf8(std::string& out, std::string_view bytes) {
    out += '"';
    while (!bytes.empty()) {
        auto byte = static_cast<std::uint8_t>(bytes.front());
        if (append_ascii(out, byte)) {
            bytes.remove_prefix(1);
            continue;
        }
        char32_t character = 0;
        const std::size_t length = utf8_sequence(bytes, character);
        if (length == 0) {
            out += "\\ufffd";
            bytes.remove_prefix(1);
        } else {
            out.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        }
    }
    out += '"';
}

void append_json_name(std::string& out, std::string_view bytes) {
    out += '"';
    for (char c : bytes) {
        auto byte = static_cast<std::uint8_t>(c);
        // Each byte stands for one character, so no sequence can be invalid: 0x81 becomes U+00FC,
        // written as its two UTF-8 bytes.
        if (!append_ascii(out, byte)) utf8_append(out, cp437_to_unicode(byte));
    }
    out += '"';
}

void append_single_json(std::string& out, const PatchPlace& place, const SingleRecord& r) {
    JsonObject o(out);
    o.patch_head(place, r, single::name_field, single::source_summary(r), single::patch_fields);
    o.objects("sources", single::source_total, [&](JsonObject& src, int s) {
        src.member("source", s + 1);
        src.member("in_use", single::source_in_use(r, s));
        src.member("wave", single::wave_select(r, s));
        // Made into a string of one character, because a bare char would go to the int overload
        // and come out as its character code.
        src.member("wave_kind", std::string(1, single::wave_kind(r, s)));
        for (const single::Field& f : single::source_fields) src.field(f, r, s);
    });
    o.checksum(r);
}

void append_multi_json(std::string& out, const PatchPlace& place, const MultiRecord& r,
                       const SectionSingles* singles) {
    JsonObject o(out);
    o.patch_head(place, r, multi::name_field, multi::section_summary(r), multi::patch_fields);
    o.objects("sections", multi::section_total, [&](JsonObject& sec, int s) {
        sec.member("section", s + 1);
        sec.member("on", !multi::section_off(r, s));
        for (const multi::Field& f : multi::section_fields) {
            sec.field(f, r, s);
            // The name is left out, not written as null, when no singles were given or this
            // section's name is empty. It follows single_assign directly because it is added
            // within the loop over the fields.
            if (singles != nullptr && f.name == "single_assign" && !(*singles)[s].empty())
                sec.member("single_name", (*singles)[s]);
        }
    });
    o.checksum(r);
}
