// vst3host: loads a VST 3 bundle the way JUCE-based hosts do and prints what it sees, for the
// checks in tests/hosts. Test peer only (links JUCE, GPL-3).
//
//   vst3host info    <bundle>
//   vst3host process <bundle> [--midi FILE] [--precision 32|64|both] [--blocks N]
//                    [--block-size N] [--set ID=VALUE|default]... [--print ID]...
//                    [--until ID=PLAIN]... [--until-midi-out N] [--wait-ms MS]
//   vst3host state   <bundle> --out DIR [--set ID=VALUE|default]... [--print ID]...
//   vst3host editor  <bundle> [--before-seconds S] [--seconds S] [--hidden-seconds S]
//                    [--times N]
//
// "editor" opens the editor in a window of its own (printing "editor-shown <round> <window> <x>
// <y>": the X window or HWND and the screen position of its frame's top left), with
// --before-seconds only after holding the plug-in that long without one ("no-editor"), keeps it
// open --seconds, then, with --hidden-seconds, hides the window (as a host hides a plug-in's
// window; "editor-hidden <round>") for that long before it closes the editor.
// SIGUSR1 ends the period it is in at once: a script that measures the open editor moves it on when
// it is done. While it waits, the host sleeps in its message loop as a host's own loop does.
//
// "info" prints the class, the buses, the parameter list and the plug-in's units
// ("unit <index> <id> <parent id> <name> <parameters in it>").
//
// Output is one record a line, fields separated by tabs; errors go to standard error with exit
// status 1 (2 for a bad command line). Parameter ids and values are the VST 3 ones: ids in
// decimal, values normalised (0..1). The MIDI file holds raw MIDI bytes (SysEx included), as a
// .syx file does; all of it goes to the plug-in's MIDI input in the first block. Output MIDI is
// printed as "midi-out <precision> <block> <offset> midi|sysex <hex>", SysEx as the bytes of the
// plug-in's data event.

// clang-format off
#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <public.sdk/source/common/memorystream.h>
#if JUCE_LINUX
// After JUCE: Xlib's macros (None, Bool, Status) would clash with JUCE's names.
#include <X11/Xlib.h>
#endif
// clang-format on

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

// JUCE's own step of its message loop (juce_linux_Messaging.cpp, juce_win32_Messaging.cpp):
// dispatches what is pending, or sleeps until something comes.
namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace {

struct UsageError {
    std::string what;
};
struct Failure {
    std::string what;
};

struct Options {
    std::string command;
    juce::String bundle;
    juce::String midiFile;
    juce::String outDir;
    std::string precision = "both";
    int blocks = 8;
    int blockSize = 512;
    // Conditions the first run waits for (at most waitMs): parameters at plain values, a number
    // of MIDI output events. Once they hold, `blocks` more blocks run.
    std::vector<std::pair<juce::String, double>> untilPlain;
    int untilMidiOut = 0;
    int waitMs = 30000;
    double seconds = 1.0;
    double hiddenSeconds = 0.0;
    double beforeSeconds = 0.0;
    int times = 1;
    double sampleRate = 48000.0;
    // Host edits: id and normalised value, or no value for the parameter's default (a host's
    // "reset to default").
    std::vector<std::pair<juce::String, std::optional<float>>> sets;
    std::vector<juce::String> prints;
};

int toInt(const std::string& text, const char* what, int low, int high) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size() && value >= low && value <= high) return value;
    } catch (...) {
    }
    throw UsageError{std::string(what) + " must be a whole number from " + std::to_string(low) +
                     " to " + std::to_string(high)};
}

