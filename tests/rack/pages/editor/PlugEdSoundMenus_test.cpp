// The sound, waveform and drum-key menus: choices from the pop-ups and steps through the
// submenu last chosen from.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RackBankListFixture.h"
#include "faces/CTagUpdate.h"
#include "rack/RackParamIds.h"
#include "tables/DrumKitTable.h"
#include "widgets/CJSONMenu.h"

namespace pagestest {
namespace {

using namespace tobrace;
using Access = PlugEdTestAccess;

constexpr float kNext = -1.0f;
constexpr float kPrevious = -2.0f;

class RackSoundMenus : public RackBankListTest {
protected:
    void send(std::int32_t tag, float value) {
        CTagUpdate update(tag, value);
        editor->valueChanged(&update);
    }
    // Opens the part's (or drum key's) sound menu and chooses `entry` of the bank submenu.
    void choose(std::int32_t nameTag, CJSONMenu* menu, const std::string& bank, int entry) {
        const std::int32_t at = indexOf(menu, bank);
        ASSERT_GE(at, 0) << bank;
        popups.answer({at, entry});
        send(nameTag, 0.0f);
        ASSERT_FALSE(popups.shown().empty());
        EXPECT_EQ(popups.shown().back().menu, menu);
    }
    float plain(std::int32_t id) { return plug->getParameterPlain(id); }
    CJSONMenu* sounds() { return Access::soundMenu(*editor); }
    CJSONMenu* drumKeys() { return Access::soundDrumKeyMenu(*editor); }
};

constexpr std::int32_t kPart3 = 2;
constexpr std::int32_t bankOfPart(std::int32_t p) {
    return kPart1Bank + 50 * p;
}
constexpr std::int32_t programOfPart(std::int32_t p) {
    return kPart1Prog + 50 * p;
}
constexpr std::int32_t bankOfKey(std::int32_t k) {
    return kDrumKey1Bank + 6 * k;
}
constexpr std::int32_t programOfKey(std::int32_t k) {
    return kDrumKey1Prog + 6 * k;
}

TEST_F(RackSoundMenus, ChoicesSetBankAndProgramAsOneUndoStep) {
    setBanks({{96, "CRD096", {{3, "Pad"}, {12, "Strings"}}}});
    serveBanks();
    plug->clearUndoHistory();
    const float bankBefore = plain(bankOfPart(kPart3));
    const float programBefore = plain(programOfPart(kPart3));

    // A factory object entry: its "progNum".
    choose(kPart1PatchName + kPart3, sounds(), "ROM005", 0);
    EXPECT_EQ(plain(bankOfPart(kPart3)), 5.0f);
    EXPECT_EQ(plain(programOfPart(kPart3)), 116.0f);
    EXPECT_EQ(Access::lastSoundSubMenu(*editor)[kPart3], submenu(sounds(), "ROM005"));
    plug->undo();
    EXPECT_EQ(plain(bankOfPart(kPart3)), bankBefore);
    EXPECT_EQ(plain(programOfPart(kPart3)), programBefore);

    // A user bank's entry: the slot its title starts with.
    choose(kPart1PatchName + kPart3, sounds(), "CRD096", 1);
    EXPECT_EQ(titles(submenu(sounds(), "CRD096")),
              (std::vector<std::string>{"003 : Pad", "012 : Strings"}));
    EXPECT_EQ(plain(bankOfPart(kPart3)), 96.0f);
    EXPECT_EQ(plain(programOfPart(kPart3)), 12.0f);

    // A drum key: its row is selected, its menu holds no kits.
    choose(kDrumKey1PatchName + 4, drumKeys(), "ROM004", 1);
    EXPECT_EQ(plain(bankOfKey(4)), 4.0f);
    EXPECT_EQ(plain(programOfKey(4)), 11.0f);
    ASSERT_NE(Access::drumKitTable(*editor), nullptr);
    EXPECT_TRUE(Access::drumKitTable(*editor)->isRowSelected(4));

    // A cancelled menu and a choice from a control that is no menu change nothing.
    const float program = plain(programOfPart(kPart3));
    popups.cancelNext();
    send(kPart1PatchName + kPart3, 0.0f);
    send(kSoundMenu, 0.0f);
    EXPECT_EQ(plain(programOfPart(kPart3)), program);
}

// A bank whose kits sit between its sounds: the drum-key menu was built without the kits, so
// its entry n is the n-th sound that is no kit, while the part menu counts every entry.
TEST_F(RackSoundMenus, FactoryEntriesAreCountedAsTheMenusWereBuilt) {
    auto document = std::shared_ptr<cJSON>(
        cJSON_Parse(R"({"ROM007":{"A":3,"K":{"progNum":9,"isDrumKit":true},"bad":"x",)"
                    R"("B":{"progNum":20,"isDrumKit":false}}})"),
        cJSON_Delete);
    ASSERT_NE(document, nullptr);
    struct Case {
        std::int32_t tag;
        std::vector<std::string> entries;
        float value;
        float program;
    };
    const Case cases[] = {
        {kSoundMenu, {"003 : A", "009 : K", "020 : B"}, 1, 9},
        {kSoundMenu, {"003 : A", "009 : K", "020 : B"}, 2, 20},
        {kSoundDrumKeyMenu, {"003 : A", "020 : B"}, 1, 20},
        {kSoundDrumKeyMenu, {"003 : A", "020 : B"}, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + " " + std::to_string(c.value));
        auto* menu = new CJSONMenu(CRect(), nullptr, c.tag, document->child, document);
        for (const std::string& entry : c.entries) menu->addEntry(entry);
        menu->setValue(c.value);
        editor->valueChanged(menu);
        const bool key = c.tag == kSoundDrumKeyMenu;
        EXPECT_EQ(plain(key ? bankOfKey(0) : bankOfPart(0)), 7.0f);
        EXPECT_EQ(plain(key ? programOfKey(0) : programOfPart(0)), c.program);
        // The remembered submenu must not outlive the test's menu.
        Access::lastSoundSubMenu(*editor)[0] = nullptr;
        Access::lastSoundDrumKeySubMenu(*editor)[0] = nullptr;
        menu->forget();
    }
}

TEST_F(RackSoundMenus, FactoryStepsStopAtTheEndsAndNeedTheSubmenusBank) {
    choose(kPart1PatchName, sounds(), "ROM004", 0);
    ASSERT_EQ(plain(programOfPart(0)), 2.0f);
    struct Step {
        float value;
        float program;
    };
    const Step steps[] = {{kNext, 11},    {kNext, 11}, {kPrevious, 2},
                          {kPrevious, 2}, {-3, 2},     {kNext, 11}};
    for (const Step& s : steps) {
        send(kPart1PatchName, s.value);
        EXPECT_EQ(plain(programOfPart(0)), s.program) << s.value;
    }
    // The part's bank is no longer the submenu's: nothing.
    plug->setParameterPlain(bankOfPart(0), 5.0f, false);
    send(kPart1PatchName, kPrevious);
    EXPECT_EQ(plain(programOfPart(0)), 11.0f);
    // A program the submenu does not hold: nothing.
    plug->setParameterPlain(bankOfPart(0), 4.0f, false);
    plug->setParameterPlain(programOfPart(0), 7.0f, false);
    send(kPart1PatchName, kNext);
    EXPECT_EQ(plain(programOfPart(0)), 7.0f);
}

TEST_F(RackSoundMenus, UserBankStepsPassEmptySlotsAndDrumKeysPassKits) {
    setBanks({{96, "CRD096", {{10, "A"}, {12, "B"}, {13, "Kit", true}, {20, "C"}}}});
    serveBanks();

    // A part: every filled slot, kits included.
    choose(kPart1PatchName + 1, sounds(), "CRD096", 0);
    ASSERT_EQ(plain(programOfPart(1)), 10.0f);
    struct Step {
        float value;
        float program;
    };
    const Step partSteps[] = {{kPrevious, 10}, {kNext, 12}, {kNext, 13}, {kNext, 20}, {kNext, 20}};
    for (const Step& s : partSteps) {
        send(kPart1PatchName + 1, s.value);
        EXPECT_EQ(plain(programOfPart(1)), s.program) << s.value;
    }

    // A drum key: kits are passed over.
    choose(kDrumKey1PatchName + 9, drumKeys(), "CRD096", 0);
    ASSERT_EQ(plain(programOfKey(9)), 10.0f);
    const Step keySteps[] = {{kNext, 12}, {kNext, 20}, {kPrevious, 12}, {kPrevious, 10}};
    for (const Step& s : keySteps) {
        send(kDrumKey1PatchName + 9, s.value);
        EXPECT_EQ(plain(programOfKey(9)), s.program) << s.value;
    }

    // From an empty slot, or while the store is busy: nothing.
    plug->setParameterPlain(programOfPart(1), 15.0f, false);
    send(kPart1PatchName + 1, kNext);
    EXPECT_EQ(plain(programOfPart(1)), 15.0f);
    plug->setParameterPlain(programOfPart(1), 12.0f, false);
    ASSERT_TRUE(store->tryLock());
    send(kPart1PatchName + 1, kNext);
    store->unlock();
    EXPECT_EQ(plain(programOfPart(1)), 12.0f);
    send(kPart1PatchName + 1, kNext);
    EXPECT_EQ(plain(programOfPart(1)), 13.0f);
}

TEST_F(RackSoundMenus, AWaveChoiceSetsBothHalvesOfItsCodeAndStepsFollowTheCategory) {
    plug->setLayerWaveform(0, 7, 8, "OTHER");
    CJSONMenu* waves = Access::waveformMenu(*editor);
    ASSERT_NE(waves, nullptr);
    COptionMenu* keyboard = submenu(submenu(waves, "FACTORY"), "KEYBOARD");
    ASSERT_NE(keyboard, nullptr);
    popups.answer({indexOf(waves, "FACTORY"), indexOf(submenu(waves, "FACTORY"), "KEYBOARD"),
                   indexOf(keyboard, "GRAND PIANO")});
    send(kLayer1Waveform, 0.0f);
    LayerWaveform chosen = plug->getLayerWaveform(0);
    EXPECT_EQ(chosen.waveLo, 0);
    EXPECT_EQ(chosen.waveHi, 3468);
    EXPECT_EQ(chosen.name, "GRAND PIANO");
    EXPECT_EQ(Access::lastWaveSubMenu(*editor)[0], keyboard);

    // Steps through a category of three waves.
    auto document = std::shared_ptr<cJSON>(
        cJSON_Parse(R"({"BASS":{"Alpha":65537,"Beta":131074,"Gamma":3}})"), cJSON_Delete);
    auto* category = new CJSONMenu(CRect(), nullptr, kWaveformMenu, document->child, document);
    Access::lastWaveSubMenu(*editor)[0] = category;
    plug->setLayerWaveform(0, 1, 1, "Alpha");
    struct Step {
        float value;
        std::int32_t lo, hi;
        const char* name;
    };
    const Step steps[] = {{kNext, 2, 2, "Beta"},      {kNext, 3, 0, "Gamma"},
                          {kNext, 3, 0, "Gamma"},     {kPrevious, 2, 2, "Beta"},
                          {kPrevious, 1, 1, "Alpha"}, {kPrevious, 1, 1, "Alpha"}};
    for (const Step& s : steps) {
        send(kLayer1Waveform, s.value);
        const LayerWaveform now = plug->getLayerWaveform(0);
        EXPECT_EQ(now.waveLo, s.lo) << s.name;
        EXPECT_EQ(now.waveHi, s.hi) << s.name;
        EXPECT_EQ(now.name, s.name);
    }
    // A waveform the category does not hold: nothing.
    plug->setLayerWaveform(0, 9, 9, "ELSEWHERE");
    send(kLayer1Waveform, kNext);
    EXPECT_EQ(plug->getLayerWaveform(0).name, "ELSEWHERE");
    Access::lastWaveSubMenu(*editor)[0] = nullptr;
    category->forget();
}

}  // namespace
}  // namespace pagestest
