// Layers that only look down: every include of the project's own headers in
// the sources of the tree names a header of the source's own folder or of a
// folder that the table of layers (layers.txt beside this file) allows for
// it. The table is the architecture in one place; this test holds the tree
// to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scenario.h"

namespace fs = std::filesystem;

namespace {

struct LayerTable {
    std::map<std::string, std::set<std::string>> allowed;  // folder: the folders it may include
    std::set<std::string> any;                             // folders that may include anything
    std::set<std::string> generated;                       // headers the build writes
    std::vector<std::string> mistakes;                     // of the table itself
};

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

std::vector<std::string> words_of(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Whether `from` reaches itself again through what the table allows.
bool in_cycle(const LayerTable& table, const std::string& from) {
    std::vector<std::string> to_visit(table.allowed.at(from).begin(), table.allowed.at(from).end());
    std::set<std::string> seen;
    while (!to_visit.empty()) {
        const std::string folder = to_visit.back();
        to_visit.pop_back();
        if (folder == from) return true;
        if (!seen.insert(folder).second || table.allowed.count(folder) == 0) continue;
        for (const std::string& next : table.allowed.at(folder)) to_visit.push_back(next);
    }
    return false;
}

// Lines "folder: folders it may include", "#" starting a comment; "*" for
// any folder, "generated:" naming the build's headers.
LayerTable read_table(const std::string& text) {
    LayerTable table;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        line = trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const auto colon = line.find(':');
        const std::string where = "layers.txt line " + std::to_string(number);
        if (colon == std::string::npos) {
            table.mistakes.push_back(where + ": no colon");
            continue;
        }
        const std::string folder = trimmed(line.substr(0, colon));
        const std::vector<std::string> words = words_of(line.substr(colon + 1));
        if (folder == "generated") {
            table.generated.insert(words.begin(), words.end());
        } else if (table.allowed.count(folder) != 0) {
            table.mistakes.push_back(where + ": " + folder + " again");
        } else if (words == std::vector<std::string>{"*"}) {
            table.allowed[folder];
            table.any.insert(folder);
        } else {
            table.allowed[folder].insert(words.begin(), words.end());
        }
    }
    for (const auto& [folder, below] : table.allowed) {
        for (const std::string& other : below)
            if (table.allowed.count(other) == 0)
                table.mistakes.push_back(folder + " names " + other + ", which has no line");
        if (in_cycle(table, folder))
            table.mistakes.push_back(folder + " may include itself through other folders");
    }
    return table;
}

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool is_source(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".cpp" || extension == ".h" || extension == ".c";
}

// A build tree made inside the source tree, or the packages npm installs
// for the browser tests: not the tree's own code.
bool is_not_own_code(const fs::path& folder) {
    return fs::exists(folder / "CMakeCache.txt") || folder.filename() == "node_modules";
}

// The sources under `folder`, what is not the tree's own code left out,
// sorted.
std::vector<fs::path> sources_under(const fs::path& folder) {
    std::vector<fs::path> sources;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::end(it); ++it) {
        if (it->is_directory() && is_not_own_code(it->path())) {
            it.disable_recursion_pending();
        } else if (it->is_regular_file() && is_source(it->path())) {
            sources.push_back(it->path());
        }
    }
    std::sort(sources.begin(), sources.end());
    return sources;
}

// The folder of the tree that holds `path` (a path under `root`).
std::string top_folder(const fs::path& root, const fs::path& path) {
    return fs::relative(path, root).begin()->string();
}

std::string allowed_text(const LayerTable& table, const std::string& folder) {
    const std::set<std::string>& below = table.allowed.at(folder);
    if (below.empty()) return folder + " includes no other folder";
    std::string text = folder + " may include";
    for (const std::string& other : below) text += " " + other;
    return text;
}

