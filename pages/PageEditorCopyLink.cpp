// Copy, link, unlink and initialise commands of the layers, as both products have them: copies
// of a layer parameter, the waveform, a layer section or a whole layer to other layers, their
// link flags, the section and layer menus that offer them, the reset of a layer to its
// defaults and the drum-kit table's key menu. The copy-target and link submenus are built here
// for the parameter context menus as well. The rack adds its parts' commands.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/ValueCurve.h"
#include "device/DevicePlug.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/COptionMenu.h"
#include "pages/PageEditor.h"
#include "tables/DrumKitTable.h"

namespace {

using Ids = std::vector<std::int32_t>;

// Layer columns never copied or linked: the layer's use and enable switches.
constexpr std::int32_t kUseLayerColumn = 0;
// linkableLayerColumns starts right after this column, so the two switches must stay the lowest
// columns of a layer.
constexpr std::int32_t kLayerEnableColumn = 1;

// In the column lists below: the layer's waveform. -1 and -2 are the layout's gaps.
constexpr std::int32_t kWaveformEntry = -100;

// Columns first ... last of each run, in order.
Ids columnRuns(std::initializer_list<std::pair<std::int32_t, std::int32_t>> runs) {
    // Both ends of a run are included, so {43, 44} gives 43 and 44, and a gap can stand in the
    // list as the run {-1, -1}. A run whose last is below its first adds nothing.
    Ids columns;
    for (const auto& [first, last] : runs)
        for (std::int32_t c = first; c <= last; ++c) columns.push_back(c);
    return columns;
}

// The layer page's sections as layer columns, in layout order.
const std::array<Ids, PageProfile::kLayerSections>& layerSectionColumnLists() {
    // Built once, on the first call. The position in this array is the section number, which is
    // also the offset of the section's button from layerSectionMenuFirstTag, so the order here and
    // the button tags must change together.
    static const std::array<Ids, PageProfile::kLayerSections> sections = {
        // Waveform
        Ids{kWaveformEntry, 39, 42, 41, 40},
        // Pitch
        Ids{13, 14, 16, 17, 21, 54},
        // Filter
        Ids{27, 33, 25, 26, 31, 32, 37, 38},
        // Control: keyboard range high / low, velocity range, ...
        Ids{5, 55, 18, 2, -2, 6, 7, 8, 9, 3, 4},
        // LFO and noise
        Ids{101, 102, 103, 111, 104, 110, 105, 52, 53},
        // Modulation
        columnRuns({{43, 44},
                    {19, 20},
                    {22, 24},
                    {28, 30},
                    {-1, -1},
                    {34, 36},
                    {106, 109},
                    {66, 70},
                    {56, 56},
                    {81, 85},
                    {71, 71},
                    {96, 100},
                    {86, 86},
                    {45, 48}}),
        // Envelopes
        columnRuns({{57, 65}, {72, 80}, {87, 95}}),
        // Output
        Ids{11, 12, 10, 51, 49, 50, 15},
    };
    return sections;
}

// A column list as layer 1's ids of a product (gaps kept).
Ids layerOneIds(const Ids& columns, const PageProfile& profile) {
    Ids ids;
    ids.reserve(columns.size());
    for (const std::int32_t c : columns) {
        // The waveform's marker is negative like the gaps, so it has to be tested before them;
        // otherwise it would pass through as a gap of -100.
        if (c == kWaveformEntry)
            ids.push_back(profile.layerWaveform1);
        else
            ids.push_back(c < 0 ? c : profile.layers.first + c);
    }
    return ids;
}

// Adds submenu under title; the entry keeps it.
void addSubmenu(COptionMenu& menu, COptionMenu* submenu, const char* title) {
    // The entry has to hold the submenu before forget() drops the creator's reference. After this
    // call the caller must not release the submenu again.
    menu.addEntry(submenu, title);
    submenu->forget();
}

}  // namespace

// Needs layerWaveform1 and layers.first of the profile already set, since the ids are computed
// from them here and stored.
void fillLayerPageLists(PageProfile& profile) {
    for (std::size_t s = 0; s < PageProfile::kLayerSections; ++s)
        profile.layerSections[s] = layerOneIds(layerSectionColumnLists()[s], profile);
}

