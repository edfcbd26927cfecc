#pragma once
// Every option menu of a device parameter in an opened editor, chosen as the user chooses (the
// pop-up and the mouse wheel): the value the host hears must be a normalised one, and the entry
// chosen must come back after the state is saved and loaded again.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "LayoutViews.h"
#include "PageEditorAccess.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/PopupMenu.h"
#include "tables/DrumKitTable.h"
#include "widgets/MidiPortSelectMenu.h"

namespace pagestest {

// One way of choosing an entry.
enum class MenuChoice { kPopup, kWheelUp, kWheelDown };

inline const char* wayName(MenuChoice how) {
    return how == MenuChoice::kPopup     ? "pop-up"
           : how == MenuChoice::kWheelUp ? "wheel up"
                                         : "wheel down";
}

// The sweep over the menus of a product's editor fixture (EditorTest, opened).
template <typename EditorTest>
class MenuChoiceSweep : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        setPopupMenuHost(&popups);
    }
    void TearDown() override {
        setPopupMenuHost(nullptr);
        EditorTest::TearDown();
    }

    // Whether a view is an option menu of a device parameter. The port menus of the setup
    // page choose ports, not values.
    bool isDeviceMenu(CView* view, COptionMenu*& menu) const {
        menu = dynamic_cast<COptionMenu*>(view);
        if (!menu || dynamic_cast<MidiPortSelectMenu*>(menu)) return false;
        const std::int32_t tag = menu->getTag();
        return tag >= 0 && tag < this->plug->getNumParams() && menu->getNbEntries() > 0;
    }
    // The device menus below a container in view order; containers that keep their children
    // to themselves (the tables' rows, made anew as they scroll or change) go to `closed`
    // instead when it is given.
    void collectMenus(CViewContainer* container, std::vector<COptionMenu*>& out,
                      std::vector<CViewContainer*>* closed) const {
        for (int i = 0; i < container->getNbViews(); ++i) {
            CView* view = container->getView(i);
            COptionMenu* menu = nullptr;
            if (isDeviceMenu(view, menu)) out.push_back(menu);
            auto* inner = dynamic_cast<CViewContainer*>(view);
            if (!inner) continue;
            if (closed && inner->hasPrivateChildren())
                closed->push_back(inner);
            else
                collectMenus(inner, out, closed);
        }
    }
    // Every device menu below the frame, in view order.
    std::vector<COptionMenu*> deviceMenus() {
        std::vector<COptionMenu*> menus;
        collectMenus(this->editor->getFrame(), menus, nullptr);
        return menus;
    }

    // A menu by its tag and its place among the menus of that tag, in view order (null: gone,
    // its section was built anew for another choice). The walk over the views is done again
    // only when the frame's tree changed.
    struct MenuKey {
        std::int32_t tag;
        std::int32_t ordinal;
        bool operator<(const MenuKey& o) const {
            return tag != o.tag ? tag < o.tag : ordinal < o.ordinal;
        }
    };
    std::vector<MenuKey> menuKeys() {
        std::vector<COptionMenu*> menus;
        std::vector<CViewContainer*> tables;
        collectMenus(this->editor->getFrame(), menus, &tables);
        for (CViewContainer* table : tables) collectMenus(table, menus, nullptr);
        std::vector<MenuKey> keys;
        std::map<std::int32_t, std::int32_t> count;
        for (COptionMenu* menu : menus) keys.push_back({menu->getTag(), count[menu->getTag()]++});
        return keys;
    }
    // The frame's tree changes when a section is built anew, which the frame counts; the
    // tables' rows change without it, so their menus are looked up every time.
    COptionMenu* menuOf(const MenuKey& key) {
        CFrame* frame = this->editor->getFrame();
        if (!frame) return nullptr;
        if (!walked_ || frame->getTreeGeneration() != walkedGeneration_) {
            open_.clear();
            closed_.clear();
            collectMenus(frame, open_, &closed_);
            walkedGeneration_ = frame->getTreeGeneration();
            walked_ = true;
        }
        std::int32_t ordinal = 0;
        for (COptionMenu* menu : open_)
            if (menu->getTag() == key.tag && ordinal++ == key.ordinal) return menu;
        std::vector<COptionMenu*> rows;
        for (CViewContainer* table : closed_) collectMenus(table, rows, nullptr);
        for (COptionMenu* menu : rows)
            if (menu->getTag() == key.tag && ordinal++ == key.ordinal) return menu;
        return nullptr;
    }

    static std::string titleOf(const COptionMenu* menu, std::int32_t entry) {
        const CMenuItem* item = menu ? menu->getEntry(entry) : nullptr;
        return item ? item->getTitle() : "?";
    }

    // Indexes of the entries a user can choose at the menu's top level.
    static std::vector<std::int32_t> choosable(const COptionMenu* menu) {
        std::vector<std::int32_t> entries;
        for (std::int32_t i = 0; i < menu->getNbEntries(); ++i) {
            const CMenuItem* item = menu->getEntry(i);
            if (!item->isSeparator() && item->isEnabled() && !item->getSubmenu())
                entries.push_back(i);
        }
        return entries;
    }

    // The state saved and loaded again. Each chosen parameter is set elsewhere through the
    // host first, so that the load has something to change.
    template <typename Chosen>
    void reloadState(const Chosen& chosen) {
        void* data = nullptr;
        const VstInt32 size = this->plug->getChunk(&data, false);
        ASSERT_GT(size, 0);
        std::vector<char> copy(static_cast<const char*>(data),
                               static_cast<const char*>(data) + size);
        for (const auto& entry : chosen) {
            const float now = this->plug->getParameter(entry.first);
            this->plug->setParameter(entry.first, now < 0.5f ? 1.0f : 0.0f);
        }
        this->idleCycle();
        this->plug->setChunk(copy.data(), size, false);
        this->idleCycle();
        this->idleCycle();
    }

    // Chooses entry `entry` of the menu the way `how` says; false when the menu
    // cannot be chosen that way from where it stands.
    bool choose(const MenuKey& key, std::int32_t entry, MenuChoice how) {
        COptionMenu* menu = menuOf(key);
        if (!menu) return false;
        switch (how) {
            case MenuChoice::kPopup:
                // The wheel gesture of an earlier choice has ended, as it does 250 ms after the
                // wheel's last step: while it is open (with its undo group) nothing undoes.
                CControl::checkWheelGestureEnd(true);
                popups.answer({entry});
                return menu->popup();
            case MenuChoice::kWheelUp:
            case MenuChoice::kWheelDown: {
                const std::vector<std::int32_t> entries = choosable(menu);
                const auto at = std::find(entries.begin(), entries.end(), entry);
                if (at == entries.end()) return false;
                // The wheel moves one entry from its neighbour.
                const bool up = how == MenuChoice::kWheelUp;
                if (up ? at == entries.begin() : at + 1 == entries.end()) return false;
                const std::int32_t from = up ? *(at - 1) : *(at + 1);
                popups.answer({from});
                if (!menu->popup() || menu->getCurrentIndex() != from) return false;
                menu->onWheel(CPoint(), up ? 1.0f : -1.0f, 0);
                return true;
            }
        }
        return false;
    }

    // A choice that changed its parameter is one undo step: one undo gives the value before it
    // back and leaves the parameters chosen earlier as they are; a redo makes the choice again.
    template <typename Chosen>
    bool undoesAlone(std::int32_t tag, float before, float after, const Chosen& earlier,
                     const std::string& where) {
        std::map<std::int32_t, float> others;
        for (const auto& entry : earlier)
            if (entry.first != tag) others[entry.first] = this->plug->getParameter(entry.first);
        if (!this->plug->canUndo()) {
            ADD_FAILURE() << where << ": no undo step";
            return false;
        }
        this->plug->undo();
        bool alone = true;
        if (this->plug->getParameter(tag) != before) {
            ADD_FAILURE() << where << ": one undo gave " << this->plug->getParameter(tag)
                          << ", not the value before the choice, " << before;
            alone = false;
        }
        for (const auto& [other, value] : others)
            if (this->plug->getParameter(other) != value) {
                ADD_FAILURE() << where << ": one undo also changed parameter " << other;
                alone = false;
            }
        this->plug->redo();
        if (this->plug->getParameter(tag) != after) {
            ADD_FAILURE() << where << ": the redo gave " << this->plug->getParameter(tag)
                          << ", not the choice, " << after;
            alone = false;
        }
        return alone;
    }

    // The walk, in nine rounds: the first, a middle and the last entry of every device menu of
    // the layout as it opened, each by the pop-up, the wheel turned up onto it and the wheel
    // turned down onto it. A menu is found again before each choice (a choice may build a
    // section anew, whose menus are then left alone); a drum key's row is selected first, as a
    // user picks a key before its bus. After each choice the host's value lies within 0..1 and
    // after the round's choices and an idle every menu shows the last entry chosen for its
    // parameter, and again once the state went through the host's save and load. Every pop-up
    // choice that changed its parameter undoes alone (undoesAlone).
    // Failures name the menu by its tag and the entry by its title; a menu that failed once is
    // left out of the later rounds.
    void sweep() {
        ASSERT_TRUE(this->open());
        const std::vector<MenuKey> keys = menuKeys();
        ASSERT_FALSE(keys.empty());
        const PageProfile& profile = PageEditorTestAccess::profile(*this->editor);
        DrumKitTable* kit = PageEditorTestAccess::drumKitTable(*this->editor);
        std::vector<bool> failed(keys.size(), false);

        for (std::size_t n = 0; n < keys.size(); ++n) {
            const COptionMenu* menu = menuOf(keys[n]);
            for (const std::int32_t entry : menu ? choosable(menu) : std::vector<std::int32_t>{})
                if (menu->getEntry(entry)->getTitle().empty()) {
                    ADD_FAILURE() << "menu of tag " << keys[n].tag << " offers an empty entry "
                                  << entry
                                  << (entry > 0 ? " after \"" + titleOf(menu, entry - 1) + "\""
                                                : std::string(" first"));
                    failed[n] = true;
                }
        }

        // How often each menu was chosen each way, and whether it had entries enough for it:
        // the wheel needs two, one to stand on and one to turn onto.
        constexpr MenuChoice kWays[] = {MenuChoice::kPopup, MenuChoice::kWheelUp,
                                        MenuChoice::kWheelDown};
        std::vector<std::array<int, 3>> made(keys.size(), {0, 0, 0});
        std::vector<std::size_t> mostEntries(keys.size(), 0);
        for (const int pick : {0, 1, 2}) {
            for (std::size_t w = 0; w < std::size(kWays); ++w) {
                const MenuChoice how = kWays[w];
                const char* way = wayName(how);
                // The entry chosen last for each parameter, by the menu that chose it.
                std::map<std::int32_t, std::pair<std::size_t, std::int32_t>> chosen;
                for (std::size_t n = 0; n < keys.size(); ++n) {
                    if (failed[n]) continue;
                    COptionMenu* menu = menuOf(keys[n]);
                    if (!menu) continue;
                    const std::vector<std::int32_t> entries = choosable(menu);
                    mostEntries[n] = std::max(mostEntries[n], entries.size());
                    if (entries.empty()) continue;
                    const std::int32_t entry = pick == 0   ? entries.front()
                                               : pick == 1 ? entries[entries.size() / 2]
                                                           : entries.back();
                    const std::int32_t tag = keys[n].tag;
                    if (kit && profile.drumKeys.contains(tag))
                        kit->selectRow(profile.drumKeys.object(tag));
                    const std::string where = "menu of tag " + std::to_string(tag) + ", entry " +
                                              std::to_string(entry) + " \"" +
                                              menu->getEntry(entry)->getTitle() + "\" by " + way;
                    const float before = this->plug->getParameter(tag);
                    if (!choose(keys[n], entry, how)) continue;
                    ++made[n][w];
                    const float heard = this->plug->getParameter(tag);
                    if (!(heard >= 0.0f && heard <= 1.0f)) {
                        ADD_FAILURE() << where << ": the host heard " << heard;
                        failed[n] = true;
                        continue;
                    }
                    // (The wheel's gesture stays open until its timer ends it.)
                    if (how == MenuChoice::kPopup && heard != before &&
                        !undoesAlone(tag, before, heard, chosen, where)) {
                        failed[n] = true;
                        continue;
                    }
                    chosen[tag] = {n, entry};
                }
                this->idleCycle();
                for (auto at = chosen.begin(); at != chosen.end();) {
                    const auto& [n, entry] = at->second;
                    const COptionMenu* menu = menuOf(keys[n]);
                    if (menu && menu->getCurrentIndex() != entry) {
                        ADD_FAILURE() << "menu of tag " << at->first << ", entry " << entry << " \""
                                      << titleOf(menu, entry) << "\" by " << way << ": shows entry "
                                      << menu->getCurrentIndex() << " after the edit";
                        failed[n] = true;
                        at = chosen.erase(at);
                    } else {
                        ++at;
                    }
                }
                reloadState(chosen);
                for (const auto& [tag, choice] : chosen) {
                    const auto& [n, entry] = choice;
                    const COptionMenu* menu = menuOf(keys[n]);
                    if (failed[n] || !menu || menu->getCurrentIndex() == entry) continue;
                    ADD_FAILURE() << "menu of tag " << tag << ", entry " << entry << " \""
                                  << titleOf(menu, entry) << "\" by " << way << ": shows entry "
                                  << menu->getCurrentIndex()
                                  << " after the state's save and load (host value "
                                  << this->plug->getParameter(tag) << ")";
                    failed[n] = true;
                }
            }
        }

        // A menu the walk found with entries to choose was chosen each way at least once.
        for (std::size_t n = 0; n < keys.size(); ++n) {
            if (failed[n] || mostEntries[n] == 0) continue;
            for (std::size_t w = 0; w < std::size(kWays); ++w) {
                if (made[n][w] > 0 || (kWays[w] != MenuChoice::kPopup && mostEntries[n] < 2))
                    continue;
                ADD_FAILURE() << "menu of tag " << keys[n].tag << " (" << mostEntries[n]
                              << " entries) was never chosen by " << wayName(kWays[w]);
            }
        }
    }

    ScriptedPopupMenu popups;

private:
    std::vector<COptionMenu*> open_;       // outside the tables, as last walked
    std::vector<CViewContainer*> closed_;  // the containers with rows of their own
    bool walked_ = false;
    std::uint64_t walkedGeneration_ = 0;
};

}  // namespace pagestest
