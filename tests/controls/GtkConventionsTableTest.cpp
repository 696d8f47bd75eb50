// The table of our controls beside GTK 3's (src/controls/GtkConventions.md) and its tests: each
// row's id is named, as a string literal, by a case of a GtkConventions*Test.cpp file under
// tests/ (the cases that send the row's real events), no row is there twice, and no case
// names a row the table no longer has.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace gtk_conventions_table {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Row {
    std::string id;
    int line;
    size_t cells;
};

// The table's rows: lines "| `id` | ... |" (the header and rule lines carry no id).
std::vector<Row> Rows(const std::string& table) {
    std::vector<Row> rows;
    std::istringstream in(table);
    const std::regex row(R"(^\| `([a-z]+\.[a-z0-9-]+)` \|.*\|\s*$)");
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::smatch m;
        if (!std::regex_match(line, m, row)) continue;
        // Cells between the bars; a bar inside a cell would shift the columns.
        size_t bars = 0;
        for (size_t i = 0; i < line.size(); ++i)
            if (line[i] == '|' && (i == 0 || line[i - 1] != '\\')) ++bars;
        rows.push_back({m[1], number, bars - 1});
    }
    return rows;
}

TEST(GtkConventionsTable, EveryRowHasACaseThatNamesIt) {
    const fs::path source = TLV_SOURCE_DIR;
    const std::vector<Row> rows = Rows(Read(source / "controls/GtkConventions.md"));
    ASSERT_FALSE(rows.empty()) << "no rows read from the table";

    std::map<std::string, std::string> tests;  // file -> text
    for (const auto& entry : fs::recursive_directory_iterator(source.parent_path() / "tests")) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.rfind("GtkConventions", 0) == 0 && name.size() > 8 &&
            name.compare(name.size() - 8, 8, "Test.cpp") == 0)
            tests[entry.path().lexically_relative(source.parent_path()).string()] = Read(entry.path());
    }
    ASSERT_FALSE(tests.empty());

    std::set<std::string> ids, prefixes;
    for (const Row& row : rows) {
        SCOPED_TRACE("GtkConventions.md:" + std::to_string(row.line) + " " + row.id);
        EXPECT_TRUE(ids.insert(row.id).second) << "the row is in the table twice";
        EXPECT_EQ(row.cells, 4u) << "a row has four cells: id, binding or setting, GTK's, ours";
        prefixes.insert(row.id.substr(0, row.id.find('.')));
        bool named = false;
        for (const auto& [file, text] : tests) named = named || text.find("\"" + row.id + "\"") != std::string::npos;
        EXPECT_TRUE(named) << "no GtkConventions*Test.cpp case names the row";
    }
    // A case's id that no row has: the row went, or its id is misspelt.
    const std::regex literal(R"re("([a-z]+)\.([a-z0-9-]+)")re");
    for (const auto& [file, text] : tests)
        for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it) {
            const std::string id = (*it)[1].str() + "." + (*it)[2].str();
            if (prefixes.count((*it)[1].str()) && !ids.count(id)) ADD_FAILURE() << file << " names " << id << ", no row's id";
        }
}

}  // namespace gtk_conventions_table
