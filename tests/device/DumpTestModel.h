#pragma once
// A device model made of plain tables, for tests of the dump and message code: plain values by
// identifier, an optional range per identifier (for the normalised value and the sign rule),
// names and wave codes. As a sink it applies the model's sign rule and counts what it was given.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "device/DumpRecord.h"

class DumpTestModel : public DumpValueSource, public DumpValueSink {
public:
    static constexpr std::int32_t kIdSpace = 4000;

    struct Range {
        double min = 0;
        double max = 0;
    };

    DumpTestModel() : plain(kIdSpace, 0.0), ranges(kIdSpace) {}

    void setRange(std::int32_t id, double min, double max) { ranges.at(id) = {min, max}; }

    double plainValue(std::int32_t id) const override { return plain.at(id); }
    double normalizedValue(std::int32_t id) const override {
        const Range& r = ranges.at(id);
        if (r.max > r.min) return (plain.at(id) - r.min) / (r.max - r.min);
        return plain.at(id) != 0.0 ? 1.0 : 0.0;
    }
    std::string_view nameValue(std::int32_t id) const override {
        const auto it = names.find(id);
        return it == names.end() ? std::string_view{} : std::string_view{it->second};
    }
    DumpWaveform waveformValue(std::int32_t id) const override {
        const auto it = waveforms.find(id);
        return it == waveforms.end() ? DumpWaveform{} : it->second;
    }

    void setParameterFromRawValue(std::int32_t id, std::int32_t value, int width) override {
        ++applied;
        plain.at(id) = signExtendDumpValue(value, width, ranges.at(id).min < 0);
    }
    void setNameValue(std::int32_t id, const char* name) override {
        ++applied;
        names[id] = name;
    }
    void setWaveformValue(std::int32_t id, DumpWaveform waveform) override {
        ++applied;
        waveforms[id] = waveform;
    }

    std::vector<double> plain;
    std::vector<Range> ranges;
    std::map<std::int32_t, std::string> names;
    std::map<std::int32_t, DumpWaveform> waveforms;
    int applied = 0;
};
