// The rack's part of the value display: the parts' values reach the part, part-edit and
// MIDI-enable tables and the part envelope graphs, and the part table's link columns follow
// the model; the remembered sound submenus follow the parts' banks. Everything else is the
// shared display (PageEditorShowValue.cpp).
//
// "Converted" means through the framework (integer kinds become plain values or step numbers);
// "direct" means every control of the tag gets the value unchanged.

#include <cstdint>

#include "core/ValueCurve.h"
#include "rack/Plug.h"
#include "rack/RackParamIds.h"
#include "rack/pages/PlugEd.h"
#include "tables/MIDIEnableTable.h"
#include "tables/TobraceTable.h"
#include "widgets/CJSONMenu.h"
#include "widgets/EnvelopeGraph.h"

namespace tobrace {

namespace {

constexpr std::int32_t kPartStride = 50;
constexpr std::int32_t kLastPartParam = kPart1MIDIChan + kPartStride * PlugEd::kParts - 1;

// Part columns (id - kPart1MIDIChan).
constexpr std::int32_t kPartEnableColumn = kPart1Enable - kPart1MIDIChan;
constexpr std::int32_t kPartBankColumn = kPart1Bank - kPart1MIDIChan;
constexpr std::int32_t kPartProgColumn = kPart1Prog - kPart1MIDIChan;
constexpr std::int32_t kPartFXBusColumn = kPart1FXBus - kPart1MIDIChan;
constexpr std::int32_t kPartFirstReceiveColumn = kPart1ProgRcv - kPart1MIDIChan;
constexpr std::int32_t kPartLastReceiveColumn = kPart1Ctrl4Rcv - kPart1MIDIChan;
constexpr std::int32_t kPartAmpEnvColumn = kPart1AEnvAtk - kPart1MIDIChan;  // 3 columns
constexpr std::int32_t kPartFilterEnvColumn = kPartAmpEnvColumn + 3;        // 3 columns

// The part table's own value columns: channel, volume, pan, FX bus.
constexpr bool isPartTableColumn(std::int32_t c) {
    return c == 0 || c == 3 || c == 4 || c == kPartFXBusColumn;
}

// Part columns shown by menus: pitch table, bend ranges, LFO/noise sync, pressure and glide
// modes, FX bus.
constexpr bool isPartMenuColumn(std::int32_t c) {
    return c == 34 || c == 35 || c == 36 || c == 38 || c == 43 || c == 44 || c == kPartFXBusColumn;
}

}  // namespace

// ---- The dispatch -----------------------------------------------------------------------------

PageEditor::ProductShown PlugEd::showProductValue(std::int32_t tag, float value) {
    if (tag >= kPart1MIDIChan && tag <= kLastPartParam)
        return showPartValue(tag, value) ? ProductShown::Done : ProductShown::ThenCommonEnd;
    if (tag >= kPart1LinkGrp && tag < kPart1LinkGrp + kParts) {
        const std::int32_t p = tag - kPart1LinkGrp;
        if (partTable && rackPlug)
            partTable->setCellValue(p, tag, rackPlug->getPartLinkGroup(p) ? 1.0f : 0.0f);
        return ProductShown::ThenCommonEnd;
    }
    if (tag >= kPart1ParamLink && tag < kPart1ParamLink + kParts) {
        const std::int32_t e = tag - kPart1ParamLink;
        if (partTable && rackPlug && focusPartParam >= 0)
            partTable->setCellValue(
                e, tag, rackPlug->isParamLinked(focusPartParam + kPartStride * e) ? 1.0f : 0.0f);
        return ProductShown::ThenCommonEnd;
    }
    return ProductShown::NotProducts;
}

// ---- Parts --------------------------------------------------------------------------------------

bool PlugEd::showPartValue(std::int32_t tag, float value) {
    const std::int32_t p = (tag - kPart1MIDIChan) / kPartStride;
    const std::int32_t c = (tag - kPart1MIDIChan) % kPartStride;
    const auto plain = [&] { return rackPlug ? rackPlug->normalizedToPlain(tag, value) : value; };

    if (c == kPartEnableColumn) {
        // Enable values 2 and 3 (0.5 and 0.75) are the muted and the soloed part.
        if (partTable) {
            partTable->setCellValue(p, tag, value != 0.0f ? 1.0f : 0.0f);
            partTable->setCellValue(p, kPart1Mute + p, value == 0.5f ? 1.0f : 0.0f);
            partTable->setCellValue(p, kPart1Solo + p, value == 0.75f ? 1.0f : 0.0f);
        }
    } else if (isPartTableColumn(c)) {
        if (partTable) partTable->setCellValue(p, tag, c == kPartFXBusColumn ? plain() : value);
    } else if (c >= kPartFirstReceiveColumn && c <= kPartLastReceiveColumn) {
        if (MIDIEnableTable* table = midiEnableTables[static_cast<std::size_t>(p)])
            table->setCellValue(c - kPartFirstReceiveColumn, tag, value);
    } else if (c >= kPartAmpEnvColumn && c < kPartFilterEnvColumn + 3) {
        const std::size_t graph = c < kPartFilterEnvColumn ? 0 : 1;
        if (EnvelopeGraph* envelope = partEnvGraphs[graph][static_cast<std::size_t>(p)]) {
            envelope->refreshPositions.testAndSet();
            envelope->setDirty(true);
        }
    } else if (c == kPartBankColumn || c == kPartProgColumn) {
        // The part's sound name is looked up again.
        if (partTable) partTable->setCellValue(p, kPart1PatchName + p, 0.0f);
        VGEditor::setParameter(kPart1PatchName + p, 0.0f);
        if (c == kPartBankColumn && soundMenu && soundSubMenusRestored)
            lastSoundSubMenu[static_cast<std::size_t>(p)] =
                soundSubMenuOfBank(*soundMenu, truncToInt32(plain()));
    }

    const bool menuColumn = isPartMenuColumn(c);
    if (kPart1MIDIChan + c == focusPartParam) {
        const float shown = menuColumn ? plain() : value;
        for (TobraceTable* table : {partTable, partEditTable})
            if (table) table->setCellValue(p, tag, shown);
    }

    if (c == kPartEnableColumn) return false;
    if (menuColumn)
        QorEd::showParameterValue(tag, value);
    else
        showDirect(tag, value);
    return true;
}

}  // namespace tobrace
