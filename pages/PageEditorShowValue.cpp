// The value display: where a changed value goes once the framework's idle hands it over.
//
// Besides the controls that bear a tag, a value may belong in a cell of the layer or drum-kit
// table, in an envelope graph or on a keyboard key, and some displays follow others (the link
// column, the remembered drum-key submenus, the selected layer, the modulation range fields).
// Each call touches only what its tag names. A product shows its own objects first (the rack's
// parts, showProductValue).
//
// "Converted" means through the framework (integer kinds become plain values or step numbers);
// "direct" means every control of the tag gets the value unchanged.

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/ValueCurve.h"
#include "device/DevicePlug.h"
#include "device/InsertFX.h"
#include "device/MIDIMap.h"
#include "faces/iControlWrapper.h"
#include "kit/gui/CControl.h"
#include "kit/gui/CViewContainer.h"
#include "pages/PageEditor.h"
#include "tables/nTable.h"
#include "widgets/CJSONMenu.h"
#include "widgets/CTTText.h"
#include "widgets/EnvelopeGraph.h"
#include "widgets/Keyboard.h"

namespace {

constexpr std::int32_t kKeys = 128;
constexpr std::int32_t kControllers = 5;  // the modulation wheel and controls 1-4

// Layer columns whose cells are buttons or menus (their values are shown converted); both
// products order their layer columns alike.
constexpr std::array<std::int32_t, 32> kConvertedLayerColumnList = {
    1,  5,  15, 16, 21, 22, 25, 26, 29, 31, 35,  37,  39,  41,  43,  45,
    47, 51, 53, 54, 55, 69, 70, 84, 85, 99, 100, 101, 106, 108, 110, 111};
constexpr std::int32_t kLayerColumns = 112;

constexpr std::array<bool, kLayerColumns> convertedLayerColumns() {
    std::array<bool, kLayerColumns> columns{};
    for (const std::int32_t c : kConvertedLayerColumnList)
        columns[static_cast<std::size_t>(c)] = true;
    return columns;
}
constexpr auto kConvertedLayerColumns = convertedLayerColumns();

// The time and level parameters of envelope e (0-2) occupy 9 columns from this + 15·e.
constexpr std::int32_t kLayerEnvColumn = 57;

// Insert-effect parameter kinds shown by buttons and menus (converted).
constexpr bool isInsertFXChoiceKind(std::int32_t kind) {
    switch (kind) {
        case 14:
        case 18:
        case 19:
        case 20:
        case 21:
        case 23:
        case 24:
        case 27:
        case 28:
        case 29:
        case 33:
            return true;
        default:
            return false;
    }
}

bool inRuns(std::span<const PageIdRun> runs, std::int32_t tag) {
    return std::any_of(runs.begin(), runs.end(),
                       [tag](const PageIdRun& run) { return run.contains(tag); });
}

// The face of the setup page's save-default rows: lit once the file was written.
constexpr std::uint32_t kSavedFace = 0xff162e40u;
constexpr std::uint32_t kUnsavedFace = 0xff141414u;

CColor colourOf(std::uint32_t argb) {
    return CColor(static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                  static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24));
}

// A registered control's parameter text (the wrapped view's for a wrapper), or null.
CTTText* parameterTextOf(CControl* control) {
    if (auto* wrapper = dynamic_cast<iControlWrapper*>(control))
        return dynamic_cast<CTTText*>(wrapper->getWrappedControl());
    return dynamic_cast<CTTText*>(control);
}

}  // namespace

// ---- The dispatch -----------------------------------------------------------------------------

void PageEditor::showParameterValue(std::int32_t tag, float value) {
    if (plug) plug->stateModified.store(1);
    if (tag == profile.numLayersParam) {
        const std::int32_t n = std::clamp(truncToInt32(plainOf(tag, value)), 1, kLayers);
        if (selectedLayer() >= n) {
            setSelectedLayer(n - 1);
            VGEditor::setParameter(profile.selectedLayerTag, static_cast<float>(n - 1));
        }
        focusLayerChanged.testAndSet();
        showDirect(tag, static_cast<float>(n - 1));
        return;
    }
    switch (showProductValue(tag, value)) {
        case ProductShown::Done:
            return;
        case ProductShown::ThenCommonEnd:
            showOtherValue(tag, value);
            return;
        case ProductShown::NotProducts:
            break;
    }
    if (profile.drumKeys.contains(tag)) {
        showDrumKeyValue(tag, value);
    } else if (showLinkValue(tag)) {
        // then the common end
    } else if (inRuns(profile.shownAsTheyCome, tag)) {
        VGEditor::setParameter(tag, value);
        return;
    } else if (profile.insertFXBlocks.contains(tag)) {
        const std::int32_t row = profile.insertFXBlocks.column(tag);
        const std::int32_t algorithm = insertFXAlgorithmOfRow(row);
        const std::int32_t kind =
            getInsertFXDisplayCode(algorithm, row - insertFXAlgorithmStart(algorithm));
        if (isInsertFXChoiceKind(kind))
            QorEd::showParameterValue(tag, value);
        else
            showDirect(tag, value);
        return;
    } else if (inRuns(profile.shownWithUndo, tag)) {
        showDirect(tag, value);
        return;
    } else if (showLayerValue(tag, value)) {
        return;
    }
    showOtherValue(tag, value);
}

