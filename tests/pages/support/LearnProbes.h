#pragma once
// Either product's editor open on its layout, with learnable probe controls for chosen tags
// added to the frame and to the editor's registry, and the process's MIDI map under the test's
// control.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "device/MIDIMap.h"
#include "faces/CGViewContainer.h"
#include "faces/nCanMIDILearn.h"
#include "kit/gui/CFrame.h"
#include "support/ProductPlugTest.h"
#include "widgets/nKickButton.h"

namespace pagestest {

template <typename EditorTest, const plugtest::ProductTestTraits& Product, class Access>
class LearnProbeTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        if (this->HasFatalFailure()) return;
        ASSERT_TRUE(this->open());
        Product.midiMap().setLearnTarget(-1);
    }
    void TearDown() override {
        clearMap();
        Product.midiMap().setLearnTarget(-1);
        EditorTest::TearDown();
    }

    // One probe per tag (a learnable kick button), registered after the layout's controls.
    void addProbes(const std::vector<std::int32_t>& tags) {
        CFrame* frame = this->editor->getFrame();
        auto* box = new CGViewContainer(CRect(0, 0, 10, 10), frame);
        for (const std::int32_t tag : tags) {
            auto* probe = new nKickButton(CRect(0, 0, 10, 10), this->editor, tag, 10.0f, nullptr);
            box->addView(probe);
            probes[tag] = probe;
        }
        frame->addView(box);
        this->editor->registerViews(box->getFirstView());
    }

    static void mapController(std::int32_t controller, std::int32_t id) {
        Product.midiMap().setLearnTarget(id);
        ASSERT_TRUE(Product.midiMap().learn(controller));
    }

    static void clearMap() {
        MIDIMap& map = Product.midiMap();
        for (const std::int32_t id : map.table())
            if (id != -1) map.unlearn(id);
    }

    // The probes whose mark is on.
    std::set<std::int32_t> markedProbes() const {
        std::set<std::int32_t> marked;
        for (const auto& [tag, probe] : probes)
            if (probe->getMIDILearn()) marked.insert(tag);
        return marked;
    }

    // The probes in the editor's learn list.
    std::set<std::int32_t> collectedProbes() const {
        std::set<std::int32_t> collected;
        const auto& list = Access::learnControls(*this->editor);
        for (const auto& [tag, probe] : probes)
            if (std::find(list.begin(), list.end(), static_cast<nCanMIDILearn*>(probe)) !=
                list.end())
                collected.insert(tag);
        return collected;
    }

    std::map<std::int32_t, nKickButton*> probes;
};

}  // namespace pagestest
