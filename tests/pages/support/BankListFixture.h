#pragma once
// An open editor (either product's fixture, EditorTest) whose device id has a bank list the
// test fills, with scripted pop-up menus (no menu ever waits for a user).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/Banks.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/PopupMenu.h"

namespace pagestest {

// One filled slot of a test bank.
struct TestSlot {
    int program;
    const char* name;
    bool isDrumKit = false;
    int category = 0;
    int layers = 1;
    bool hasFX = false;
};

struct TestBank {
    int number;
    const char* name;
    std::vector<TestSlot> sounds;
    std::vector<TestSlot> performances = {};
};

template <typename EditorTest>
class BankListTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        if (this->HasFatalFailure()) return;
        setPopupMenuHost(&popups);
        ASSERT_TRUE(this->open());
        store = &this->plug->bankStore();
        list = store->getList(this->plug->getDeviceId());
        ASSERT_NE(list, nullptr) << "the instance's device id has no bank list";
    }
    void TearDown() override {
        setPopupMenuHost(nullptr);
        EditorTest::TearDown();
    }

    // Replaces the device's banks, under the store's busy mark as the bank commands do.
    void setBanks(const std::vector<TestBank>& banks) {
        ASSERT_TRUE(store->tryLock());
        list->clear();
        for (const TestBank& wanted : banks) {
            Bank bank(wanted.number, wanted.name, store->product().soundSlots,
                      store->product().performanceSlots);
            for (const TestSlot& slot : wanted.sounds) {
                BankSound& sound = bank.sounds[static_cast<std::size_t>(slot.program)];
                sound.name = slot.name;
                sound.isDrumKit = slot.isDrumKit;
                sound.category = slot.category;
                sound.layers = slot.layers;
                sound.hasFX = slot.hasFX;
                sound.data = {0xF0, 0x00, 0xF7};
            }
            for (const TestSlot& slot : wanted.performances) {
                BankPerformance& performance =
                    bank.performances[static_cast<std::size_t>(slot.program)];
                performance.name = slot.name;
                performance.data = {0xF0, 0x00, 0xF7};
            }
            list->push_back(std::move(bank));
        }
        store->unlock();
    }
    // The editor's idle takes the list (and gives the sound menus their user-bank entries).
    void serveBanks() {
        this->editor->bankListsChanged.testAndSet();
        this->editor->bankTableChanged.testAndSet();
        this->idleCycle();
    }

    static std::vector<std::string> titles(const COptionMenu* menu) {
        std::vector<std::string> out;
        for (std::int32_t i = 0; menu && i < menu->getNbEntries(); ++i)
            out.push_back(menu->getEntry(i)->getTitle());
        return out;
    }
    // The index of the entry titled `title` (-1: none).
    static std::int32_t indexOf(const COptionMenu* menu, const std::string& title) {
        for (std::int32_t i = 0; menu && i < menu->getNbEntries(); ++i)
            if (menu->getEntry(i)->getTitle() == title) return i;
        return -1;
    }
    static COptionMenu* submenu(const COptionMenu* menu, const std::string& title) {
        const std::int32_t i = indexOf(menu, title);
        return i >= 0 ? menu->getEntry(i)->getSubmenu() : nullptr;
    }

    ScriptedPopupMenu popups;
    Banks* store = nullptr;
    BankListPtr list;
};

}  // namespace pagestest
