// The rack's part of the value texts and typed entry (the rest is shared,
// pages/PageEditorValueText.cpp): the bank manager's detail tags, the parts' typed
// channels, key ranges and delays, the tags whose text keeps its case, and the default files.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>

#include "core/ValueCurve.h"
#include "pages/TypedEntry.h"
#include "rack/Plug.h"
#include "rack/pages/PlugEd.h"
#include "tables/BankTable.h"
#include "tables/PatchTable.h"

namespace tobrace {

namespace {

// Part parameters: first id, ids per part, 16 parts.
constexpr PageIdRun kPartRun = {kPart1MIDIChan, 50, 16};

constexpr std::int32_t partColumn(std::int32_t part1Id) {
    return part1Id - kPartRun.first;
}

// A delay typed in milliseconds (0 - 2000) as the delay offset's plain value: 1 ms steps to 50,
// then 5, 25, 50 and 100 ms steps (2000 ms is 127).
std::optional<std::int32_t> delayOffsetFromMs(const char* text) {
    const std::optional<double> typed = typedNumber(text);
    if (!typed) return std::nullopt;
    const std::int32_t t = truncToInt32(std::clamp(*typed, 0.0, 2000.0));
    const auto steps = [t](std::int32_t base, std::int32_t from, double width) {
        return base + static_cast<std::int32_t>(std::lround((t - from) / width));
    };
    if (t <= 50) return t;
    if (t <= 300) return steps(50, 50, 5.0);
    if (t <= 500) return steps(100, 300, 25.0);
    if (t <= 900) return steps(108, 500, 50.0);
    return steps(116, 900, 100.0);
}

// The part columns whose text keeps its case (transpositions, tunings, the pitch table, the
// delay).
constexpr std::int32_t kKeepCasePartColumns[] = {
    partColumn(kPart1SemiShift), partColumn(kPart1FineTune), partColumn(kPart1OctShift),
    partColumn(kPart1PitchTable), partColumn(kPart1DelayOffset)};

constexpr PageIdRun single(std::int32_t tag, std::int32_t count = 1) {
    return {tag, 1, count};
}

// Tags whose text keeps the case the model gives it (names, note names, units with lower-case
// letters).
constexpr PageProfile::TagRun kKeepCaseTags[] = {
    {single(kIFXAlgo1Param1, kSIFXAlgo40Param32 - kIFXAlgo1Param1 + 1)},
    {single(kPart1PatchName, 16)},
    {single(kLayer1Name, 16)},
    {single(kDrumKey1PatchName, 64)},
    {{kLayer1UseLayer, 112, 16}},  // every layer parameter
    {kPartRun, kKeepCasePartColumns},
    {single(kFXModDestMin, 2)},  // and kFXModDestMax
    {single(kFXChorusLFORate)},
    {single(kFXChorusDepth)},
    {single(kFXChorusCenter)},
    {single(kFXReverbDecay)},
    {single(kFXReverbHFDamp)},
    {single(kFXReverbHFBW)},
    {single(kSysFineTune)},
    {single(kSysTempo)},
    {single(kSFXModDestMin, 2)},  // and kSFXModDestMax
    {single(kGUISelectedLayer)},
    {single(kPerformanceName, 3)},  // kSoundName, kDrumKitName
};
static_assert(kFXModDestMax == kFXModDestMin + 1 && kSFXModDestMax == kSFXModDestMin + 1);
static_assert(kSoundName == kPerformanceName + 1 && kDrumKitName == kPerformanceName + 2);

}  // namespace

std::span<const PageProfile::TagRun> PlugEd::keepCaseTags() {
    return kKeepCaseTags;
}

bool PlugEd::bankDetailSource(std::int32_t tag, BankDetailSource& source) {
    if (tag < kBankMgrBankName || tag > kBankMgrSoundIsDrumKit) return false;
    source.detail = static_cast<BankDetail>(tag - kBankMgrBankName);
    source.table = tag == kBankMgrBankName   ? static_cast<nTable*>(bankTable)
                   : tag == kBankMgrPerfName ? static_cast<nTable*>(perfTable)
                                             : static_cast<nTable*>(soundTable);
    source.bank = selectedBankIndex;
    return true;
}

bool PlugEd::productValueFromText(std::int32_t tag, const char* text) {
    if (!kPartRun.contains(tag)) return false;
    // A text that stands for nothing leaves the value as it is (and is still handled here).
    const auto setTo = [this, tag](std::optional<std::int32_t> plain) {
        if (plain) setPlain(tag, static_cast<float>(*plain));
        return true;
    };
    const std::int32_t c = kPartRun.column(tag);
    if (c == partColumn(kPart1MIDIChan)) return setTo(typedChannel(text, profile.baseChannelWord));
    if (c == partColumn(kPart1KeyRangeLo) || c == partColumn(kPart1KeyRangeHi))
        return setTo(typedNote(text, 21, 108));
    if (c == partColumn(kPart1DelayOffset)) return setTo(delayOffsetFromMs(text));
    return false;
}

std::string PlugEd::defaultFilePath(DumpObject object) {
    if (!rackPlug) return {};
    return object == DumpObject::Performance ? rackPlug->getDefaultPerformancePath()
                                             : rackPlug->getDefaultSoundPath();
}

}  // namespace tobrace