void PageEditor::showDirect(std::int32_t tag, float value) {
    VGEditor::setParameter(tag, value);
    updateUndoButtons();
}

float PageEditor::plainOf(std::int32_t tag, float value) const {
    return devicePlug ? devicePlug->normalizedToPlain(tag, value) : value;
}

// ---- Drum keys and link columns ---------------------------------------------------------------

void PageEditor::showDrumKeyValue(std::int32_t tag, float value) {
    nTable* table = drumKitTableView();
    if (!table) return;
    const std::int32_t k = profile.drumKeys.object(tag);
    const std::int32_t c = profile.drumKeys.column(tag);
    const float plain = plainOf(tag, value);
    table->setCellValue(k, tag, c == profile.drumKeyFXBusColumn ? plain : value);
    // The key's sound name is looked up again after a bank or program change.
    if (c == profile.drumKeyBankColumn || c == profile.drumKeyBankColumn + 1)
        table->setCellValue(k, profile.drumKeyNameFirstTag + k, 0.0f);
    if (c == profile.drumKeyBankColumn && soundDrumKeyMenu && drumKeySubMenusRestored)
        lastSoundDrumKeySubMenu[static_cast<std::size_t>(k)] =
            soundSubMenuOfBank(*soundDrumKeyMenu, truncToInt32(plain));
}

bool PageEditor::showLinkValue(std::int32_t tag) {
    nTable* table = layerTableView();
    if (tag >= profile.layerLinkGroup1 && tag < profile.layerLinkGroup1 + kLayers) {
        const std::int32_t l = tag - profile.layerLinkGroup1;
        if (table && devicePlug)
            table->setCellValue(l, tag, devicePlug->getLayerLinkGroup(l) ? 1.0f : 0.0f);
        return true;
    }
    if (tag >= profile.layerParamLink1 && tag < profile.layerParamLink1 + kLayers) {
        const std::int32_t e = tag - profile.layerParamLink1;
        if (table && devicePlug && focusLayerParam >= 0) {
            // The waveform focus shows each layer's waveform link.
            const std::int32_t id = focusLayerParam == profile.layerWaveform1
                                        ? profile.layerWaveform1 + e
                                        : focusLayerParam + profile.layers.stride * e;
            table->setCellValue(e, tag, devicePlug->isParamLinked(id) ? 1.0f : 0.0f);
        }
        return true;
    }
    return false;
}

// ---- Layers and the tags past the device parameters -------------------------------------------

bool PageEditor::showLayerValue(std::int32_t tag, float value) {
    nTable* table = layerTableView();
    if (profile.layers.contains(tag)) {
        const std::int32_t l = profile.layers.object(tag);
        const std::int32_t c = profile.layers.column(tag);
        const bool converted =
            c < kLayerColumns && kConvertedLayerColumns[static_cast<std::size_t>(c)];
        if (c == profile.layerEnableColumn && table) {
            // Enable values 2 and 3 (0.5 and 0.75) are the muted and the soloed layer.
            table->setCellValue(l, tag, value != 0.0f ? 1.0f : 0.0f);
            table->setCellValue(l, profile.layerMute1 + l, value == 0.5f ? 1.0f : 0.0f);
            table->setCellValue(l, profile.layerSolo1 + l, value == 0.75f ? 1.0f : 0.0f);
        }
        const std::int32_t envelopeOffset = c - kLayerEnvColumn;
        if (envelopeOffset >= 0 && envelopeOffset % 15 < 9 && envelopeOffset / 15 < 3) {
            const auto e = static_cast<std::size_t>(envelopeOffset / 15);
            const auto& graphs = layerEnvGraphs[static_cast<std::size_t>(l)];
            if (e < graphs.size() && graphs[e]) {
                graphs[e]->refreshPositions.testAndSet();
                graphs[e]->setDirty(true);
            }
        }
        if (table && profile.layers.first + c == focusLayerParam)
            table->setCellValue(l, tag, converted ? plainOf(tag, value) : value);
        if (converted)
            QorEd::showParameterValue(tag, value);
        else
            showDirect(tag, value);
        return true;
    }
    if (tag >= profile.layerName1 && tag < profile.layerName1 + kLayers) {
        // The selected layer's name display follows.
        if (table) table->setCellValue(tag - profile.layerName1, tag, 0.0f);
        showDirect(profile.selectedLayerTag, static_cast<float>(selectedLayer()));
        return true;
    }
    // The modulation wheel and controls 1-4 follow the pitch-bend fader's tag.
    if (tag > profile.pitchBendTag && tag <= profile.pitchBendTag + kControllers) {
        const std::int32_t v = std::clamp(truncToInt32(value), 0, 127);
        showDirect(tag, MIDIMap::controllerValue(v));
        return true;
    }
    const std::int32_t key0 = devicePlug ? devicePlug->modelProduct().guiKey0Tag : -1;
    if (key0 >= 0 && tag >= key0 && tag < key0 + kKeys && keyboard) {
        if (Key* key = keyboard->keyForNote(tag - key0); key && key->getTag() == tag) {
            key->setLit(value != 0.0f);
            key->setDirty(true);
        }
    }
    return false;
}