Options parse(int argc, char** argv) {
    if (argc < 3) throw UsageError{"a command and a bundle are needed"};
    Options o;
    o.command = argv[1];
    o.bundle = juce::String::fromUTF8(argv[2]);
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw UsageError{arg + " needs a value"};
            return argv[++i];
        };
        if (arg == "--midi") {
            o.midiFile = juce::String::fromUTF8(value().c_str());
        } else if (arg == "--out") {
            o.outDir = juce::String::fromUTF8(value().c_str());
        } else if (arg == "--precision") {
            o.precision = value();
            if (o.precision != "32" && o.precision != "64" && o.precision != "both") {
                throw UsageError{"--precision takes 32, 64 or both"};
            }
        } else if (arg == "--blocks") {
            o.blocks = toInt(value(), "--blocks", 1, 100000);
        } else if (arg == "--block-size") {
            o.blockSize = toInt(value(), "--block-size", 1, 8192);
        } else if (arg == "--wait-ms") {
            o.waitMs = toInt(value(), "--wait-ms", 0, 600000);
        } else if (arg == "--until-midi-out") {
            o.untilMidiOut = toInt(value(), "--until-midi-out", 1, 100000);
        } else if (arg == "--until") {
            const std::string text = value();
            const auto eq = text.find('=');
            const juce::String number =
                juce::String(text.substr(eq == std::string::npos ? 0 : eq + 1));
            if (eq == std::string::npos || number.isEmpty() ||
                !number.containsOnly("0123456789.eE+-")) {
                throw UsageError{"--until takes ID=PLAIN"};
            }
            o.untilPlain.emplace_back(juce::String(text.substr(0, eq)), number.getDoubleValue());
        } else if (arg == "--seconds") {
            o.seconds = toInt(value(), "--seconds", 0, 3600);
        } else if (arg == "--hidden-seconds") {
            o.hiddenSeconds = toInt(value(), "--hidden-seconds", 0, 3600);
        } else if (arg == "--before-seconds") {
            o.beforeSeconds = toInt(value(), "--before-seconds", 0, 3600);
        } else if (arg == "--times") {
            o.times = toInt(value(), "--times", 1, 100);
        } else if (arg == "--set") {
            const std::string text = value();
            const auto eq = text.find('=');
            if (eq == std::string::npos) throw UsageError{"--set takes ID=VALUE"};
            const juce::String number = juce::String(text.substr(eq + 1));
            if (number == "default") {
                o.sets.emplace_back(juce::String(text.substr(0, eq)), std::nullopt);
                continue;
            }
            if (!number.containsOnly("0123456789.eE+-") || number.isEmpty()) {
                throw UsageError{"--set takes a number from 0 to 1 or \"default\" after ="};
            }
            const float v = number.getFloatValue();
            if (!(v >= 0.0f && v <= 1.0f)) throw UsageError{"--set values are from 0 to 1"};
            o.sets.emplace_back(juce::String(text.substr(0, eq)), v);
        } else if (arg == "--print") {
            o.prints.push_back(juce::String(value()));
        } else {
            throw UsageError{"unknown option " + arg};
        }
    }
    return o;
}

// Raw MIDI bytes into messages: a status byte starts each message (no running status), SysEx
// runs from F0 to F7. Anything else is refused.
std::vector<juce::MidiMessage> readMidiFile(const juce::String& path) {
    juce::MemoryBlock data;
    if (!juce::File(path).loadFileAsData(data)) throw Failure{"cannot read " + path.toStdString()};
    const auto* bytes = static_cast<const juce::uint8*>(data.getData());
    const std::size_t size = data.getSize();
    std::vector<juce::MidiMessage> messages;
    std::size_t pos = 0;
    while (pos < size) {
        const juce::uint8 status = bytes[pos];
        std::size_t length = 0;
        if (status == 0xF0) {
            std::size_t end = pos + 1;
            while (end < size && bytes[end] < 0x80) ++end;
            if (end >= size || bytes[end] != 0xF7) {
                throw Failure{"SysEx at byte " + std::to_string(pos) + " does not end with F7"};
            }
            length = end + 1 - pos;
        } else if (status >= 0x80) {
            length = (status >= 0xF8 || status == 0xF6)                              ? 1
                     : (status == 0xF1 || status == 0xF3 || (status & 0xE0) == 0xC0) ? 2
                                                                                     : 3;
            if (status == 0xF7 || status == 0xF4 || status == 0xF5) {
                throw Failure{"stray status byte at " + std::to_string(pos)};
            }
            if (pos + length > size) throw Failure{"MIDI message cut short at the end"};
            for (std::size_t k = 1; k < length; ++k) {
                if (bytes[pos + k] >= 0x80) {
                    throw Failure{"MIDI message at byte " + std::to_string(pos) + " cut short"};
                }
            }
        } else {
            throw Failure{"data byte without status at " + std::to_string(pos)};
        }
        messages.emplace_back(bytes + pos, static_cast<int>(length));
        pos += length;
    }
    return messages;
}

