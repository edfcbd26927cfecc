// Copy, link, unlink and initialise commands of the central handler: copies of a parameter, a
// section, a whole part or layer to other parts or layers, their link flags, the section, part
// and layer menus that offer them, the reset to defaults and the drum-kit table's key menu.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "device/Plug.h"
#include "device/RackParamIds.h"
#include "device/RackParams.h"
#include "kit/gui/COptionMenu.h"
#include "pages/PlugEd.h"
#include "tables/DrumKitTable.h"
#include "widgets/base/CTagUpdate.h"

namespace tobrace {
namespace {

using Ids = std::vector<std::int32_t>;

// Part columns never copied, linked or reset by the whole-part commands: bank and program
// (the part's sound choice) and the enable switch.
constexpr std::int32_t kBankColumn = kPart1Bank - kPart1MIDIChan;
// The distance from part 1's first id, which is the same in each part.
constexpr std::int32_t kProgColumn = kPart1Prog - kPart1MIDIChan;
constexpr std::int32_t kEnableColumn = kPart1Enable - kPart1MIDIChan;
// Layer columns never copied or linked: the layer's use and enable switches.
constexpr std::int32_t kUseLayerColumn = kLayer1UseLayer - kLayer1UseLayer;
// linkableLayerColumns relies on this being column 1, directly after the use switch.
constexpr std::int32_t kLayerEnableColumn = kLayer1Enable - kLayer1UseLayer;

// The sections of the part-edit page as part 1's ids in layout order; negative entries are the
// layout's gaps.
const Ids& partSectionIds(std::int32_t section) {
    // Built once, on the first call. The index is not checked here, so callers must pass 0 to
    // kPartSections - 1. Ids are always part 1's; partSectionColumns turns them into columns that
    // fit any part.
    static const Ids sections[] = {
        {kPart1PatchName, 26, 27, 25, 28, 29, 62, 71},
        {50, 45, 46, 60, 61, 59, 69, 70},
        {51, 58, -1, 48, 47, 49, 63},
        {72, 44, 65, 64, 67, 66, 73, 68},
        {52, 53, 54, 55, 56, 57},
        {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43},
    };
    return sections[section];
}

// The sections of the layer page as layer 1's ids; kLayer1Waveform stands for the waveform.
Ids rangeOf(std::initializer_list<std::pair<std::int32_t, std::int32_t>> runs) {
    // Both ends of a run are included and the runs keep their order: {1324, 1325}, {1300, 1301}
    // gives 1324, 1325, 1300, 1301, and {-1, -1} gives a single gap.
    Ids ids;
    for (const auto& [first, last] : runs)
        for (std::int32_t id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}
const Ids& layerSectionIds(std::int32_t section) {
    // The row number is the offset of the section's button from kGUILayerParamWaveformSectionMenu,
    // so the rows must stay in the order of those tags. Callers keep the index below
    // kLayerSections.
    static const Ids sections[] = {
        {kLayer1Waveform, 1320, 1323, 1322, 1321},
        {1294, 1295, 1297, 1298, 1302, 1335},
        {1308, 1314, 1306, 1307, 1312, 1313, 1318, 1319},
        {1286, 1336, 1299, 1283, -2, 1287, 1288, 1289, 1290, 1284, 1285},
        {1382, 1383, 1384, 1392, 1385, 1391, 1386, 1333, 1334},
        rangeOf({{1324, 1325},
                 {1300, 1301},
                 {1303, 1305},
                 {1309, 1311},
                 {-1, -1},
                 {1315, 1317},
                 {1387, 1390},
                 {1347, 1351},
                 {1337, 1337},
                 {1362, 1366},
                 {1352, 1352},
                 {1377, 1381},
                 {1367, 1367},
                 {1326, 1329}}),
        rangeOf({{1338, 1346}, {1353, 1361}, {1368, 1376}}),
        {1292, 1293, 1291, 1332, 1330, 1331, 1296},
    };
    return sections[section];
}

// These two counts must equal the number of rows in the tables above: they bound both the button
// tags the handler accepts and the remembered section used as an index.
constexpr std::int32_t kPartSections = 6;
constexpr std::int32_t kLayerSections = 8;

// The columns of a part section that its commands copy and link (no gaps, patch name, bank or
// program).
Ids partSectionColumns(std::int32_t section) {
    Ids columns;
    for (const std::int32_t id : partSectionIds(section)) {
        const std::int32_t column = kPartParams.columnOf(id);
        // Gaps have no column and come back negative. Bank and program are dropped so that copying
        // a section leaves the target's sound choice alone.
        if (column < 0 || column == kBankColumn || column == kProgColumn) continue;
        columns.push_back(column);
    }
    return columns;
}

// The columns of a layer section (no gaps), and whether it holds the waveform.
Ids layerSectionColumns(std::int32_t section, bool& waveform) {
    // The waveform is no column of kLayerParams, so it is reported through the flag, and callers
    // must handle it next to the returned columns.
    Ids columns;
    waveform = false;
    for (const std::int32_t id : layerSectionIds(section)) {
        // The flag is set apart from the column test, since this id adds nothing to the list.
        if (id == kLayer1Waveform) waveform = true;
        const std::int32_t column = kLayerParams.columnOf(id);
        if (column >= 0) columns.push_back(column);
    }
    return columns;
}

// Every part column but bank and program (initialise), and the linkable ones (copy and link).
Ids partColumnsExcept(std::initializer_list<std::int32_t> skipped) {
    Ids columns;
    // Walks one part's whole stride, so a parameter added to the part block is copied, linked and
    // reset unless its column is skipped.
    for (std::int32_t c = 0; c < kPartParams.stride; ++c)
        if (std::find(skipped.begin(), skipped.end(), c) == skipped.end()) columns.push_back(c);
    return columns;
}
const Ids& linkablePartColumns() {
    // Computed once and shared by reference, because the menus and the commands must agree on the
    // same set: the menus compare its size with the number of linked columns.
    static const Ids columns = partColumnsExcept({kBankColumn, kProgColumn, kEnableColumn});
    return columns;
}
Ids layerColumnsFrom(std::int32_t first) {
    Ids columns;
    for (std::int32_t c = first; c < kLayerParams.stride; ++c) columns.push_back(c);
    return columns;
}
const Ids& linkableLayerColumns() {
    // layerColumnsFrom can only cut off the front of the stride. Starting at column 2 leaves out
    // exactly the two switches as long as they are columns 0 and 1; if the ids moved, the build
    // would stop here.
    static_assert(kUseLayerColumn == 0 && kLayerEnableColumn == 1);
    static const Ids columns = layerColumnsFrom(kLayerEnableColumn + 1);
    return columns;
}

// A menu choice's entry index (-1 for a value that names none).
std::int32_t entryIndex(float value) {
    // Tested before rounding, so -0.3 is rejected instead of becoming entry 0. The upper bound
    // keeps the rounded number within 32 bits, and NaN and infinity name no entry.
    if (!std::isfinite(value) || value < 0.0f || value > 1.0e6f) return -1;
    // Rounds to the nearest entry, so 1.9999 from float arithmetic still selects 2.
    return static_cast<std::int32_t>(std::lround(value));
}

// Link targets: 0 the part or layer itself, 1 those of the link group, 2 all `count`; any
// other index none.
template <typename InGroup>
Ids linkTargets(std::int32_t index, std::int32_t own, std::int32_t count, InGroup inGroup) {
    // With own 3, count 16 and a group of 2 and 5, index 0 gives {3}, index 1 gives {2, 5} and
    // index 2 gives 0 to 15. The own part is not added to a group it does not belong to.
    Ids targets;
    if (index == 0) {
        // An own index out of range yields no target, so the command then changes nothing.
        if (own >= 0 && own < count) targets.push_back(own);
    } else if (index == 1 || index == 2) {
        for (std::int32_t i = 0; i < count; ++i)
            if (index == 2 || inGroup(i)) targets.push_back(i);
    }
    return targets;
}

// Copy targets: the single menu's index names one; the outer menu's index 1 the link group,
// any other index all `count` (a value that names no entry none).
template <typename InGroup>
Ids copyTargets(bool single, std::int32_t index, std::int32_t count, InGroup inGroup) {
    // This has to come first: the last line turns everything but 1 into 2, so an invalid -1 would
    // otherwise copy to all.
    if (index < 0) return {};
    // In the single menu the entry index is the part or layer number itself, counted from 0.
    if (single) return index < count ? Ids{index} : Ids{};
    // Index 0 of the outer menu also means all here, unlike in linkTargets, so own is never used
    // and can be -1.
    return linkTargets(index == 1 ? 1 : 2, -1, count, inGroup);
}

// Brackets a command's edits as one undo step.
class UndoGroup {
public:
    // With open false the object does nothing, which lets a caller decide at run time whether to
    // bracket. The plug must outlive the group.
    UndoGroup(Plug& plug, bool open) : plug_(open ? &plug : nullptr) {
        if (plug_) plug_->beginUndoGroup();
    }
    // Closing in the destructor ends the group on every way out of the scope, so a break or return
    // cannot leave it open.
    ~UndoGroup() {
        if (plug_) plug_->endUndoGroup();
    }
    // A copy would end the same group a second time.
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

private:
    // Null when no group was opened; the destructor goes by this alone.
    Plug* plug_;
};

}  // namespace

// ---- Copies and links -----------------------------------------------------------------------

void PlugEd::copyPartColumns(std::int32_t source, const Ids& targets, const Ids& columns) {
    // Works column by column and relies on rackPlug being set, which copyLinkCommand checks before
    // any command runs.
    for (const std::int32_t column : columns) {
        const std::int32_t from = kPartParams.idOf(source, column);
        if (from < 0) continue;
        // Read before the column's first write, so each target receives the value the source held
        // at that moment.
        const float value = rackPlug->getParameter(from);
        for (const std::int32_t target : targets) {
            const std::int32_t to = kPartParams.idOf(target, column);
            // The source is often among the targets, since both the link group and all can include
            // it; skipping it avoids a needless edit.
            if (target != source && to >= 0) rackPlug->setParameterWithEdit(to, value, false);
        }
    }
}

// The waveform goes first and by its own calls, then the columns as in copyPartColumns. An empty
// column list with the flag set copies the waveform alone.
void PlugEd::copyLayerColumns(std::int32_t source, const Ids& targets, const Ids& columns,
                              bool waveform) {
    // The waveform call below takes the bare layer index, so the range is checked here and not
    // left to idOf.
    if (source < 0 || source >= kLayers) return;
    if (waveform) {
        // Held as a local copy, so the low and high numbers and the name reach every target as one
        // matching set.
        const LayerWaveform wave = rackPlug->getLayerWaveform(source);
        for (const std::int32_t target : targets)
            if (target != source)
                rackPlug->setLayerWaveform(target, wave.waveLo, wave.waveHi, wave.name);
    }
    for (const std::int32_t column : columns) {
        const std::int32_t from = kLayerParams.idOf(source, column);
        if (from < 0) continue;
        const float value = rackPlug->getParameter(from);
        for (const std::int32_t target : targets) {
            const std::int32_t to = kLayerParams.idOf(target, column);
            if (target != source && to >= 0) rackPlug->setParameterWithEdit(to, value, false);
        }
    }
}

// Sets each flag to the given state and does not flip it, so a mix of linked and unlinked
// parameters ends up uniform.
void PlugEd::linkPartColumns(const Ids& targets, const Ids& columns, bool linked) {
    for (const std::int32_t target : targets)
        for (const std::int32_t column : columns)
            if (const std::int32_t id = kPartParams.idOf(target, column); id >= 0)
                rackPlug->setParamLinked(id, linked);
}

// The caller raises the display change afterwards; this only sets flags, the waveform's included
// when asked.
void PlugEd::linkLayerColumns(const Ids& targets, const Ids& columns, bool waveform, bool linked) {
    for (const std::int32_t target : targets) {
        // The waveform id is formed by plain addition, which has no range check of its own; a
        // target past the last layer would address an id beyond the waveforms.
        if (target < 0 || target >= kLayers) continue;
        if (waveform) rackPlug->setParamLinked(kLayer1Waveform + target, linked);
        for (const std::int32_t column : columns)
            if (const std::int32_t id = kLayerParams.idOf(target, column); id >= 0)
                rackPlug->setParamLinked(id, linked);
    }
}

// ---- Menus ----------------------------------------------------------------------------------

namespace {

// How many of the columns (and the waveform flag) of a part or layer are linked.
template <typename IdOf>
std::int32_t countLinked(const Plug& plug, const Ids& columns, IdOf idOf) {
    // The menus read the count at both ends: fewer than all offers Link, more than none offers
    // Unlink. With 3 of 7 linked both appear, so a partly linked set can go either way.
    std::int32_t linked = 0;
    for (const std::int32_t column : columns)
        if (plug.isParamLinked(idOf(column))) ++linked;
    return linked;
}

}  // namespace

// Uses the same copy tags as the menu of a single parameter. The handler tells them apart by
// partSection, which is 0 or more from here until the next parameter click sets it back to -1.
void PlugEd::showPartSectionMenu(std::int32_t section) {
    COptionMenu* menu = partSectionParamMenu;
    const std::int32_t part = selectedPart.load();
    if (!menu || part < 0 || part >= kParts) return;
    // Set before the menu opens, because the copy, link and unlink commands read it when an entry
    // is chosen.
    partSection = section;
    menu->removeAllEntry();
    COptionMenu* copy =
        buildCopyTargetMenu(part, kPartParamCopyMenu, kPartParamCopySingleMenu, false);
    menu->addEntry(copy, "Copy section");
    // Gives up the builder's reference now that the entry holds the submenu.
    copy->forget();
    const Ids columns = partSectionColumns(section);
    const std::int32_t linked =
        countLinked(*rackPlug, columns, [&](std::int32_t c) { return kPartParams.idOf(part, c); });
    const bool inGroup = rackPlug->getPartLinkGroup(part);
    if (linked < std::int32_t(columns.size()))
        addLinkSubmenu(*menu, kPartSectionParamLinkMenu, "Link", "parts", inGroup, "Link section");
    if (linked > 0)
        addLinkSubmenu(*menu, kPartSectionParamUnlinkMenu, "Unlink", "parts", inGroup,
                       "Unlink section");
    popupContextMenu(menu);
}

// The layer counterpart of showPartSectionMenu, with its own remembered section, so opening one
// does not disturb the other.
void PlugEd::showLayerSectionMenu(std::int32_t section) {
    COptionMenu* menu = layerSectionParamMenu;
    const std::int32_t layer = selectedLayer();
    if (!menu || layer < 0 || layer >= kLayers) return;
    layerSection = section;
    menu->removeAllEntry();
    COptionMenu* copy =
        buildCopyTargetMenu(layer, kLayerParamCopyMenu, kLayerParamCopySingleMenu, true);
    menu->addEntry(copy, "Copy section");
    copy->forget();
    bool waveform = false;
    const Ids columns = layerSectionColumns(section, waveform);
    std::int32_t linked = countLinked(*rackPlug, columns,
                                      [&](std::int32_t c) { return kLayerParams.idOf(layer, c); });
    // The waveform's link flag lies outside the layer columns and is counted separately.
    if (waveform && rackPlug->isParamLinked(kLayer1Waveform + layer)) ++linked;
    // Must count the waveform just as the line above does: four columns and a waveform make 5, and
    // without the extra one a partly linked section could pass for fully linked.
    const std::int32_t linkable = std::int32_t(columns.size()) + (waveform ? 1 : 0);
    const bool inGroup = rackPlug->getLayerLinkGroup(layer);
    if (linked < linkable)
        addLinkSubmenu(*menu, kLayerSectionParamLinkMenu, "Link", "layers", inGroup,
                       "Link section");
    if (linked > 0)
        addLinkSubmenu(*menu, kLayerSectionParamUnlinkMenu, "Unlink", "layers", inGroup,
                       "Unlink section");
    popupContextMenu(menu);
}

// Acts on the part selected now. The handler looks up the selected part again when an entry is
// chosen, so nothing is remembered here.
void PlugEd::showPartMenu() {
    COptionMenu* menu = partEditPageMenu;
    const std::int32_t part = selectedPart.load();
    if (!menu || part < 0 || part >= kParts) return;
    menu->removeAllEntry();
    // Must stay the first entry: the handler initialises the part on index 0 of this menu's tag.
    menu->addEntry("Initialise part");
    COptionMenu* copy =
        buildCopyTargetMenu(part, kPartEditPageCopyMenu, kPartEditPageCopySingleMenu, false);
    menu->addEntry(copy, "Copy part");
    copy->forget();
    // Bank, program and enable are not in this set, so their state cannot keep Link or Unlink on
    // offer.
    const Ids& columns = linkablePartColumns();
    const std::int32_t linked =
        countLinked(*rackPlug, columns, [&](std::int32_t c) { return kPartParams.idOf(part, c); });
    const bool inGroup = rackPlug->getPartLinkGroup(part);
    if (linked < std::int32_t(columns.size()))
        addLinkSubmenu(*menu, kPartEditPageLinkMenu, "Link", "parts", inGroup, "Link part");
    if (linked > 0)
        addLinkSubmenu(*menu, kPartEditPageUnlinkMenu, "Unlink", "parts", inGroup, "Unlink part");
    popupContextMenu(menu);
}

void PlugEd::showLayerMenu() {
    COptionMenu* menu = layerMenu;
    const std::int32_t layer = selectedLayer();
    if (!menu || layer < 0 || layer >= kLayers) return;
    menu->removeAllEntry();
    // As in the part menu, the handler recognises this entry by its index 0.
    menu->addEntry("Initialise layer");
    COptionMenu* copy = buildCopyTargetMenu(layer, kLayerCopyMenu, kLayerCopySingleMenu, true);
    menu->addEntry(copy, "Copy layer");
    copy->forget();
    const Ids& columns = linkableLayerColumns();
    std::int32_t linked = countLinked(*rackPlug, columns,
                                      [&](std::int32_t c) { return kLayerParams.idOf(layer, c); });
    if (rackPlug->isParamLinked(kLayer1Waveform + layer)) ++linked;
    const bool inGroup = rackPlug->getLayerLinkGroup(layer);
    // The one extra is the waveform, which a whole layer always includes.
    if (linked < std::int32_t(columns.size()) + 1)
        addLinkSubmenu(*menu, kLayerLinkMenu, "Link", "layers", inGroup, "Link layer");
    if (linked > 0)
        addLinkSubmenu(*menu, kLayerUnlinkMenu, "Unlink", "layers", inGroup, "Unlink layer");
    popupContextMenu(menu);
}

// ---- Initialise and the drum-key menu -------------------------------------------------------

void PlugEd::initialisePart() {
    const std::int32_t part = selectedPart.load();
    if (part < 0 || part >= kParts) return;
    // Opened after the range check, so an invalid selection leaves no empty undo step.
    UndoGroup group(*rackPlug, true);
    // The enable switch is reset too; only bank and program stay, so the part keeps its chosen
    // sound.
    for (const std::int32_t column : partColumnsExcept({kBankColumn, kProgColumn})) {
        const std::int32_t id = kPartParams.idOf(part, column);
        rackPlug->setParameterWithEdit(id, rackPlug->getParameterDefault(id), false);
    }
}

// Resets all columns but the use switch, so the layer stays in or out of the sound while its
// enable switch goes back to the default.
void PlugEd::initialiseLayer() {
    const std::int32_t layer = selectedLayer();
    if (layer < 0 || layer >= kLayers) return;
    UndoGroup group(*rackPlug, true);
    for (const std::int32_t column : layerColumnsFrom(kUseLayerColumn + 1)) {
        const std::int32_t id = kLayerParams.idOf(layer, column);
        rackPlug->setParameterWithEdit(id, rackPlug->getParameterDefault(id), false);
    }
    const LayerWaveform piano;  // a new layer's waveform
    // The waveform is no column, so the loop does not reach it; setting it inside the group makes
    // it part of the same undo step.
    rackPlug->setLayerWaveform(layer, piano.waveLo, piano.waveHi, piano.name);
}

// Works on the row the table's menu was opened on, which need not be the selected one. Index 0
// copies the key, 1 pastes onto it and 2 requests its sound.
void PlugEd::drumKeyMenuChosen(std::int32_t index) {
    // Without a table the row becomes -1 and the range check ends the call.
    const std::int32_t row = drumKitTable ? drumKitTable->getMenuRow() : -1;
    if (row < 0 || row >= kDrumKeys) return;
    const auto keyId = [](std::int32_t key, std::int32_t column) {
        return kDrumKeyParams.idOf(key, column);
    };
    switch (index) {
        case 0:
            // Takes every column, bank and program included, so a paste also replaces the key's
            // sound.
            for (std::int32_t i = 0; i < kDrumKeyParams.stride; ++i)
                copiedDrumKeyValues[std::size_t(i)] = rackPlug->getParameter(keyId(row, i));
            // Marks the buffer as filled; the paste below refuses to run until this holds a valid
            // key.
            copiedDrumKey = float(row);
            break;
        case 1: {
            // Written as a negated range so that NaN is refused as well.
            if (!(copiedDrumKey >= 0.0f && copiedDrumKey < float(kDrumKeys))) return;
            UndoGroup group(*rackPlug, true);
            // Pastes the values as they were when copied; later edits of the source key have no
            // influence.
            for (std::int32_t i = 0; i < kDrumKeyParams.stride; ++i)
                rackPlug->setParameterWithEdit(keyId(row, i), copiedDrumKeyValues[std::size_t(i)],
                                               false);
            break;
        }
        case 2: {
            const std::int32_t bankColumn = kDrumKey1Bank - kDrumKey1Bank;
            const std::int32_t progColumn = kDrumKey1Prog - kDrumKey1Bank;
            // Bank and program have to be in place before the request, which carries no arguments
            // of its own.
            rackPlug->setParameter(kSoundDumpBank, rackPlug->getParameter(keyId(row, bankColumn)));
            rackPlug->setParameter(kSoundDumpProg, rackPlug->getParameter(keyId(row, progColumn)));
            rackPlug->requestSoundDump();
            // Sends the tag through the central handler as if its control had been switched on.
            // The object lives only for this call.
            CTagUpdate showSound(kGUISound, 1.0f);
            valueChanged(&showSound);
            break;
        }
        default:
            break;
    }
}

// ---- The handler ----------------------------------------------------------------------------

bool PlugEd::copyLinkCommand(CControl* /*control*/, std::int32_t tag, float value) {
    // The section buttons form runs of tags, one for each section, which a switch cannot list as a
    // range.
    const bool partSectionButton =
        tag >= kGUIPartParamMainSectionMenu && tag < kGUIPartParamMainSectionMenu + kPartSections;
    const bool layerSectionButton = tag >= kGUILayerParamWaveformSectionMenu &&
                                    tag < kGUILayerParamWaveformSectionMenu + kLayerSections;
    // This first pass only decides ownership. Returning false lets runCommand offer the tag to the
    // next command group, so a new tag must be listed here as well as in the switch below.
    switch (tag) {
        case kPartParamCopyMenu:
        case kPartParamCopySingleMenu:
        case kPartParamLinkMenu:
        case kLayerParamCopyMenu:
        case kLayerParamCopySingleMenu:
        case kLayerParamLinkMenu:
        case kPartSectionParamLinkMenu:
        case kPartSectionParamUnlinkMenu:
        case kGUIPartEditPageMenu:
        case kPartEditPageMenu:
        case kPartEditPageCopyMenu:
        case kPartEditPageCopySingleMenu:
        case kPartEditPageLinkMenu:
        case kPartEditPageUnlinkMenu:
        case kLayerSectionParamLinkMenu:
        case kLayerSectionParamUnlinkMenu:
        case kGUILayerMenu:
        case kLayerMenu:
        case kLayerCopyMenu:
        case kLayerCopySingleMenu:
        case kLayerLinkMenu:
        case kLayerUnlinkMenu:
        case kDrumKitTableRightClickMenu:
            break;
        default:
            if (!partSectionButton && !layerSectionButton) return false;
            break;
    }
    // The tag is still claimed without a device, so no other group gets to act on it.
    if (!rackPlug) return true;

    const std::int32_t index = entryIndex(value);
    // For layers, all means those the sound has, while parts always use the full kParts: in a
    // sound of 3 layers, index 2 reaches layers 0 to 2.
    const std::int32_t layers = soundLayerCount();
    const auto partInGroup = [&](std::int32_t p) { return rackPlug->getPartLinkGroup(p); };
    const auto layerInGroup = [&](std::int32_t l) { return rackPlug->getLayerLinkGroup(l); };
    const std::int32_t part = selectedPart.load();
    const std::int32_t layer = selectedLayer();

    if (partSectionButton) {
        // Only a press opens the menu; the button's return to 0 is claimed but does nothing.
        if (value != 0.0f) showPartSectionMenu(tag - kGUIPartParamMainSectionMenu);
        return true;
    }
    if (layerSectionButton) {
        if (value != 0.0f) showLayerSectionMenu(tag - kGUILayerParamWaveformSectionMenu);
        return true;
    }

    bool linkChange = false;
    switch (tag) {
        case kPartParamCopyMenu:
        case kPartParamCopySingleMenu: {
            const bool single = tag == kPartParamCopySingleMenu;
            const Ids targets = copyTargets(single, index, kParts, partInGroup);
            // An open section takes precedence over the clicked parameter and copies from the
            // selected part.
            if (partSection >= 0 && partSection < kPartSections) {
                UndoGroup group(*rackPlug, true);
                copyPartColumns(part, targets, partSectionColumns(partSection));
            } else if (partSection < 0 && kPartParams.contains(contextParam)) {
                // The source is the part that was clicked, which can differ from the selected one.
                const std::int32_t column = kPartParams.columnOf(contextParam);
                const Ids& linkable = linkablePartColumns();
                if (std::find(linkable.begin(), linkable.end(), column) == linkable.end()) break;
                // A single choice writes at most one value to one target, so only the multiple
                // copy needs a bracket.
                UndoGroup group(*rackPlug, !single);
                copyPartColumns(kPartParams.indexOf(contextParam), targets, {column});
            }
            break;
        }
        case kPartEditPageCopyMenu:
        case kPartEditPageCopySingleMenu: {
            const Ids targets =
                copyTargets(tag == kPartEditPageCopySingleMenu, index, kParts, partInGroup);
            UndoGroup group(*rackPlug, true);
            copyPartColumns(part, targets, linkablePartColumns());
            break;
        }
        case kLayerParamCopyMenu:
        case kLayerParamCopySingleMenu: {
            const bool single = tag == kLayerParamCopySingleMenu;
            // Limited to the sound's own layers: with 3 layers, single index 3 gives no target.
            const Ids targets = copyTargets(single, index, layers, layerInGroup);
            if (layerSection >= 0 && layerSection < kLayerSections) {
                bool waveform = false;
                const Ids columns = layerSectionColumns(layerSection, waveform);
                UndoGroup group(*rackPlug, true);
                copyLayerColumns(layer, targets, columns, waveform);
            } else if (layerSection < 0 && kLayerParams.contains(contextParam)) {
                const std::int32_t column = kLayerParams.columnOf(contextParam);
                // The use and enable switches stay with their layer.
                if (column == kUseLayerColumn || column == kLayerEnableColumn) break;
                UndoGroup group(*rackPlug, !single);
                copyLayerColumns(kLayerParams.indexOf(contextParam), targets, {column}, false);
            } else if (layerSection < 0 && isWaveformTag(contextParam)) {
                // The waveform of the layer the menu was opened on goes to the other targets.
                UndoGroup group(*rackPlug, !single);
                copyLayerColumns(contextParam - kLayer1Waveform, targets, {}, true);
            }
            break;
        }
        case kLayerCopyMenu:
        case kLayerCopySingleMenu: {
            const Ids targets =
                copyTargets(tag == kLayerCopySingleMenu, index, layers, layerInGroup);
            UndoGroup group(*rackPlug, true);
            copyLayerColumns(layer, targets, linkableLayerColumns(), true);
            break;
        }
        case kPartParamLinkMenu: {
            const std::int32_t column = kPartParams.columnOf(contextParam);
            const Ids& linkable = linkablePartColumns();
            if (std::find(linkable.begin(), linkable.end(), column) == linkable.end()) break;
            // Index 0 means the clicked parameter's own part, not the selected one.
            const Ids targets =
                linkTargets(index, kPartParams.indexOf(contextParam), kParts, partInGroup);
            // The new state is worked out once from the clicked parameter, before any flag
            // changes. If it is linked, all targets become unlinked, even those that differed.
            linkPartColumns(targets, {column}, !rackPlug->isParamLinked(contextParam));
            linkChange = true;
            break;
        }
        case kLayerParamLinkMenu: {
            const bool waveform = isWaveformTag(contextParam);
            const std::int32_t column = kLayerParams.columnOf(contextParam);
            // The waveform has no column and must pass this test by its flag.
            if (!waveform && column <= kLayerEnableColumn) break;  // none, use or enable
            const std::int32_t own =
                waveform ? contextParam - kLayer1Waveform : kLayerParams.indexOf(contextParam);
            const Ids targets = linkTargets(index, own, layers, layerInGroup);
            // Held before the loop runs, since the clicked layer may itself be a target and change
            // the answer.
            const bool linked = !rackPlug->isParamLinked(contextParam);
            linkLayerColumns(targets, waveform ? Ids{} : Ids{column}, waveform, linked);
            linkChange = true;
            break;
        }
        case kPartSectionParamLinkMenu:
        case kPartSectionParamUnlinkMenu:
            // The section indexes the tables directly, so -1, left by a parameter click, must not
            // get through.
            if (partSection < 0 || partSection >= kPartSections) break;
            // Link and Unlink have separate tags, so the tag gives the new state and the present
            // flags play no part.
            linkPartColumns(linkTargets(index, part, kParts, partInGroup),
                            partSectionColumns(partSection), tag == kPartSectionParamLinkMenu);
            linkChange = true;
            break;
        case kPartEditPageLinkMenu:
        case kPartEditPageUnlinkMenu:
            linkPartColumns(linkTargets(index, part, kParts, partInGroup), linkablePartColumns(),
                            tag == kPartEditPageLinkMenu);
            linkChange = true;
            break;
        case kLayerSectionParamLinkMenu:
        case kLayerSectionParamUnlinkMenu: {
            if (layerSection < 0 || layerSection >= kLayerSections) break;
            bool waveform = false;
            const Ids columns = layerSectionColumns(layerSection, waveform);
            // The targets come from the selected layer and the columns from the remembered
            // section.
            linkLayerColumns(linkTargets(index, layer, layers, layerInGroup), columns, waveform,
                             tag == kLayerSectionParamLinkMenu);
            linkChange = true;
            break;
        }
        case kLayerLinkMenu:
        case kLayerUnlinkMenu:
            // The waveform flag is always included, matching the extra one that showLayerMenu
            // counts.
            linkLayerColumns(linkTargets(index, layer, layers, layerInGroup),
                             linkableLayerColumns(), true, tag == kLayerLinkMenu);
            linkChange = true;
            break;
        case kGUIPartEditPageMenu:
            // Opening a menu changes neither links nor values, so it returns past the updates at
            // the end.
            if (value != 0.0f) showPartMenu();
            return true;
        case kGUILayerMenu:
            if (value != 0.0f) showLayerMenu();
            return true;
        case kPartEditPageMenu:
            // Only the first entry acts under this tag; the copy and link submenus report under
            // tags of their own.
            if (index == 0) initialisePart();
            break;
        case kLayerMenu:
            if (index == 0) initialiseLayer();
            break;
        case kDrumKitTableRightClickMenu:
            drumKeyMenuChosen(index);
            break;
        default:
            break;
    }
    // Links change the marks; everything else may have added an undo step.
    if (linkChange)
        linkDisplayChanged.testAndSet();
    else
        updateUndoButtons();
    return true;
}

}  // namespace tobrace
