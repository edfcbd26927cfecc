// The element table: its names, how a name finds its maker, and that the element layout holds
// every name.

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "ElementLayout.h"
#include "framework/Elements.h"
#include "kit/gui/CFrame.h"

namespace {

// The text is taken by value, so the caller's string stays as it was. std::tolower is undefined
// for negative values, hence the cast of each char to unsigned char first.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(ElementTable, NinetyThreeDistinctNamesEachWithItsOwnMaker) {
    ASSERT_EQ(ElementFactory::elementCount(), 93u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < ElementFactory::elementCount(); ++i) {
        const ElementFactory::Element& element = ElementFactory::elements()[i];
        // insert() reports false for a name already in the set. Because names go in lower-cased,
        // two that differ only in case count as duplicates, as they would for a lookup that
        // ignores case.
        EXPECT_TRUE(names.insert(lower(element.name)).second) << element.name;
        EXPECT_EQ(ElementFactory::find(element.name), element.make) << element.name;
    }
}

TEST(ElementTable, NamesMatchWholeAndWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* finds;  // the listed name whose maker it finds; null: none
    };
    const Case cases[] = {
        {"npage", "nPage"},          {"NPAGE", "nPage"},
        {"nPageR", "nPageR"},        {"nPageS", nullptr},
        {"CViewContainer", nullptr}, {"", nullptr},
        {"ControlText ", nullptr},   {"controltext", "ControlText"},
        {"BigText3", "BigText3"},    {"BigText4", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected maker is looked up through the listed spelling, so "NPAGE" must give the
        // very maker that "nPage" gives.
        EXPECT_EQ(ElementFactory::find(c.name), c.finds ? ElementFactory::find(c.finds) : nullptr);
    }
    EXPECT_EQ(ElementFactory::find(nullptr), nullptr);
}

// Every listed name is written at least once in the element layout, as an element.
TEST(ElementTable, TheElementLayoutWritesEveryName) {
    const elementtest::ElementResources resources;
    const platform::ResourceView layout = platform::findModuleResource("UI", "xml");
    ASSERT_TRUE(layout.found);
    const std::string text =
        lower(std::string(reinterpret_cast<const char*>(layout.data), layout.size));
    for (std::size_t i = 0; i < ElementFactory::elementCount(); ++i) {
        const std::string name = lower(ElementFactory::elements()[i].name);
        bool written = false;
        for (std::size_t at = text.find("<" + name); at != std::string::npos && !written;
             at = text.find("<" + name, at + 1)) {
            // A hit may be only the start of a longer name: searching "<npage" also stops at
            // "<npager", where the next character is 'r', so the search goes on. A hit at the very
            // end of the text reads the string's terminating null and does not count.
            const char after = text[at + 1 + name.size()];
            written = after == ' ' || after == '/' || after == '>' || after == '\n';
        }
        EXPECT_TRUE(written) << ElementFactory::elements()[i].name;
    }
}

}  // namespace
