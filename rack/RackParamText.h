#pragma once
// Display texts of the rack's parameters: the names and value texts that hosts, the editor's
// controls, tables, menus and tooltips show where the generic unit formatting of the plug-in base
// is not enough (MIDI channels with "STAK", pitch-bend ranges, pitch tables, FX buses, note
// names, delay-time curves, the insert-effect parameters, program and wave names, and the control
// tags that carry names or live values).
//
// The functions work over what the rack plug-in object supplies through RackTextModel; they
// never lock anything themselves. Every function writes at most `size` bytes (always terminated)
// and leaves the buffer untouched when it has nothing to say for an id. Numbers are written
// without regard to the process locale.

#include <cstddef>
#include <cstdint>
#include <string>

#include "device/Banks.h"
#include "device/DeviceTexts.h"

namespace tobrace {

// Names of sounds in the banks: the plug-in object answers from its device id's user banks and
// the factory-banks resource (see rackUserBankProgramName and DeviceTexts' factoryProgramName).
class RackProgramNames {
public:
    virtual ~RackProgramNames() = default;
    // Name of sound `program` of `bank`; "" when unknown.
    virtual std::string getProgramName(std::int32_t bank, std::int32_t program) const = 0;
};

// The insert-effect algorithms' own parameter descriptions and their display-code texts, which
// live with the algorithm table (device/InsertFX*). `algorithm` is 0-39 and `index` a parameter
// of it (0 .. count - 1) whenever these are called from here.
class RackInsertFXTexts {
public:
    virtual ~RackInsertFXTexts() = default;
    // Name of the algorithm's parameter ("Decay", "Mid 1 Freq").
    virtual std::string insertFXParamName(std::int32_t algorithm, std::int32_t index) const = 0;
    // The parameter's plain value for a normalised value, by its own range and kind.
    virtual float insertFXParamToPlain(std::int32_t algorithm, std::int32_t index,
                                       float normalized) const = 0;
    // Value text of the parameter at a plain value, by its display code.
    virtual void formatInsertFXParamValue(std::int32_t algorithm, std::int32_t index, float plain,
                                          char* text, std::size_t size) const = 0;
};

// Everything else the texts read from the model.
class RackTextModel : public RackProgramNames, public RackInsertFXTexts {
public:
    // Current plain value of a device parameter (0 .. kNumParams - 1) or of an insert-effect
    // block id (kIFXAlgo1Param1 .. kSIFXAlgo40Param32).
    virtual float plainValueOf(std::int32_t id) const = 0;
    // Layer 0-15: its name and the name of its waveform.
    virtual std::string layerName(std::int32_t layer) const = 0;
    virtual std::string layerWaveName(std::int32_t layer) const = 0;
    virtual std::string performanceName() const = 0;
    virtual std::string soundName() const = 0;
    virtual std::string drumKitName() const = 0;
    // The layer the editor has selected (0-15), or -1 when there is no editor.
    virtual std::int32_t selectedLayer() const = 0;
    // The "Sysex Throttle" setting in milliseconds.
    virtual double sysexThrottleMs() const = 0;
    // Last value of a live controller tag: kPitchBend (-8192 .. 8191), kModWheel, kCtrl1-kCtrl4.
    virtual std::int32_t liveControllerValue(std::int32_t tag) const = 0;
};

// Value text of device parameter `id` at the normalised value `normalized`, for the parameters
// whose device meaning needs more than the generic unit text. `shortForm` picks the short label
// set where a parameter has two. Answers false, leaving the buffer untouched, for every other
// id: the caller then uses the plug-in base's generic formatting.
bool formatRackParamValue(const RackTextModel& model, std::int32_t id, float normalized,
                          bool shortForm, char* text, std::size_t size);

// Value text of the ids beyond the device parameters: insert-effect block ids, waveform, patch-
// name and layer-name tags, the object names, the selected layer, the SysEx throttle and the live
// controllers. Answers false, leaving the buffer untouched, for any other id (device parameters
// included) and for the selected-layer tag while no layer is selected.
bool formatRackTagText(const RackTextModel& model, std::int32_t id, char* text, std::size_t size);

// Name of a parameter: block ids the algorithm parameter's name, waveform tags
// "Layer <n> Waveform", device parameters the table's name. False, buffer untouched, otherwise.
bool rackParamName(const RackInsertFXTexts& insertFX, std::int32_t id, char* text,
                   std::size_t size);

// ---- Program and wave names ------------------------------------------------------------------

// Bank 1 and 96-127 are the device's user banks (kept in the bank lists); every other bank is a
// factory bank named in the factory-banks resource.
bool isUserSoundBank(std::int32_t bank);

// Name of sound `program` in the user bank numbered `bank` of a bank list (any sequence of banks
// with `number` and `sounds[i].name`); "" when there is no such bank or slot.
template <class BankList>
std::string rackUserBankProgramName(const BankList& banks, std::int32_t bank,
                                    std::int32_t program) {
    return bankListSoundName(banks, bank, program);
}

}  // namespace tobrace