// Turns a menu control's value into an entry index, 2.0 into 2. NaN, infinities, negative values
// and values above a million give -1, which linkTargets and copyTargets answer with no targets;
// the upper limit also keeps the cast within range.
std::int32_t PageEditor::menuEntryIndex(float value) {
    if (!std::isfinite(value) || value < 0.0f || value > 1.0e6f) return -1;
    return static_cast<std::int32_t>(std::lround(value));
}

// The index is the entry's position in the submenu addLinkSubmenu builds: 0 is the own object, 1
// the link group, 2 all. With count 4, own 2 and a group of 0 and 3, index 0 gives {2}, index 1
// gives {0, 3} and index 2 gives {0, 1, 2, 3}. Another index gives none. The own object is not
// added to the group's list unless it belongs to the group.
Ids PageEditor::linkTargets(std::int32_t index, std::int32_t own, std::int32_t count,
                            const InLinkGroup& inGroup) {
    Ids targets;
    if (index == 0) {
        if (own >= 0 && own < count) targets.push_back(own);
    } else if (index == 1 || index == 2) {
        for (std::int32_t i = 0; i < count; ++i)
            if (index == 2 || inGroup(i)) targets.push_back(i);
    }
    return targets;
}

// With single set, the index comes from the inner menu and is the target itself, refused when it
// is not below count. Otherwise it comes from the outer menu, where 1 means the link group and
// other non-negative values mean all. The result may contain the source, which copyLayerColumns
// skips.
Ids PageEditor::copyTargets(bool single, std::int32_t index, std::int32_t count,
                            const InLinkGroup& inGroup) {
    if (index < 0) return {};
    if (single) return index < count ? Ids{index} : Ids{};
    return linkTargets(index == 1 ? 1 : 2, -1, count, inGroup);
}

// Groups the edits made during its lifetime into one undo step. With open false or no model the
// pointer stays null, and neither end of the group is sent.
PageEditor::EditUndoGroup::EditUndoGroup(PlugBase* model, bool open)
    : model_(open ? model : nullptr) {
    if (model_) model_->beginUndoGroup();
}

PageEditor::EditUndoGroup::~EditUndoGroup() {
    // Tests the same pointer as the constructor, so begin and end stay paired on an early return
    // too.
    if (model_) model_->endUndoGroup();
}

namespace {

// The columns of a layer section (no gaps), and whether it holds the waveform.
Ids layerSectionColumns(const PageProfile& profile, std::int32_t section, bool& waveform) {
    // Turns the section's stored ids back into columns, dropping the gaps. The waveform is
    // reported through the flag because it has an id of its own per layer and is copied by a
    // separate call. The section is not range-checked here; callers must pass 0 to kSections - 1.
    Ids columns;
    waveform = false;
    for (const std::int32_t id : profile.layerSections[static_cast<std::size_t>(section)]) {
        if (id == profile.layerWaveform1) waveform = true;
        if (id >= 0 && profile.layers.contains(id)) columns.push_back(profile.layers.column(id));
    }
    return columns;
}

// Every layer column but the use and enable switches (whole-layer copies and links).
Ids linkableLayerColumns(const PageProfile& profile) {
    Ids columns;
    // A stride of 112, for example, would give columns 2 to 111.
    for (std::int32_t c = kLayerEnableColumn + 1; c < profile.layers.stride; ++c)
        columns.push_back(c);
    return columns;
}

// Signed, so that it can be added to tags and compared with layerSection, which is -1 when no
// section menu is meant.
constexpr auto kSections = static_cast<std::int32_t>(PageProfile::kLayerSections);

}  // namespace

// ---- Context-menu pieces ----------------------------------------------------------------------

std::int32_t PageEditor::soundLayerCount() const {
    // The answer stays within 1 to kLayers whatever the parameter holds: 2.6 rounds to 3, 0
    // becomes 1, and a missing model or a non-finite value counts as one layer.
    if (!devicePlug) return 1;
    const float plain = devicePlug->getParameterPlain(profile.numLayersParam);
    if (!std::isfinite(plain)) return 1;
    return std::clamp(static_cast<std::int32_t>(std::lround(plain)), 1, kLayers);
}

// With this answer the part menu's link group entry stays disabled.
bool PageEditor::partInLinkGroup(std::int32_t /*part*/) const {
    return false;
}