// The includes of one source that the table does not allow, one line each.
void check_source(const fs::path& root, const fs::path& source, const LayerTable& table,
                  std::vector<std::string>& faults) {
    static const std::regex include_line(R"(^\s*#\s*include\s*"([^"]+)\")");
    const std::string own = top_folder(root, source);
    const std::string name = fs::relative(source, root).string();
    std::istringstream in(read_text(source));
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::smatch match;
        if (!std::regex_search(line, match, include_line)) continue;
        const std::string header = match[1];
        const std::string where = name + ":" + std::to_string(number) + " includes " + header;
        std::string folder;
        if (table.generated.count(header) != 0) continue;
        if (fs::exists(root / header) && header.find('/') != std::string::npos &&
            header.rfind("..", 0) != 0) {
            folder = top_folder(root, root / header);
        } else if (const fs::path beside = (source.parent_path() / header).lexically_normal();
                   fs::exists(beside)) {
            folder = top_folder(root, beside);
        } else {
            faults.push_back(where + ", which is no header of the tree");
            continue;
        }
        if (folder == own || table.allowed.at(own).count(folder) != 0) continue;
        faults.push_back(where + ": " + allowed_text(table, own));
    }
}

// Everything in the tree at `root` that the table does not allow: folders of
// sources it has no line for, and includes that go up or sideways.
std::vector<std::string> layer_faults(const fs::path& root, const LayerTable& table) {
    std::vector<std::string> faults = table.mistakes;
    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(root))
        if (entry.is_directory() && entry.path().filename().string()[0] != '.' &&
            !is_not_own_code(entry.path()))
            folders.push_back(entry.path());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders) {
        const std::vector<fs::path> sources = sources_under(folder);
        if (sources.empty()) continue;
        const std::string name = folder.filename().string();
        if (table.allowed.count(name) == 0) {
            faults.push_back(name + "/ holds sources but has no line in layers.txt");
            continue;
        }
        if (table.any.count(name) != 0) continue;  // it may include anything
        for (const fs::path& source : sources) check_source(root, source, table, faults);
    }
    return faults;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(Layers, EveryIncludeOfTheTreeLooksDown) {
    const fs::path root = VELLUMTONE_SOURCE_DIR;
    const LayerTable table = read_table(read_text(root / "tests/architecture/layers.txt"));
    ASSERT_FALSE(table.allowed.empty());
    const std::vector<std::string> faults = layer_faults(root, table);
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

// The two programs are the tops: no folder may include flow/ or batch/.
TEST(Layers, NothingIncludesTheTwoPrograms) {
    const LayerTable table =
        read_table(read_text(fs::path(VELLUMTONE_SOURCE_DIR) / "tests/architecture/layers.txt"));
    for (const auto& [folder, below] : table.allowed) {
        EXPECT_EQ(below.count("flow"), 0u) << folder;
        EXPECT_EQ(below.count("batch"), 0u) << folder;
    }
    EXPECT_EQ(table.any, std::set<std::string>{"tests"});
}

// The README's table of the layers ("| flow/ | vellumtone | output/, ... |"
// under "### Architecture"): for each folder named in a row's first cell, the
// folders of its third cell; "nothing", "anything" ("*") and "any layer but
// the two tops" (what flow/ may include) as they say.
std::map<std::string, std::set<std::string>> readme_layers(const std::string& readme,
                                                           const LayerTable& table) {
    std::map<std::string, std::set<std::string>> layers;
    const auto start = readme.find("### Architecture");
    if (start == std::string::npos) return layers;
    std::istringstream in(readme.substr(start));
    bool in_table = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("|", 0) != 0) {
            if (in_table) break;
            continue;
        }
        in_table = true;
        std::vector<std::string> cells;
        std::istringstream row(line.substr(1));
        for (std::string cell; std::getline(row, cell, '|');) cells.push_back(trimmed(cell));
        if (cells.size() < 3 || cells[0].empty() || cells[0].back() != '/') continue;
        std::set<std::string> may;
        if (cells[2] == "anything") {
            may.insert("*");
        } else if (cells[2] == "any layer but the two tops") {
            may = table.allowed.at("flow");  // what a top may include
        } else if (cells[2] != "nothing") {
            std::istringstream folders(cells[2]);
            for (std::string folder; std::getline(folders, folder, ',');)
                may.insert(trimmed(folder.substr(0, folder.find('/'))));
        }
        std::istringstream names(cells[0]);
        for (std::string name; std::getline(names, name, ',');)
            layers[trimmed(name.substr(0, name.find('/')))] = may;
    }
    return layers;
}

