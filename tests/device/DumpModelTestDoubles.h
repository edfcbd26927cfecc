#pragma once
// Test doubles for the dump code: an insert-effect mapping with a few algorithms' slot orders and
// block parameters of 128 steps, a table model that also takes normalised values and records
// which ids a parse touched, and plain link flags.

#include <array>
#include <cstdint>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "DumpTestModel.h"
#include "device/DumpInsertFX.h"
#include "device/LinkSysexContainer.h"

// Algorithm names as the device lists them.
inline constexpr const char* kTestAlgorithmNames[kInsertFXAlgorithmCount] = {
    "Parametric EQ", "Hall Reverb",   "Large Room",    "Small Room",    "Large Plate",
    "Small Plate",   "NonLinReverb1", "NonLinReverb2", "Gated Reverb",  "Stereo Chorus",
    "8-VoiceChorus", "REV~Chorus",    "Rev~Flanger",   "REV~Phaser",    "Chorus~REV",
    "Flanger~REV",   "Phaser~REV",    "EQ~REV",        "Spinner~Rev",   "DDL~Chorus",
    "DDL~Flanger",   "DDL~Phaser",    "DDL~EQ",        "Multi-Tap DDL", "Dist~Chorus",
    "Dist~Flanger",  "Dist~Phaser",   "Dist~AutoWah",  "ResVCF~DDL",    "Dist~VCF~DDL",
    "Pitch Detuner", "Chatter Box",   "Formant Morph", "RotarySpeaker", "Tunable Spkr",
    "Guitar Amp",    "Dist~DDL~Trem", "Comp~Dist~DDL", "EQ~Comp~Gate",  "EQ~Chorus~DDL",
};

inline constexpr int kTestGatedReverb = 8;
inline constexpr int kTestStereoChorus = 9;
inline constexpr int kTestEightVoiceChorus = 10;
inline constexpr int kTestRotarySpeaker = 33;
inline constexpr int kTestGuitarAmp = 35;

// Block parameter j spans 128 steps: 0 .. 128 for even j, -64 .. 64 for odd j, so that
// normalised values in 1/128 steps survive a write and a read exactly.
class TestInsertFXMapping : public InsertFXParameterMapping {
public:
    static constexpr int kCounts[kInsertFXAlgorithmCount] = {
        12, 21, 21, 21, 12, 12, 21, 21, 17, 5,  13, 13, 15, 13, 12, 14, 13, 16, 16, 22,
        23, 22, 25, 23, 26, 27, 26, 13, 19, 31, 16, 20, 25, 32, 14, 31, 31, 32, 23, 32};
    // Slot 2 stays empty, the last parameter in slot 17.
    static constexpr std::int8_t kGatedReverb[] = {6, 7,  8,  9,  10, 0,  1,  3, 4,
                                                   5, 11, 12, 13, 14, 15, 16, 17};
    // Slot 8 stays empty, parameter 5 in slot 13.
    static constexpr std::int8_t kEightVoiceChorus[] = {0, 1, 2, 3, 4, 13, 5, 6, 7, 9, 10, 11, 12};
    // Slot 5 twice (parameters 0 and 10), slot 4 never.
    static constexpr std::int8_t kGuitarAmp[] = {5,  7,  8,  9,  10, 0,  1,  6,  2,  3,  5,
                                                 12, 14, 15, 16, 17, 18, 19, 13, 11, 20, 21,
                                                 22, 23, 24, 25, 26, 27, 28, 29, 30};

    int parameterCount(int a) const override { return kCounts[a]; }
    std::span<const std::int8_t> parameterOrder(int a) const override {
        switch (a) {
            case kTestGatedReverb:
                return kGatedReverb;
            case kTestEightVoiceChorus:
                return kEightVoiceChorus;
            case kTestGuitarAmp:
                return kGuitarAmp;
            default:
                return {};
        }
    }
    std::string_view algorithmName(int a) const override { return kTestAlgorithmNames[a]; }
    static double minimum(int j) { return (j % 2) != 0 ? -64.0 : 0.0; }
    std::int32_t deviceValue(int, int j, double normalized) const override {
        return truncatePlain(minimum(j) + normalized * 128.0);
    }
    double normalizedValue(int, int j, std::uint32_t raw) const override {
        const double plain = signExtendDumpValue(static_cast<std::int32_t>(raw), 2, minimum(j) < 0);
        return (plain - minimum(j)) / 128.0;
    }
};

// A table model that is also an InsertFXValueSink. Every id a parse sets is remembered.
class EffectTestModel : public DumpTestModel, public InsertFXValueSink {
public:
    void setParameterFromRawValue(std::int32_t id, std::int32_t value, int width) override {
        touched.insert(id);
        DumpTestModel::setParameterFromRawValue(id, value, width);
    }
    void setNameValue(std::int32_t id, const char* name) override {
        touched.insert(id);
        DumpTestModel::setNameValue(id, name);
    }
    void setWaveformValue(std::int32_t id, DumpWaveform waveform) override {
        touched.insert(id);
        DumpTestModel::setWaveformValue(id, waveform);
    }
    void setNormalizedValue(std::int32_t id, double normalized) override {
        touched.insert(id);
        ++applied;
        const Range& r = ranges.at(id);
        plain.at(id) = r.min + normalized * (r.max - r.min);
    }

    std::set<std::int32_t> touched;
};

class TestLinks : public ObjectLinkFlags {
public:
    bool parameterLinked(std::int32_t id) const override { return parameters.at(id); }
    void setParameterLinked(std::int32_t id, bool linked) override {
        ++changes;
        parameters.at(id) = linked;
    }
    bool groupLinked(int i) const override { return group.at(i); }
    void setGroupLinked(int i, bool linked) override {
        ++changes;
        group.at(i) = linked;
    }
    bool waveformLinked(int i) const override { return waveform.at(i); }
    void setWaveformLinked(int i, bool linked) override {
        ++changes;
        waveform.at(i) = linked;
    }

    std::vector<bool> parameters = std::vector<bool>(DumpTestModel::kIdSpace, false);
    std::array<bool, 16> group{};
    std::array<bool, 16> waveform{};
    int changes = 0;
};