// Two menus with two tags are needed because their indices mean different things: the inner one's
// is the target's number, the outer one's chooses the group or all. copyTargets is told by the tag
// which one spoke. The caller gets the outer menu with its reference and must hand it to a menu
// and forget it, as addSubmenu does.
COptionMenu* PageEditor::buildCopyTargetMenu(std::int32_t current, std::int32_t outerTag,
                                             std::int32_t innerTag, bool layers) {
    auto* outer = new COptionMenu(CRect(), this, outerTag);
    auto* inner = new COptionMenu(CRect(), this, innerTag);
    const std::int32_t count = layers ? soundLayerCount() : profile.parts;
    const char* noun = layers ? "Layer" : "Part";
    bool anyInGroup = false;
    for (std::int32_t i = 0; i < count; ++i) {
        char title[32];
        std::snprintf(title, sizeof title, "%s %d", noun, static_cast<int>(i + 1));
        // The source is greyed and not left out, so that an entry's index stays the layer or part
        // number: "Layer 3" is index 2 whichever one is current.
        inner->addEntry(title, -1, i == current ? CMenuItem::kDisabled : CMenuItem::kNoFlags);
        if (layers ? devicePlug && devicePlug->getLayerLinkGroup(i) : partInLinkGroup(i))
            anyInGroup = true;
    }
    // Has to be added first: it takes index 0, which puts the link group at 1 and all at 2, as
    // copyTargets expects.
    addSubmenu(*outer, inner, layers ? "To layer" : "To part");
    outer->addEntry(layers ? "To all link group layers" : "To all link group parts", -1,
                    anyInGroup ? CMenuItem::kNoFlags : CMenuItem::kDisabled);
    outer->addEntry(layers ? "To all layers" : "To all parts");
    return outer;
}

// The three entries must keep this order, since linkTargets reads their positions. Verb "Link" and
// scope "layers" give "Link", "Link all link group layers" and "Link all layers". Without a group
// the middle entry is disabled but stays, so that the last one remains index 2.
void PageEditor::addLinkSubmenu(COptionMenu& menu, std::int32_t tag, const char* verb,
                                const char* scope, bool inGroup, const char* title) {
    auto* link = new COptionMenu(CRect(), this, tag);
    char text[64];
    link->addEntry(verb);
    std::snprintf(text, sizeof text, "%s all link group %s", verb, scope);
    link->addEntry(text, -1, inGroup ? CMenuItem::kNoFlags : CMenuItem::kDisabled);
    std::snprintf(text, sizeof text, "%s all %s", verb, scope);
    link->addEntry(text);
    addSubmenu(menu, link, title);
}

void PageEditor::popupContextMenu(COptionMenu* menu) {
    popupMidiLearnMenu(menu);
    // The choice (if any) has been handled. The learn menu is the frame's view: no entry of
    // another menu may hold it when the frame deletes its views.
    if (!contextMenu || menu == contextMenu) return;
    // Runs from the end because removing an entry moves the later ones down.
    for (std::int32_t i = menu->getNbEntries() - 1; i >= 0; --i)
        if (CMenuItem* item = menu->getEntry(i); item && item->getSubmenu() == contextMenu)
            menu->removeEntry(i);
}

// ---- Copies and links -----------------------------------------------------------------------

void PageEditor::copyLayerColumns(std::int32_t source, const Ids& targets, const Ids& columns,
                                  bool waveform) {
    // The source is checked once here because its ids are computed from it below; a selected layer
    // of -1 therefore copies nothing.
    if (!devicePlug || source < 0 || source >= profile.layers.count) return;
    if (waveform) {
        const LayerWaveform wave = devicePlug->getLayerWaveform(source);
        for (const std::int32_t target : targets)
            if (target != source)
                devicePlug->setLayerWaveform(target, wave.waveLo, wave.waveHi, wave.name);
    }
    for (const std::int32_t column : columns) {
        // Read once per column and written to each target but the source. Source 0 with targets
        // {0, 1, 2} and column 13 writes column 13 of layers 1 and 2 only.
        const float value = devicePlug->getParameter(profile.layers.id(source, column));
        for (const std::int32_t target : targets)
            if (target != source && target >= 0 && target < profile.layers.count)
                devicePlug->setParameterWithEdit(profile.layers.id(target, column), value, false);
    }
}

