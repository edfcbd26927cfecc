// Each product's deliverables hold only their own product: the symbol tables of the unstripped
// bundle and program of one product name nothing of the other product's namespace (a reference
// to one of its classes would take in its whole model, through its type information).

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Deliverable {
    const char* path;
    const char* ownSymbol;  // a symbol it must list: its table is there to be read
    const char* foreign;    // the other product's namespace
};

const Deliverable kDeliverables[] = {
    {QV_TOBRACE_BUNDLE, "GetPluginFactory", "parlune"},
    {QV_TOBRACE_PROGRAM, "main", "parlune"},
    {QV_PARLUNE_BUNDLE, "GetPluginFactory", "tobrace"},
    {QV_PARLUNE_PROGRAM, "main", "tobrace"},
};

// The demangled symbol table, one line a symbol; empty when nm could not read the file.
std::vector<std::string> symbolsOf(const std::string& path) {
    std::vector<std::string> lines;
    const std::string command = std::string(QV_NM) + " -C '" + path + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    if (!pipe) return lines;
    std::string line;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

bool identifierChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether word stands in line with no identifier character right before it and, unless it ends
// in "::", none right after it. (A plain scan: a regular expression per line of a table of
// hundreds of thousands of symbols takes most of a minute in a sanitizer build.)
bool containsWord(const std::string& line, const std::string& word) {
    const bool scoped = word.size() >= 2 && word.compare(word.size() - 2, 2, "::") == 0;
    for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if (at > 0 && identifierChar(line[at - 1])) continue;
        if (!scoped && end < line.size() && identifierChar(line[end])) continue;
        return true;
    }
    return false;
}

TEST(ProductSymbols, WordsAreFoundOnlyWhereTheyStandAlone) {
    EXPECT_TRUE(containsWord("0000 T main", "main"));
    EXPECT_FALSE(containsWord("0000 T domain", "main"));
    EXPECT_FALSE(containsWord("0000 T main_loop", "main"));
    EXPECT_TRUE(containsWord("0000 T parlune::Plug::Plug()", "parlune::"));
    EXPECT_TRUE(containsWord("0000 V typeinfo for std::vector<parlune::Key>", "parlune::"));
    EXPECT_FALSE(containsWord("0000 T myparlune::Plug()", "parlune::"));
    EXPECT_FALSE(containsWord("0000 T parlune_plug", "parlune::"));
}

TEST(ProductSymbols, NoDeliverableNamesTheOtherProduct) {
    for (const Deliverable& d : kDeliverables) {
        SCOPED_TRACE(d.path);
        const std::vector<std::string> symbols = symbolsOf(d.path);
        const std::string own = d.ownSymbol;
        const std::string foreign = std::string(d.foreign) + "::";
        bool listsOwn = false;
        std::vector<std::string> found;
        for (const std::string& s : symbols) {
            if (containsWord(s, own)) listsOwn = true;
            if (containsWord(s, foreign)) found.push_back(s);
        }
        ASSERT_TRUE(listsOwn) << "nm lists no " << d.ownSymbol << " (" << symbols.size()
                              << " symbols): is the file stripped?";
        std::string shown;
        for (std::size_t i = 0; i < found.size() && i < 20; ++i) shown += "\n  " + found[i];
        EXPECT_TRUE(found.empty()) << found.size() << " symbols of " << d.foreign << "::" << shown;
    }
}

}  // namespace