std::string hex(const juce::uint8* data, int size) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < size; ++i) {
        if (i > 0) text += ' ';
        text += kDigits[data[i] >> 4];
        text += kDigits[data[i] & 15];
    }
    return text;
}

// The bytes of a MIDI output event as the plug-in gave them. JUCE frames the bytes of a SysEx
// data event with an F0 and an F7 of its own, and its buffer ends the message at the first F7:
// a plug-in's framed message comes back as F0 + the message, a bare body as F0 + body + F7.
std::string pluginBytes(const juce::uint8* data, int size) {
    if (size >= 2 && data[0] == 0xF0) {
        if (data[1] == 0xF0) return hex(data + 1, size - 1);
        if (data[size - 1] == 0xF7) return hex(data + 1, size - 2);
    }
    return hex(data, size);
}

// Fields must not hold the separators.
std::string field(const juce::String& text) {
    return text.replaceCharacters("\t\r\n", "   ").toStdString();
}

void line(const std::vector<std::string>& fields) {
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) text += '\t';
        text += fields[i];
    }
    text += '\n';
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

std::string number(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

void pump(int milliseconds) {
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// Set by SIGUSR1 (Linux): the editor's current period ends.
volatile std::sig_atomic_t periodEnds = 0;

// Runs the message loop for the time given or until SIGUSR1. Unlike pump(), which polls the
// queue every millisecond, this sleeps until a message, a timer or an X event comes, as a host's
// own loop does, so that what the process spends while the editor idles is the editor's. A timer
// wakes the loop ten times a second to look at the time and the signal.
void hold(double seconds) {
    struct Waker : juce::Timer {
        void timerCallback() override {}
    } waker;
    waker.startTimer(100);
    const auto until = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (!periodEnds && juce::Time::getMillisecondCounterHiRes() < until)
        juce::dispatchNextMessageOnSystemQueue(false);
    periodEnds = 0;
}

struct Loaded {
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

juce::PluginDescription describe(juce::VST3PluginFormat& format, const juce::String& bundle) {
    if (!juce::File(bundle).exists()) throw Failure{"no bundle at " + bundle.toStdString()};
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, juce::File(bundle).getFullPathName());
    if (types.isEmpty()) throw Failure{"the bundle offers no plug-in class JUCE can load"};
    return *types[0];
}

std::unique_ptr<juce::AudioPluginInstance> instantiate(juce::VST3PluginFormat& format,
                                                       const juce::PluginDescription& description,
                                                       const Options& o) {
    juce::String error;
    auto instance =
        format.createInstanceFromDescription(description, o.sampleRate, o.blockSize, error);
    if (!instance) throw Failure{"cannot instantiate: " + error.toStdString()};
    return instance;
}

Steinberg::Vst::IComponent* componentOf(juce::AudioPluginInstance& instance) {
    struct Visitor : juce::ExtensionsVisitor {
        Steinberg::Vst::IComponent* component = nullptr;
        void visitVST3Client(const VST3Client& client) override {
            component = client.getIComponentPtr();
        }
    } visitor;
    instance.getExtensions(visitor);
    if (!visitor.component) throw Failure{"the instance has no VST 3 component"};
    return visitor.component;
}

// The edit controller as the component itself offers it (a single-component effect); null when
// it is a separate object.
Steinberg::IPtr<Steinberg::Vst::IEditController> controllerOf(juce::AudioPluginInstance& instance) {
    Steinberg::Vst::IEditController* controller = nullptr;
    componentOf(instance)->queryInterface(Steinberg::Vst::IEditController::iid,
                                          reinterpret_cast<void**>(&controller));
    return Steinberg::owned(controller);
}

juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& instance,
                                             const juce::String& id) {
    for (auto* p : instance.getParameters()) {
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p)) {
            if (hosted->getParameterID() == id) return p;
        }
    }
    throw Failure{"no parameter with id " + id.toStdString()};
}