void PageEditor::linkLayerColumns(const Ids& targets, const Ids& columns, bool waveform,
                                  bool linked) {
    if (!devicePlug) return;
    // Sets each flag to the given state instead of toggling it, so targets that differed before
    // end up alike.
    for (const std::int32_t target : targets) {
        if (target < 0 || target >= profile.layers.count) continue;
        if (waveform) devicePlug->setParamLinked(profile.layerWaveform1 + target, linked);
        for (const std::int32_t column : columns)
            devicePlug->setParamLinked(profile.layers.id(target, column), linked);
    }
}

// ---- Menus ----------------------------------------------------------------------------------

void PageEditor::showLayerSectionMenu(std::int32_t section) {
    COptionMenu* menu = layerSectionParamMenu;
    const std::int32_t layer = selectedLayer();
    if (!menu || !devicePlug || layer < 0 || layer >= kLayers) return;
    // The section menu and the parameter menu share their copy tags. sharedCopyLinkCommand tells
    // them apart by this field, which controlModifierClicked sets to -1, so it must be set before
    // the menu pops up.
    layerSection = section;
    menu->removeAllEntry();
    addSubmenu(*menu,
               buildCopyTargetMenu(layer, profile.layerParamCopyMenuTag,
                                   profile.layerParamCopySingleMenuTag, true),
               "Copy section");
    bool waveform = false;
    const Ids columns = layerSectionColumns(profile, section, waveform);
    // The count decides which submenus appear: none linked offers only Link, all linked only
    // Unlink, and a mix offers both. With 2 of 6 columns linked, both are shown.
    std::int32_t linked = 0;
    for (const std::int32_t column : columns)
        if (devicePlug->isParamLinked(profile.layers.id(layer, column))) ++linked;
    if (waveform && devicePlug->isParamLinked(profile.layerWaveform1 + layer)) ++linked;
    const std::int32_t linkable = std::int32_t(columns.size()) + (waveform ? 1 : 0);
    const bool inGroup = devicePlug->getLayerLinkGroup(layer);
    if (linked < linkable)
        addLinkSubmenu(*menu, profile.layerSectionLinkMenuTag, "Link", "layers", inGroup,
                       "Link section");
    if (linked > 0)
        addLinkSubmenu(*menu, profile.layerSectionUnlinkMenuTag, "Unlink", "layers", inGroup,
                       "Unlink section");
    popupContextMenu(menu);
}

void PageEditor::showLayerMenu() {
    COptionMenu* menu = layerMenu;
    const std::int32_t layer = selectedLayer();
    if (!menu || !devicePlug || layer < 0 || layer >= kLayers) return;
    menu->removeAllEntry();
    // Must stay the first entry: the handler starts the reset on index 0 of this menu.
    menu->addEntry("Initialise layer");
    addSubmenu(
        *menu,
        buildCopyTargetMenu(layer, profile.layerCopyMenuTag, profile.layerCopySingleMenuTag, true),
        "Copy layer");
    const Ids columns = linkableLayerColumns(profile);
    std::int32_t linked = 0;
    for (const std::int32_t column : columns)
        if (devicePlug->isParamLinked(profile.layers.id(layer, column))) ++linked;
    if (devicePlug->isParamLinked(profile.layerWaveform1 + layer)) ++linked;
    const bool inGroup = devicePlug->getLayerLinkGroup(layer);
    // The extra one is the waveform, which is always part of a whole layer but not in the column
    // list.
    if (linked < std::int32_t(columns.size()) + 1)
        addLinkSubmenu(*menu, profile.layerLinkMenuTag, "Link", "layers", inGroup, "Link layer");
    if (linked > 0)
        addLinkSubmenu(*menu, profile.layerUnlinkMenuTag, "Unlink", "layers", inGroup,
                       "Unlink layer");
    popupContextMenu(menu);
}

// ---- Initialise and the drum-key menu -------------------------------------------------------

