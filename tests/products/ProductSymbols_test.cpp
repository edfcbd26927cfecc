// Each product's deliverables hold only their own product: the symbol tables of the unstripped
// bundle and program of one product name nothing of the other product's namespace (a reference
// to one of its classes would take in its whole model, through its type information).

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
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

TEST(ProductSymbols, NoDeliverableNamesTheOtherProduct) {
    for (const Deliverable& d : kDeliverables) {
        SCOPED_TRACE(d.path);
        const std::vector<std::string> symbols = symbolsOf(d.path);
        const std::regex own("(^|[^A-Za-z0-9_])" + std::string(d.ownSymbol) + "($|[^A-Za-z0-9_])");
        const std::regex foreign("(^|[^A-Za-z0-9_])" + std::string(d.foreign) + "::");
        bool listsOwn = false;
        std::vector<std::string> found;
        for (const std::string& s : symbols) {
            if (std::regex_search(s, own)) listsOwn = true;
            if (std::regex_search(s, foreign)) found.push_back(s);
        }
        ASSERT_TRUE(listsOwn) << "nm lists no " << d.ownSymbol << " (" << symbols.size()
                              << " symbols): is the file stripped?";
        std::string shown;
        for (std::size_t i = 0; i < found.size() && i < 20; ++i) shown += "\n  " + found[i];
        EXPECT_TRUE(found.empty()) << found.size() << " symbols of " << d.foreign << "::" << shown;
    }
}

}  // namespace