// The controller's plain value of a parameter (for the plug's own, the plug's plain value).
double plainValue(juce::AudioPluginInstance& instance, const juce::String& id) {
    auto controller = controllerOf(instance);
    if (!controller) return -1.0;
    const auto vstId = static_cast<Steinberg::Vst::ParamID>(id.getLargeIntValue());
    return controller->normalizedParamToPlain(vstId, controller->getParamNormalized(vstId));
}

// One host edit, as a host's automation or its "reset to default" makes it.
void applySet(juce::AudioPluginInstance& instance, const juce::String& id,
              std::optional<float> value) {
    auto* p = findParameter(instance, id);
    p->beginChangeGesture();
    p->setValueNotifyingHost(value ? *value : p->getDefaultValue());
    p->endChangeGesture();
}

// "param <tag> <id> <JUCE's value> <the controller's value> <plain> <text>": values normalised,
// the plain value by the controller's own mapping (for the plug's parameters, its plain value).
void printParameters(juce::AudioPluginInstance& instance, const Options& o,
                     const std::string& tag) {
    auto controller = controllerOf(instance);
    for (const auto& id : o.prints) {
        auto* p = findParameter(instance, id);
        const auto vstId = static_cast<Steinberg::Vst::ParamID>(id.getLargeIntValue());
        const double normalised = controller ? controller->getParamNormalized(vstId) : -1.0;
        const double plain = plainValue(instance, id);
        line({"param", tag, id.toStdString(), number(p->getValue()), number(normalised),
              number(plain), field(p->getCurrentValueAsText())});
    }
}

int commandInfo(const Options& o) {
    juce::VST3PluginFormat format;
    const auto description = describe(format, o.bundle);
    line({"class", field(description.name), field(description.manufacturerName),
          field(description.category), field(description.version),
          description.isInstrument ? "instrument" : "effect",
          std::to_string(description.numInputChannels),
          std::to_string(description.numOutputChannels)});
    auto instance = instantiate(format, description, o);
    for (const bool input : {true, false}) {
        for (int b = 0; b < instance->getBusCount(input); ++b) {
            const auto* bus = instance->getBus(input, b);
            line({"bus", input ? "in" : "out", std::to_string(b), field(bus->getName()),
                  std::to_string(bus->getNumberOfChannels()),
                  bus->isEnabledByDefault() ? "default-on" : "default-off"});
        }
    }
    line({"accepts-midi", instance->acceptsMidi() ? "yes" : "no"});
    line({"produces-midi", instance->producesMidi() ? "yes" : "no"});
    line({"double-precision", instance->supportsDoublePrecisionProcessing() ? "yes" : "no"});
    // JUCE lists the parameters grouped by unit; the rows follow the plug-in's own order (the
    // index the host passes to getParameterInfo), the rest is what JUCE shows.
    std::map<juce::String, juce::AudioProcessorParameter*> byId;
    for (auto* p : instance->getParameters()) {
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p)) {
            byId[hosted->getParameterID()] = p;
        }
    }
    auto controller = controllerOf(*instance);
    if (!controller) throw Failure{"the component offers no edit controller"};
    const int count = controller->getParameterCount();
    line({"parameters", std::to_string(count)});
    if (static_cast<std::size_t>(count) != byId.size()) {
        throw Failure{"JUCE lists " + std::to_string(byId.size()) + " parameters"};
    }
    line({"index", "id", "name", "units", "steps", "default", "automatable"});
    std::map<Steinberg::Vst::UnitID, int> perUnit;
    for (int index = 0; index < count; ++index) {
        Steinberg::Vst::ParameterInfo info{};
        if (controller->getParameterInfo(index, info) != Steinberg::kResultOk) {
            throw Failure{"getParameterInfo fails for index " + std::to_string(index)};
        }
        ++perUnit[info.unitId];
        const juce::String id(static_cast<juce::uint32>(info.id));
        const auto found = byId.find(id);
        if (found == byId.end()) throw Failure{"JUCE does not list parameter " + id.toStdString()};
        auto* p = found->second;
        // JUCE counts the values a parameter takes; VST 3 the steps between them (0: continuous).
        const int steps = p->getNumSteps() == juce::AudioProcessor::getDefaultNumParameterSteps()
                              ? 0
                              : p->getNumSteps() - 1;
        line({std::to_string(index), id.toStdString(), field(p->getName(1024)),
              field(p->getLabel()), std::to_string(steps), number(p->getDefaultValue()),
              p->isAutomatable() ? "1" : "0"});
    }
    Steinberg::Vst::IUnitInfo* units = nullptr;
    controller->queryInterface(Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**>(&units));
    if (units) {
        const auto owned = Steinberg::owned(units);
        for (int index = 0; index < units->getUnitCount(); ++index) {
            Steinberg::Vst::UnitInfo info{};
            if (units->getUnitInfo(index, info) != Steinberg::kResultOk) {
                throw Failure{"getUnitInfo fails for index " + std::to_string(index)};
            }
            line({"unit", std::to_string(index), std::to_string(info.id),
                  std::to_string(info.parentUnitId),
                  field(juce::String(juce::CharPointer_UTF16(
                      reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(info.name)))),
                  std::to_string(perUnit[info.id])});
        }
    }
    return 0;
}