void PageEditor::initialiseLayer() {
    const std::int32_t layer = selectedLayer();
    if (!devicePlug || layer < 0 || layer >= profile.layers.count) return;
    // Stays open until the method returns, so the waveform set at the end falls into the same undo
    // step as the parameters.
    EditUndoGroup group(devicePlug, true);
    // Starts at the enable switch, so that one is reset too, while the use switch keeps its value.
    for (std::int32_t column = kUseLayerColumn + 1; column < profile.layers.stride; ++column) {
        const std::int32_t id = profile.layers.id(layer, column);
        devicePlug->setParameterWithEdit(id, devicePlug->getParameterDefault(id), false);
    }
    const LayerWaveform piano;  // a new layer's waveform
    devicePlug->setLayerWaveform(layer, piano.waveLo, piano.waveHi, piano.name);
}

void PageEditor::drumKeyMenuChosen(std::int32_t index) {
    // The menu acts on the row the table remembers for it; without a table the row is -1 and
    // nothing happens.
    const std::int32_t row = drumKitTable ? drumKitTable->getMenuRow() : -1;
    const PageIdRun& keys = profile.drumKeys;
    if (!devicePlug || row < 0 || row >= keys.count) return;
    // The smaller of the copy buffer and the key's column count, so neither is overrun when the
    // two differ.
    const auto columns =
        std::min<std::size_t>(copiedDrumKeyValues.size(), static_cast<std::size_t>(keys.stride));
    switch (index) {
        case 0:
            for (std::size_t i = 0; i < columns; ++i)
                copiedDrumKeyValues[i] =
                    devicePlug->getParameter(keys.id(row, static_cast<std::int32_t>(i)));
            // Marks the buffer as filled; paste accepts only a value that is a valid key number.
            copiedDrumKey = float(row);
            break;
        case 1: {
            // Written as a negated range so that NaN is refused as well, because both comparisons
            // are false for it.
            if (!(copiedDrumKey >= 0.0f && copiedDrumKey < float(keys.count))) return;
            EditUndoGroup group(devicePlug, true);
            for (std::size_t i = 0; i < columns; ++i)
                devicePlug->setParameterWithEdit(keys.id(row, static_cast<std::int32_t>(i)),
                                                 copiedDrumKeyValues[i], false);
            break;
        }
        case 2: {
            // The key's first two columns are its sound's bank and program.
            devicePlug->setParameter(profile.soundDumpBankParam,
                                     devicePlug->getParameter(keys.id(row, 0)));
            devicePlug->setParameter(profile.soundDumpProgParam,
                                     devicePlug->getParameter(keys.id(row, 1)));
            requestSoundDumpFromDevice();
            // Goes through valueChanged like a click on the control with that tag.
            CTagUpdate showSound(profile.firstPageTag + 1, 1.0f);
            valueChanged(&showSound);
            break;
        }
        default:
            break;
    }
}

// ---- The handler ----------------------------------------------------------------------------