// ---- The common end ---------------------------------------------------------------------------

void PageEditor::showOtherValue(std::int32_t tag, float value) {
    nTable* table = layerTableView();
    if (isLayerWaveformTag(tag) && focusLayerParam == profile.layerWaveform1 && table)
        table->setCellValue(tag - profile.layerWaveform1, tag, value);

    if (tag == profile.pitchBendTag) {
        VGEditor::setParameter(tag, pitchBendPosition(truncToInt32(value)));
        return;
    }
    if (tag == profile.saveDefaultButtons[0] || tag == profile.saveDefaultButtons[1]) {
        CControl* button = tag == profile.saveDefaultButtons[0] ? firstSaveDefaultButton()
                                                                : saveDefaultSoundButton;
        if (auto* row = button ? dynamic_cast<CViewContainer*>(button->getParentView()) : nullptr) {
            row->setTransparency(false);
            row->setBackgroundColor(colourOf(value != 0.0f ? kSavedFace : kUnsavedFace));
        }
        VGEditor::setParameter(tag, value);
        return;
    }
    if (tag == profile.selectedLayerTag) {
        // The table reports a selection to the editor, which shows it again: a row that is
        // selected alone already is left, so the two never echo each other.
        const std::int32_t row = selectedLayer();
        if (table && (!table->isRowSelected(row) || table->countSelectedRows() != 1))
            table->selectRow(row);
        QorEd::showParameterValue(tag, value);
    } else if (std::find(profile.algorithmMenus.begin(), profile.algorithmMenus.end(), tag) !=
               profile.algorithmMenus.end()) {
        // Page 0 of the insert section stands for "no algorithm" (-1).
        VGEditor::setParameter(tag, plainOf(tag, value) + 1.0f);
    } else if (inRuns(profile.shownDeviceParams, tag)) {
        VGEditor::setParameter(tag, value);
    } else {
        QorEd::showParameterValue(tag, value);
    }
    showModRangeFields(tag);
}

void PageEditor::showModRangeFields(std::int32_t tag) {
    if (!devicePlug) return;
    for (std::size_t side = 0; side < profile.modDestParams.size(); ++side) {
        const std::int32_t algorithmTag = profile.insertAlgoTags[side];
        const std::int32_t destTag = profile.modDestParams[side];
        const std::int32_t fields[] = {profile.modRangeTags[2 * side],
                                       profile.modRangeTags[2 * side + 1]};
        if (tag != algorithmTag && tag != destTag) continue;
        const std::int32_t algorithm = truncToInt32(devicePlug->getParameterPlain(algorithmTag));
        // No algorithm (-1): the fields' entry mode stays as it is.
        if (algorithm >= 0) {
            const std::int32_t a = algorithm % kNumInsertFXAlgorithms;
            const std::int32_t dest = truncToInt32(devicePlug->getParameterPlain(destTag));
            // A destination past the algorithm's parameters is none: no plain value to type.
            const std::int32_t d = dest >= 0 && dest < getInsertFXParamCount(a)
                                       ? insertFXAlgorithmStart(a) + dest
                                       : -1;
            const bool numeric = d >= 0 && static_cast<std::size_t>(d) < insertFXRowKinds.size() &&
                                 insertFXRowKinds[static_cast<std::size_t>(d)];
            for (const std::int32_t field : fields) {
                for (std::int32_t i = findNextControlIndex(field, -1); i >= 0;
                     i = findNextControlIndex(field, i)) {
                    if (CTTText* text = parameterTextOf(getControl(i)))
                        text->setNumberSplit(numeric);
                }
            }
        }
        for (const std::int32_t field : fields)
            QorEd::showParameterValue(field, devicePlug->getParameter(field));
        if (tag == algorithmTag)
            QorEd::showParameterValue(destTag, devicePlug->getParameter(destTag));
    }
}
