#pragma once
// What the context-menu tests of either product use: the titles of a scripted pop-up's entries
// and a fixture that empties the product's MIDI map or gives it one assignment, sets the sound's
// layer count and clicks a probe control of a tag.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "device/MIDIMap.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/PopupMenu.h"
#include "pages/PageProfile.h"
#include "widgets/nKickButton.h"

namespace pagestest {

using Titles = std::vector<std::string>;

inline Titles titles(const std::vector<PopupEntry>& entries) {
    Titles out;
    for (const PopupEntry& e : entries) out.push_back(e.title);
    return out;
}

// A product's editor fixture (Base: ProductEditorTest) opened with a scripted pop-up host and
// the product's MIDI map emptied; afterwards the map is emptied again and the controller-channel
// and link-modifier settings go back to their defaults.
template <class Base>
class ContextMenuFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (this->HasFatalFailure()) return;
        setPopupMenuHost(&popups);
        ASSERT_TRUE(this->open());
        clearMap();
    }
    void TearDown() override {
        clearMap();
        this->preferences().setString("Layer Param CC Chan", "Ignore");
        this->preferences().setString("ProTools Opt/Shift", "Off");
        if (this->plug) {
            this->plug->readPreferences();
            this->editor->applyUiPreferences();
        }
        Base::TearDown();
        setPopupMenuHost(nullptr);
    }

    MIDIMap& map() const { return *this->editor->getPageProfile().midiMapOf(); }
    // No controller assigned, no learn armed.
    void clearMap() {
        for (const std::int32_t id : map().table())
            if (id != -1) map().unlearn(id);
        map().setLearnTarget(-1);
    }
    void mapController(std::int32_t controller, std::int32_t id) {
        map().setLearnTarget(id);
        ASSERT_TRUE(map().learn(controller));
    }
    void setLayerCount(std::int32_t layers) {
        const std::int32_t id = this->editor->getPageProfile().numLayersParam;
        this->plug->setParameter(id, this->plug->plainToNormalized(id, float(layers)));
    }
    // A modifier click on a control of the tag: learnable (a kick button with the learn face)
    // or not.
    std::int32_t click(std::int32_t tag, std::int32_t buttons, bool learnable = true) {
        if (learnable) {
            nKickButton probe(CRect(0, 0, 10, 10), this->editor, tag, 10.0f, nullptr);
            return this->editor->controlModifierClicked(&probe, buttons);
        }
        CTagUpdate probe(tag, 0.0f);
        return this->editor->controlModifierClicked(&probe, buttons);
    }
    // The entries of the pop-up a click opened after `before` were shown (none: null).
    const std::vector<PopupEntry>* opened(std::size_t before) const {
        return popups.shown().size() > before ? &popups.shown().back().entries : nullptr;
    }

    // A click on the tag with its link flag at `linked` and the sound at `layers` layers: the
    // answer, the pop-up's top entries (none: no pop-up), the link flag after, and the link
    // display's refresh request raised exactly when the flag changed.
    void expectClick(std::int32_t tag, std::int32_t buttons, std::int32_t layers, bool linked,
                     bool learnable, std::int32_t answer, const Titles& menu, bool linkedAfter) {
        this->plug->clearAllLinks();
        this->plug->setParamLinked(tag, linked);
        setLayerCount(layers);
        this->editor->linkDisplayChanged.testAndClear();
        const std::size_t before = popups.shown().size();

        EXPECT_EQ(click(tag, buttons, learnable), answer);

        const auto* entries = opened(before);
        EXPECT_EQ(entries ? titles(*entries) : Titles{}, menu);
        EXPECT_EQ(this->plug->isParamLinked(tag), linkedAfter);
        EXPECT_EQ(this->editor->linkDisplayChanged.isSet(), linkedAfter != linked);
    }

    ScriptedPopupMenu popups;
};

}  // namespace pagestest