// The README's architecture says what the table says, row for row.
TEST(Layers, TheReadmeSaysWhatTheTableSays) {
    const fs::path root = VELLUMTONE_SOURCE_DIR;
    const LayerTable table = read_table(read_text(root / "tests/architecture/layers.txt"));
    std::map<std::string, std::set<std::string>> expected = table.allowed;
    for (const std::string& folder : table.any) expected[folder] = {"*"};
    EXPECT_EQ(readme_layers(read_text(root / "README.md"), table), expected);
}

void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A small tree with one include of each kind: the check names exactly the
// ones that go up or sideways, a header that is not there and a folder the
// table does not know, and passes over a build tree inside the tree, npm's
// packages and a folder that may include anything.
TEST(Layers, TellsEachIncludeThatGoesUpOrSideways) {
    scenario::TempDir dir;
    const fs::path root = dir.path();
    write_text(root / "top/main.cpp", "#include \"top/top.h\"\n#include \"low/low.h\"\n");
    write_text(root / "top/top.h", "#pragma once\n#include \"mid/mid.h\"\n");
    write_text(root / "mid/mid.h", "#pragma once\n// #include \"top/top.h\" in a comment\n");
    write_text(root / "mid/mid.cpp",
               "#include \"mid/mid.h\"\n#include \"low/low.h\"\n  #  include \"top/top.h\"\n");
    write_text(root / "low/low.h", "#pragma once\n#include <cstdio>\n#include \"version.h\"\n");
    write_text(root / "low/low.cpp", "#include \"low.h\"\n#include \"../mid/mid.h\"\n");
    write_text(root / "side/side.cpp", "#include \"mid/mid.h\"\n#include \"low/gone.h\"\n");
    write_text(root / "stray/stray.cpp", "#include \"top/top.h\"\n");
    write_text(root / "docs/notes.txt", "#include \"top/top.h\"\n");
    write_text(root / "build/CMakeCache.txt", "");
    write_text(root / "build/generated.cpp", "#include \"top/top.h\"\n");
    write_text(root / "checks/any_test.cpp", "#include \"top/top.h\"\n#include \"gone.h\"\n");
    write_text(root / "low/node_modules/package/binding.c", "#include \"top/top.h\"\n");
    const LayerTable table = read_table(
        "top: mid low  # the top\n"
        "mid: low\n"
        "side: low\n"
        "low:\n"
        "checks: *\n"
        "generated: version.h\n");
    ASSERT_EQ(table.mistakes, std::vector<std::string>{});
    EXPECT_EQ(layer_faults(root, table),
              (std::vector<std::string>{
                  "low/low.cpp:2 includes ../mid/mid.h: low includes no other folder",
                  "mid/mid.cpp:3 includes top/top.h: mid may include low",
                  "side/side.cpp:1 includes mid/mid.h: side may include low",
                  "side/side.cpp:2 includes low/gone.h, which is no header of the tree",
                  "stray/ holds sources but has no line in layers.txt",
              }));
}

TEST(Layers, TellsTheMistakesOfTheTable) {
    const LayerTable table = read_table(
        "a: b\n"
        "b: c\n"
        "c: a\n"
        "d: e\n"
        "d:\n"
        "no colon here\n");
    EXPECT_EQ(table.mistakes, (std::vector<std::string>{
                                  "layers.txt line 5: d again",
                                  "layers.txt line 6: no colon",
                                  "a may include itself through other folders",
                                  "b may include itself through other folders",
                                  "c may include itself through other folders",
                                  "d names e, which has no line",
                              }));
}

}  // namespace