bool PageEditor::sharedCopyLinkCommand(CControl* /*control*/, std::int32_t tag, float value) {
    // Returns true when the tag belongs to these commands, even if nothing could be done, and
    // false when the caller should look elsewhere.
    const PageProfile& p = profile;
    const bool sectionButton =
        tag >= p.layerSectionMenuFirstTag && tag < p.layerSectionMenuFirstTag + kSections;
    const bool known =
        sectionButton || tag == p.layerParamCopyMenuTag || tag == p.layerParamCopySingleMenuTag ||
        tag == p.layerParamLinkMenuTag || tag == p.layerSectionLinkMenuTag ||
        tag == p.layerSectionUnlinkMenuTag || tag == p.layerMenuButtonTag ||
        tag == p.layerMenuTag || tag == p.layerCopyMenuTag || tag == p.layerCopySingleMenuTag ||
        tag == p.layerLinkMenuTag || tag == p.layerUnlinkMenuTag || tag == p.drumKeyMenuTag;
    if (!known) return false;
    if (!devicePlug) return true;

    if (sectionButton) {
        // A value of 0 opens nothing but still counts as handled. The section is the tag's offset:
        // the first tag plus 2 opens section 2, the filter.
        if (value != 0.0f) showLayerSectionMenu(tag - p.layerSectionMenuFirstTag);
        return true;
    }
    if (tag == p.layerMenuButtonTag) {
        if (value != 0.0f) showLayerMenu();
        return true;
    }

    const std::int32_t index = menuEntryIndex(value);
    // "All" means the layers the sound has now, not the kLayers possible ones.
    const std::int32_t layers = soundLayerCount();
    const auto layerInGroup = [&](std::int32_t l) { return devicePlug->getLayerLinkGroup(l); };
    const std::int32_t layer = selectedLayer();
    const PageIdRun& run = p.layers;

    bool linkChange = false;
    if (tag == p.layerParamCopyMenuTag || tag == p.layerParamCopySingleMenuTag) {
        const bool single = tag == p.layerParamCopySingleMenuTag;
        const Ids targets = copyTargets(single, index, layers, layerInGroup);
        // A section from 0 up means the choice came from a section menu and the source is the
        // selected layer. Below 0 it came from a parameter's or waveform's menu, and the source is
        // the layer that contextParam belongs to.
        if (layerSection >= 0 && layerSection < kSections) {
            bool waveform = false;
            const Ids columns = layerSectionColumns(p, layerSection, waveform);
            EditUndoGroup group(devicePlug, true);
            copyLayerColumns(layer, targets, columns, waveform);
        } else if (layerSection < 0 && run.contains(contextParam)) {
            const std::int32_t column = run.column(contextParam);
            if (column != kUseLayerColumn && column != kLayerEnableColumn) {
                // One column to a single layer is one edit and needs no group; the outer menu's
                // choices can write several layers and are grouped into one step.
                EditUndoGroup group(devicePlug, !single);
                copyLayerColumns(run.object(contextParam), targets, {column}, false);
            }
        } else if (layerSection < 0 && isLayerWaveformTag(contextParam)) {
            // The waveform of the layer the menu was opened on goes to the other targets.
            EditUndoGroup group(devicePlug, !single);
            copyLayerColumns(contextParam - p.layerWaveform1, targets, {}, true);
        }
    } else if (tag == p.layerCopyMenuTag || tag == p.layerCopySingleMenuTag) {
        const Ids targets =
            copyTargets(tag == p.layerCopySingleMenuTag, index, layers, layerInGroup);
        EditUndoGroup group(devicePlug, true);
        copyLayerColumns(layer, targets, linkableLayerColumns(p), true);
    } else if (tag == p.layerParamLinkMenuTag) {
        const bool waveform = isLayerWaveformTag(contextParam);
        const bool linkable = waveform || (run.contains(contextParam) &&
                                           run.column(contextParam) > kLayerEnableColumn);
        if (linkable) {
            const std::int32_t own =
                waveform ? contextParam - p.layerWaveform1 : run.object(contextParam);
            const Ids targets = linkTargets(index, own, layers, layerInGroup);
            // The new state is the opposite of the clicked parameter's and goes to every target.
            // If layer 1 is linked and layer 2 is not, "all layers" chosen on layer 1 unlinks
            // both, which matches the verb the menu showed.
            const bool linked = !devicePlug->isParamLinked(contextParam);
            linkLayerColumns(targets, waveform ? Ids{} : Ids{run.column(contextParam)}, waveform,
                             linked);
            linkChange = true;
        }
    } else if (tag == p.layerSectionLinkMenuTag || tag == p.layerSectionUnlinkMenuTag) {
        if (layerSection >= 0 && layerSection < kSections) {
            bool waveform = false;
            const Ids columns = layerSectionColumns(p, layerSection, waveform);
            // The direction comes from the tag and not from a current flag, because a section can
            // be partly linked and then offers both menus.
            linkLayerColumns(linkTargets(index, layer, layers, layerInGroup), columns, waveform,
                             tag == p.layerSectionLinkMenuTag);
            linkChange = true;
        }
    } else if (tag == p.layerLinkMenuTag || tag == p.layerUnlinkMenuTag) {
        linkLayerColumns(linkTargets(index, layer, layers, layerInGroup), linkableLayerColumns(p),
                         true, tag == p.layerLinkMenuTag);
        linkChange = true;
    } else if (tag == p.layerMenuTag) {
        // The other entries of this menu open submenus, whose choices arrive under their own tags.
        if (index == 0) initialiseLayer();
    } else if (tag == p.drumKeyMenuTag) {
        drumKeyMenuChosen(index);
    }
    // Links change the marks; everything else may have added an undo step.
    if (linkChange)
        linkDisplayChanged.testAndSet();
    else
        updateUndoButtons();
    return true;
}