bool conditionsHold(juce::AudioPluginInstance& instance, const Options& o, int midiOutCount) {
    if (midiOutCount < o.untilMidiOut) return false;
    for (const auto& [id, plain] : o.untilPlain) {
        findParameter(instance, id);  // refuses an unknown id
        if (std::abs(plainValue(instance, id) - plain) > 1e-6 * std::max(1.0, std::abs(plain))) {
            return false;
        }
    }
    return true;
}

// Runs at least o.blocks blocks. With edits (the first run): the edits go in one a block, in
// order, from the first block on, and the MIDI into the first block; after the last edit the run
// waits (at most o.waitMs) for the conditions and then runs o.blocks more blocks. False when the
// conditions did not hold in time.
template <typename Sample>
bool runBlocks(juce::AudioPluginInstance& instance, const Options& o,
               const std::vector<juce::MidiMessage>& midiIn, bool withEdits,
               const std::string& tag) {
    const int channels =
        std::max(instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<Sample> buffer(std::max(channels, 1), o.blockSize);
    juce::Random random(1234);
    double peak = 0.0;
    int midiOutCount = 0;
    const bool waiting = withEdits && (o.untilMidiOut > 0 || !o.untilPlain.empty());
    const std::size_t edits = withEdits ? o.sets.size() : 0;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    int heldFrom = waiting ? -1 : 0;
    bool held = true;
    for (int block = 0;; ++block) {
        const bool editsDone = static_cast<std::size_t>(block) > edits;
        if (editsDone && heldFrom < 0) {
            if (conditionsHold(instance, o, midiOutCount)) {
                heldFrom = block;
                line({"held", tag, std::to_string(block)});
            } else if (juce::Time::getMillisecondCounterHiRes() - start > o.waitMs) {
                line({"not-held", tag, std::to_string(block)});
                held = false;
                break;
            }
        }
        if (editsDone && heldFrom >= 0 && block >= std::max(o.blocks, heldFrom + o.blocks)) break;
        if (static_cast<std::size_t>(block) < edits) {
            applySet(instance, o.sets[block].first, o.sets[block].second);
        }
        for (int c = 0; c < instance.getTotalNumInputChannels(); ++c) {
            for (int s = 0; s < o.blockSize; ++s) {
                buffer.setSample(c, s, static_cast<Sample>(random.nextFloat() - 0.5f));
            }
        }
        for (int c = instance.getTotalNumInputChannels(); c < buffer.getNumChannels(); ++c) {
            buffer.clear(c, 0, o.blockSize);
        }
        juce::MidiBuffer midi;
        if (block == 0) {
            for (const auto& m : midiIn) midi.addEvent(m, 0);
        }
        instance.processBlock(buffer, midi);
        for (int c = 0; c < instance.getTotalNumOutputChannels(); ++c) {
            peak = std::max(peak, static_cast<double>(buffer.getMagnitude(c, 0, o.blockSize)));
        }
        for (const auto event : midi) {
            line({"midi-out", tag, std::to_string(block), std::to_string(event.samplePosition),
                  event.data[0] == 0xF0 ? "sysex" : "midi",
                  pluginBytes(event.data, event.numBytes)});
            ++midiOutCount;
        }
        // The plug-in's timers and its reports to the host run on this (the message) thread.
        pump(heldFrom < 0 && editsDone ? 5 : 1);
    }
    line({"peak", tag, number(peak)});
    line({"midi-out-count", tag, std::to_string(midiOutCount)});
    return held;
}

int commandProcess(const Options& o) {
    juce::VST3PluginFormat format;
    const auto description = describe(format, o.bundle);
    std::vector<juce::MidiMessage> midiIn;
    if (o.midiFile.isNotEmpty()) midiIn = readMidiFile(o.midiFile);
    line({"midi-in-count", std::to_string(midiIn.size())});
    auto instance = instantiate(format, description, o);

    std::vector<std::string> precisions;
    if (o.precision != "64") precisions.push_back("32");
    if (o.precision != "32") precisions.push_back("64");
    bool first = true;
    bool held = true;
    for (const auto& precision : precisions) {
        const bool wide = precision == "64";
        if (wide && !instance->supportsDoublePrecisionProcessing()) {
            throw Failure{"the plug-in does not process 64-bit samples"};
        }
        instance->setProcessingPrecision(wide ? juce::AudioProcessor::doublePrecision
                                              : juce::AudioProcessor::singlePrecision);
        instance->prepareToPlay(o.sampleRate, o.blockSize);
        const auto input = first ? midiIn : std::vector<juce::MidiMessage>{};
        held = (wide ? runBlocks<double>(*instance, o, input, first, precision)
                     : runBlocks<float>(*instance, o, input, first, precision)) &&
               held;
        instance->releaseResources();
        printParameters(*instance, o, precision);
        first = false;
    }
    instance.reset();
    pump(10);
    if (!held) {
        throw Failure{"what --until asked for did not happen within " + std::to_string(o.waitMs) +
                      " ms"};
    }
    line({"done"});
    return 0;
}

juce::MemoryBlock componentState(juce::AudioPluginInstance& instance) {
    Steinberg::IPtr<Steinberg::MemoryStream> stream(new Steinberg::MemoryStream(), false);
    if (componentOf(instance)->getState(stream) != Steinberg::kResultOk) {
        throw Failure{"the component's getState failed"};
    }
    return juce::MemoryBlock(stream->getData(), static_cast<std::size_t>(stream->getSize()));
}

void save(const juce::File& dir, const char* name, const juce::MemoryBlock& data) {
    const auto file = dir.getChildFile(name);
    if (!file.replaceWithData(data.getData(), data.getSize())) {
        throw Failure{"cannot write " + file.getFullPathName().toStdString()};
    }
    line({"state", name, std::to_string(data.getSize()), field(file.getFullPathName())});
}

int commandState(const Options& o) {
    if (o.outDir.isEmpty()) throw UsageError{"state needs --out DIR"};
    const juce::File dir(o.outDir);
    if (!dir.createDirectory()) throw Failure{"cannot create " + o.outDir.toStdString()};
    juce::VST3PluginFormat format;
    const auto description = describe(format, o.bundle);

    juce::MemoryBlock saved;
    {
        auto first = instantiate(format, description, o);
        first->prepareToPlay(o.sampleRate, o.blockSize);
        Options few = o;
        few.blocks = 4;
        runBlocks<float>(*first, few, {}, true, "first");
        first->releaseResources();
        save(dir, "component-1.bin", componentState(*first));
        first->getStateInformation(saved);
        save(dir, "host-1.bin", saved);
        printParameters(*first, o, "first");
    }
    pump(10);
    {
        auto fresh = instantiate(format, description, o);
        fresh->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
        pump(50);
        save(dir, "component-2.bin", componentState(*fresh));
        juce::MemoryBlock again;
        fresh->getStateInformation(again);
        save(dir, "host-2.bin", again);
        printParameters(*fresh, o, "fresh");
    }
    pump(10);
    line({"done"});
    return 0;
}

int commandEditor(const Options& o) {
    juce::VST3PluginFormat format;
    const auto description = describe(format, o.bundle);
    auto instance = instantiate(format, description, o);
    if (!instance->hasEditor()) throw Failure{"the plug-in has no editor"};
    if (o.beforeSeconds > 0) {
        line({"no-editor"});
        hold(o.beforeSeconds);
    }
    for (int round = 1; round <= o.times; ++round) {
        std::unique_ptr<juce::AudioProcessorEditor> editor(instance->createEditorIfNeeded());
        if (!editor) throw Failure{"the plug-in made no editor"};
        editor->setOpaque(true);
        editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
        auto* peer = editor->getPeer();
        // The editor's top left is its client area's: moved by the frame's border, the window's
        // title bar is on the screen too (at (0, 0) it would sit above the screen's top edge).
        if (peer) {
            const auto frame = peer->getFrameSize();
            editor->setTopLeftPosition(frame.getLeft(), frame.getTop());
        }
        editor->setVisible(true);
        const auto window = peer ? reinterpret_cast<std::uintptr_t>(peer->getNativeHandle()) : 0;
        // The window's outer top left on the screen, its frame included.
        const auto frame = peer ? peer->getFrameSize() : juce::BorderSize<int>();
        line({"editor-shown", std::to_string(round), std::to_string(window),
              std::to_string(editor->getScreenX() - frame.getLeft()),
              std::to_string(editor->getScreenY() - frame.getTop())});
        hold(o.seconds);
        peer = editor->getPeer();
        line({"editor", std::to_string(round), std::to_string(editor->getWidth()),
              std::to_string(editor->getHeight()), peer ? "on-screen" : "no-window"});
        editor->setVisible(false);
        if (o.hiddenSeconds > 0) {
            line({"editor-hidden", std::to_string(round)});
            hold(o.hiddenSeconds);
        }
        editor.reset();
        pump(50);
        line({"editor-closed", std::to_string(round)});
    }
    instance.reset();
    pump(10);
    line({"done"});
    return 0;
}

#if JUCE_LINUX
// JUCE installs its X error handlers only inside a JUCE application; without them Xlib's default
// handler ends the process on the first error, and JUCE's own windows raise some on a server
// without a window manager (properties of atoms nobody interned). Errors are reported and passed.
int reportXError(Display* display, XErrorEvent* event) {
    char text[128] = {};
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "vst3host: X error %d (%s), request %d.%d\n", event->error_code, text,
                 event->request_code, event->minor_code);
    return 0;
}

// What the Linux host sets up before JUCE starts: the X error handler above, and SIGUSR1 to end
// the editor's period (Windows has no such signal; there the periods run their time).
void prepareSystem() {
    XSetErrorHandler(reportXError);
    std::signal(SIGUSR1, [](int) { periodEnds = 1; });
}
#else
void prepareSystem() {}
#endif

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr,
                     "vst3host: %s\nusage: vst3host info|process|state|editor <bundle> [options]\n",
                     e.what.c_str());
        return 2;
    }
    prepareSystem();
    juce::ScopedJuceInitialiser_GUI gui;
    try {
        if (options.command == "info") return commandInfo(options);
        if (options.command == "process") return commandProcess(options);
        if (options.command == "state") return commandState(options);
        if (options.command == "editor") return commandEditor(options);
        std::fprintf(stderr, "vst3host: unknown command %s\n", options.command.c_str());
        return 2;
    } catch (const UsageError& e) {
        std::fprintf(stderr, "vst3host: %s\n", e.what.c_str());
        return 2;
    } catch (const Failure& e) {
        std::fprintf(stderr, "vst3host: error: %s\n", e.what.c_str());
        return 1;
    }
}
