#pragma once
// The two products as the checks in real hosts see them: the bundle's name and class id, how
// many parameters the wrapper exposes, a scratch model of the product (names, defaults, plain
// values, the state's identifiers) and the host edits a check makes. A check that takes a product
// as its parameter runs once for each.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/PlugBase.h"
#include "keyboard/ParluneParamIds.h"
#include "keyboard/ParluneParams.h"
#include "keyboard/ParlunePlug.h"
#include "rack/DummyPlug.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"

namespace hosts {

// A parameter set to a plain value (the units Ardour shows a VST 3 parameter in).
struct PlainEdit {
    std::int32_t id;
    double plain;
};

// A menu of the plug-in's editor as a user reaches it: the page button that shows its page, and
// the menu's value cell, in the editor's layout (resources/<product>/ui.xml, at zoom 1).
struct EditorMenu {
    std::int32_t id;  // the parameter the menu edits
    int pageButtonX;  // the middle of the page's button in the header
    int pageButtonY;
    int valueX;  // the value cell, right of the label's colon
    int valueY;
    int valueWidth;
    int valueHeight;
};

struct HostProduct {
    std::string name;        // "Tobrace": the class, the bundle <name>.vst3, its <name>.so
    std::string classIdHex;  // the class id as Linux hosts write it
    std::int32_t deviceParams;
    std::int32_t exposedParams;  // with the program change and the MIDI pseudo-parameters
    std::unique_ptr<PlugBase> (*makeModel)();
    const char* (*identifier)(std::int32_t id);  // the parameter's key in the state
    // Values none of which is the parameter's default; one lies below zero, one is a
    // two-state switch.
    std::vector<PlainEdit> edits;
    // Values on the host's step grid, none the default, that a saved state must carry.
    std::vector<PlainEdit> stateEdits;
    // The SYSTEM page's MIDI channel menu, entries "1" to "16" (plain values 0 to 15).
    EditorMenu channelMenu;
};

inline const std::vector<HostProduct>& hostProducts() {
    static const std::vector<HostProduct> products = {
        {"Tobrace",
         "56534551544258546F62726163650000",
         3126,
         5207,
         [] { return std::unique_ptr<PlugBase>(new tobrace::DummyPlug); },
         &tobrace::rackParamIdentifier,
         {{tobrace::kSysTempo, 140},
          {tobrace::kSysFineTune, -17},
          {tobrace::kSysAllNotesOffRcv, 0}},
         {{tobrace::kPart1Vol, 95},
          {tobrace::kPart1Pan + 7 * tobrace::kPartParams.stride, 31},
          {tobrace::kSysTempo, 193}},
         {tobrace::kSysStakChan, 616, 16, 1032, 270, 128, 20}},
        {"Parlune",
         "56534551504C585061726C756E650000",
         2308,
         4389,
         [] { return std::unique_ptr<PlugBase>(new parlune::DummyPlug); },
         &parlune::parluneParamIdentifier,
         {{parlune::kSysPBUpRange, 17},
          {parlune::kSysFineTune, -17},
          {parlune::kSysAllNotesOffRcv, 0}},
         {{parlune::kDrumKeyParams.idOf(4, parlune::kDrumKey1Vol - parlune::kDrumKey1Bank), -20},
          {parlune::kDrumKeyParams.idOf(8, parlune::kDrumKey1Pan - parlune::kDrumKey1Bank), 31},
          {parlune::kSysPBUpRange, 5}},
         {parlune::kSysBaseChan, 616, 16, 1032, 204, 128, 20}},
    };
    return products;
}

// The test's name suffix.
inline std::string productName(const ::testing::TestParamInfo<HostProduct>& info) {
    return info.param.name;
}

inline void PrintTo(const HostProduct& product, std::ostream* out) {
    *out << product.name;
}

inline std::string parameterName(PlugBase& plug, std::int32_t id) {
    char name[256] = {};
    plug.getParameterName(id, name, sizeof name);
    return name;
}

}  // namespace hosts
