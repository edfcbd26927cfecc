// The rack's part commands among the copy, link, unlink and initialise commands of the central
// handler: copies of a part parameter, a part section or a whole part to other parts, their link
// flags, the section and part menus that offer them and the reset of a part to its defaults.
// The layer commands and the drum-kit table's key menu are the shared editor's.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "faces/CTagUpdate.h"
#include "kit/gui/COptionMenu.h"
#include "rack/Plug.h"
#include "rack/RackParamIds.h"
#include "rack/RackParams.h"
#include "rack/pages/PlugEd.h"
#include "tables/DrumKitTable.h"

namespace tobrace {
namespace {

using Ids = std::vector<std::int32_t>;

// Part columns never copied, linked or reset by the whole-part commands: bank and program
// (the part's sound choice) and the enable switch.
constexpr std::int32_t kBankColumn = kPart1Bank - kPart1MIDIChan;
constexpr std::int32_t kProgColumn = kPart1Prog - kPart1MIDIChan;
constexpr std::int32_t kEnableColumn = kPart1Enable - kPart1MIDIChan;
// The sections of the part-edit page as part 1's ids in layout order; negative entries are the
// layout's gaps.
const Ids& partSectionIds(std::int32_t section) {
    // The row index is the section number, which is also the offset of the section's button tag
    // from kGUIPartParamMainSectionMenu. Reordering the rows therefore changes which button opens
    // which section.
    static const Ids sections[] = {
        {kPart1PatchName, 26, 27, 25, 28, 29, 62, 71},
        {50, 45, 46, 60, 61, 59, 69, 70},
        {51, 58, -1, 48, 47, 49, 63},
        {72, 44, 65, 64, 67, 66, 73, 68},
        {52, 53, 54, 55, 56, 57},
        {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43},
    };
    // There is no range check here, so callers must pass 0 to kPartSections - 1. copyLinkCommand()
    // ensures this by testing the button tag's range and, for later menu choices, the stored
    // partSection.
    return sections[section];
}

// Must equal the number of rows in partSectionIds(), since it bounds both the accepted button tags
// and the stored section.
constexpr std::int32_t kPartSections = 6;

// The columns of a part section that its commands copy and link (no gaps, patch name, bank or
// program).
Ids partSectionColumns(std::int32_t section) {
    Ids columns;
    for (const std::int32_t id : partSectionIds(section)) {
        const std::int32_t column = kPartParams.columnOf(id);
        // Gaps give a negative column and are dropped here. The enable column is not filtered,
        // unlike in linkablePartColumns().
        if (column < 0 || column == kBankColumn || column == kProgColumn) continue;
        columns.push_back(column);
    }
    return columns;
}

// Every part column but bank and program (initialise), and the linkable ones (copy and link).
Ids partColumnsExcept(std::initializer_list<std::int32_t> skipped) {
    Ids columns;
    for (std::int32_t c = 0; c < kPartParams.stride; ++c)
        if (std::find(skipped.begin(), skipped.end(), c) == skipped.end()) columns.push_back(c);
    return columns;
}
const Ids& linkablePartColumns() {
    // Built once on first use and kept for the life of the program, so callers may hold the
    // reference.
    static const Ids columns = partColumnsExcept({kBankColumn, kProgColumn, kEnableColumn});
    return columns;
}
}  // namespace

// ---- Copies and links -----------------------------------------------------------------------

void PlugEd::copyPartColumns(std::int32_t source, const Ids& targets, const Ids& columns) {
    for (const std::int32_t column : columns) {
        // A negative id means the part or column does not exist; such a source skips the whole
        // column, and such a target only itself.
        const std::int32_t from = kPartParams.idOf(source, column);
        if (from < 0) continue;
        const float value = rackPlug->getParameter(from);
        for (const std::int32_t target : targets) {
            const std::int32_t to = kPartParams.idOf(target, column);
            // The source may be among the targets and is passed over. Undo grouping is left to the
            // caller, because one call can make as many edits as targets times columns.
            if (target != source && to >= 0) rackPlug->setParameterWithEdit(to, value, false);
        }
    }
}

void PlugEd::linkPartColumns(const Ids& targets, const Ids& columns, bool linked) {
    // Only the flags change; no values are copied, so newly linked parts keep their differing
    // settings until the next edit.
    for (const std::int32_t target : targets)
        for (const std::int32_t column : columns)
            if (const std::int32_t id = kPartParams.idOf(target, column); id >= 0)
                rackPlug->setParamLinked(id, linked);
}

// ---- Menus ----------------------------------------------------------------------------------

namespace {

// How many of the columns (and the waveform flag) of a part or layer are linked.
template <typename IdOf>
std::int32_t countLinked(const Plug& plug, const Ids& columns, IdOf idOf) {
    std::int32_t linked = 0;
    for (const std::int32_t column : columns)
        if (plug.isParamLinked(idOf(column))) ++linked;
    return linked;
}

}  // namespace

void PlugEd::showPartSectionMenu(std::int32_t section) {
    COptionMenu* menu = partSectionParamMenu;
    // Read once, so that the copy targets, the link count and the group state all describe the
    // same part even if the selection changes meanwhile.
    const std::int32_t part = selectedPart.load();
    if (!menu || part < 0 || part >= kParts) return;
    // Remembered for the choice that follows: the section menu and the single-parameter menu share
    // the copy tags, and copyLinkCommand() tells them apart by this value. productContextMenu()
    // sets it back to -1.
    partSection = section;
    menu->removeAllEntry();
    COptionMenu* copy =
        buildCopyTargetMenu(part, kPartParamCopyMenu, kPartParamCopySingleMenu, false);
    menu->addEntry(copy, "Copy section");
    // The menu entry holds its own reference to the submenu, so the one obtained from
    // buildCopyTargetMenu() is given up here.
    copy->forget();
    const Ids columns = partSectionColumns(section);
    const std::int32_t linked =
        countLinked(*rackPlug, columns, [&](std::int32_t c) { return kPartParams.idOf(part, c); });
    const bool inGroup = rackPlug->getPartLinkGroup(part);
    // A partly linked section offers both directions: with 2 of 6 columns linked, 2 < 6 adds Link
    // and 2 > 0 adds Unlink. With 0 linked only Link appears, with 6 only Unlink.
    if (linked < std::int32_t(columns.size()))
        addLinkSubmenu(*menu, kPartSectionParamLinkMenu, "Link", "parts", inGroup, "Link section");
    if (linked > 0)
        addLinkSubmenu(*menu, kPartSectionParamUnlinkMenu, "Unlink", "parts", inGroup,
                       "Unlink section");
    popupContextMenu(menu);
}

void PlugEd::showPartMenu() {
    COptionMenu* menu = partEditPageMenu;
    const std::int32_t part = selectedPart.load();
    if (!menu || part < 0 || part >= kParts) return;
    menu->removeAllEntry();
    // Has to stay the first entry, because copyLinkCommand() recognises it by index 0.
    menu->addEntry("Initialise part");
    // The whole-part copy has its own tags, so its handling does not depend on partSection.
    COptionMenu* copy =
        buildCopyTargetMenu(part, kPartEditPageCopyMenu, kPartEditPageCopySingleMenu, false);
    menu->addEntry(copy, "Copy part");
    copy->forget();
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

// ---- Initialise and the drum-key menu -------------------------------------------------------

void PlugEd::initialisePart() {
    const std::int32_t part = selectedPart.load();
    if (part < 0 || part >= kParts) return;
    // Lives until the function returns, so the resets of all columns fall into one undo group.
    EditUndoGroup group(rackPlug, true);
    // The enable column is not skipped here, so initialising also returns the part's enable switch
    // to its default; only bank and program survive.
    for (const std::int32_t column : partColumnsExcept({kBankColumn, kProgColumn})) {
        const std::int32_t id = kPartParams.idOf(part, column);
        rackPlug->setParameterWithEdit(id, rackPlug->getParameterDefault(id), false);
    }
}

// ---- The drum-key menu's sound request ---------------------------------------------------------

bool PlugEd::partInLinkGroup(std::int32_t part) const {
    return rackPlug && rackPlug->getPartLinkGroup(part);
}

void PlugEd::requestSoundDumpFromDevice() {
    if (rackPlug) rackPlug->requestSoundDump();
}

// ---- The handler ----------------------------------------------------------------------------

bool PlugEd::copyLinkCommand(CControl* control, std::int32_t tag, float value) {
    // The section buttons occupy consecutive tags, one per section: the base tag plus 2 opens
    // section 2.
    const bool partSectionButton =
        tag >= kGUIPartParamMainSectionMenu && tag < kGUIPartParamMainSectionMenu + kPartSections;
    // This first switch only decides ownership. A new part command needs a case here as well as in
    // the second switch, otherwise it goes to the shared handler.
    switch (tag) {
        case kPartParamCopyMenu:
        case kPartParamCopySingleMenu:
        case kPartParamLinkMenu:
        case kPartSectionParamLinkMenu:
        case kPartSectionParamUnlinkMenu:
        case kGUIPartEditPageMenu:
        case kPartEditPageMenu:
        case kPartEditPageCopyMenu:
        case kPartEditPageCopySingleMenu:
        case kPartEditPageLinkMenu:
        case kPartEditPageUnlinkMenu:
            break;
        default:
            if (!partSectionButton) return sharedCopyLinkCommand(control, tag, value);
            break;
    }
    // Without a model the command still counts as handled, so runCommand() does not offer it to
    // the handlers after this one.
    if (!rackPlug) return true;

    const std::int32_t index = menuEntryIndex(value);
    const auto partInGroup = [&](std::int32_t p) { return rackPlug->getPartLinkGroup(p); };
    const std::int32_t part = selectedPart.load();

    if (partSectionButton) {
        if (value != 0.0f) showPartSectionMenu(tag - kGUIPartParamMainSectionMenu);
        return true;
    }

    bool linkChange = false;
    switch (tag) {
        case kPartParamCopyMenu:
        case kPartParamCopySingleMenu: {
            const bool single = tag == kPartParamCopySingleMenu;
            const Ids targets = copyTargets(single, index, kParts, partInGroup);
            // A section number means the choice came from the section menu and copies from the
            // selected part; -1 means it came from a parameter's context menu.
            if (partSection >= 0 && partSection < kPartSections) {
                EditUndoGroup group(rackPlug, true);
                copyPartColumns(part, targets, partSectionColumns(partSection));
            } else if (partSection < 0 && kPartParams.contains(contextParam)) {
                const std::int32_t column = kPartParams.columnOf(contextParam);
                const Ids& linkable = linkablePartColumns();
                if (std::find(linkable.begin(), linkable.end(), column) == linkable.end()) break;
                // Only one column is copied, which makes one edit per target, so a group is
                // requested just for the menu that is not the single-target one.
                EditUndoGroup group(rackPlug, !single);
                // The source is the part owning the clicked parameter, which need not be the
                // selected part.
                copyPartColumns(kPartParams.indexOf(contextParam), targets, {column});
            }
            break;
        }
        case kPartEditPageCopyMenu:
        case kPartEditPageCopySingleMenu: {
            const Ids targets =
                copyTargets(tag == kPartEditPageCopySingleMenu, index, kParts, partInGroup);
            EditUndoGroup group(rackPlug, true);
            copyPartColumns(part, targets, linkablePartColumns());
            break;
        }
        case kPartParamLinkMenu: {
            const std::int32_t column = kPartParams.columnOf(contextParam);
            const Ids& linkable = linkablePartColumns();
            // Bank, program and enable are refused, as is a contextParam that is no part
            // parameter, since its column is not in the list.
            if (std::find(linkable.begin(), linkable.end(), column) == linkable.end()) break;
            const Ids targets =
                linkTargets(index, kPartParams.indexOf(contextParam), kParts, partInGroup);
            // The new state is the opposite of the clicked parameter's flag and is given to all
            // targets alike. If the clicked one is linked and a target is not, both end up
            // unlinked, matching the "Unlink" verb shown in the menu.
            linkPartColumns(targets, {column}, !rackPlug->isParamLinked(contextParam));
            linkChange = true;
            break;
        }
        case kPartSectionParamLinkMenu:
        case kPartSectionParamUnlinkMenu:
            if (partSection < 0 || partSection >= kPartSections) break;
            // Link and unlink have separate tags here instead of a toggle, because a partly linked
            // section has no single state to invert.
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
        case kGUIPartEditPageMenu:
            // Opening the menu edits nothing by itself, so this case returns before the refresh of
            // link marks and undo buttons.
            if (value != 0.0f) showPartMenu();
            return true;
        case kPartEditPageMenu:
            // The other entries are submenus that report under their own tags, so any other index
            // is ignored.
            if (index == 0) initialisePart();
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
