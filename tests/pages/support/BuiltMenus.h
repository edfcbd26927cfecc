#pragma once
// The popup menus an editor's build leaves in its frame, and a product's model made again over
// its resources with some replaced, for menus built from other JSON trees.

#include <gtest/gtest.h>
#include <strings.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "kit/gui/COptionMenu.h"
#include "platform/Resources.h"
#include "support/ProductPlugTest.h"

namespace pagestest {

// The entries of a menu as text: a title, "-" for a separator, "title>" when it opens a submenu.
inline std::vector<std::string> entriesOf(const COptionMenu* menu) {
    std::vector<std::string> titles;
    if (!menu) return titles;
    for (std::int32_t i = 0; i < menu->getNbEntries(); ++i) {
        const CMenuItem* item = menu->getEntry(i);
        if (item->isSeparator())
            titles.push_back("-");
        else
            titles.push_back(item->getTitle() + (item->getSubmenu() ? ">" : ""));
    }
    return titles;
}

// A popup menu after the build: hidden, a child of the frame, with its tag.
template <typename Editor>
void expectHiddenInFrame(Editor& editor, const COptionMenu* menu, std::int32_t tag) {
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(menu->getParentView(), static_cast<CView*>(editor.getFrame()));
    EXPECT_EQ(menu->getTag(), tag);
    EXPECT_EQ(menu->getListener(), static_cast<CControlListener*>(&editor));
}

// A product's editor fixture (EditorTest) whose model can be made again over the product's
// resources with some replaced or left out. The model reads its trees once, when it is made.
template <typename EditorTest, const plugtest::ProductTestTraits& Product>
class RemadeModelTest : public EditorTest {
protected:
    // The menus as the build leaves them: no idle yet.
    bool open() { return this->editor->open(nullptr) && this->editor->getFrame() != nullptr; }

    struct Replacement {
        const char* name;
        const char* json;  // null: the resource is missing
    };

    // Makes the fixture's model again over the product's resources with the replacements.
    void remakeModel(std::vector<Replacement> replacements) {
        using PlugT = typename std::decay_t<decltype(this->plug)>::element_type;
        using EditorT = std::remove_pointer_t<decltype(this->editor)>;
        this->plug.reset();
        this->editor = nullptr;
        const platform::ResourceTable& shipped = Product.resources();
        entries.clear();
        for (std::size_t i = 0; i < shipped.count; ++i) {
            const platform::ResourceEntry& entry = shipped.entries[i];
            bool replaced = false;
            for (const Replacement& r : replacements) {
                if (strcasecmp(r.name, entry.name) != 0) continue;
                replaced = true;
                if (r.json)
                    entries.push_back({entry.name, entry.type,
                                       reinterpret_cast<const unsigned char*>(r.json),
                                       std::strlen(r.json)});
            }
            if (!replaced) entries.push_back(entry);
        }
        table = {entries.data(), entries.size()};
        platform::setModuleResources(&table);
        this->plug = std::make_unique<PlugT>(testsupport::FakeHost::callback);
        this->host.attach(this->plug->getAeffect());
        this->editor = dynamic_cast<EditorT*>(this->plug->getPlugEd());
        ASSERT_NE(this->editor, nullptr);
    }

    std::vector<platform::ResourceEntry> entries;
    platform::ResourceTable table{};
};

}  // namespace pagestest
