// Pins the binary interface hosts on x86-64 Linux and Windows expect: record sizes and field
// offsets, result codes, interface ids and the byte order of ids. A change here breaks every
// host. The same test is built for Windows, where results and ids follow COM.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

#include "kit/vst3/Base.h"
#include "kit/vst3/Component.h"
#include "kit/vst3/Factory.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// ---- Result codes: small numbers on Linux, COM's HRESULTs on Windows ----
constexpr tresult expected(tresult linux, std::uint32_t windows) {
    // Picks the value for the system being built, at compile time, so each check below covers both
    // builds in one line. The cast keeps the 32-bit pattern: 0x80004002 becomes -2147467262 in a
    // signed result, so on Windows the error codes are negative, while on Linux only the -1 is.
    return platform::kComAbi ? static_cast<tresult>(windows) : linux;
}
static_assert(kNoInterface == expected(-1, 0x80004002u));  // E_NOINTERFACE
// Zero means success, so a result must be compared with kResultOk and not used as a truth value.
// Both names share the number, and a caller cannot tell which one was returned.
static_assert(kResultOk == 0 && kResultTrue == 0);          // S_OK
// Non-zero, yet positive on both systems: an ordinary "no" and not one of the COM error codes,
// which have the top bit set.
static_assert(kResultFalse == 1);                           // S_FALSE
static_assert(kInvalidArgument == expected(2, 0x80070057u));  // E_INVALIDARG
static_assert(kNotImplemented == expected(3, 0x80004001u));   // E_NOTIMPL
static_assert(kInternalError == expected(4, 0x80004005u));    // E_FAIL
static_assert(kNotInitialized == expected(5, 0x8000FFFFu));   // E_UNEXPECTED
static_assert(kOutOfMemory == expected(6, 0x8007000Eu));      // E_OUTOFMEMORY
static_assert(sizeof(tresult) == 4);

// ---- Base types ----
static_assert(sizeof(TUID) == 16);
// Text is UTF-16 on both systems. wchar_t would fit on Windows but takes 4 bytes on Linux, which
// would double every string field below.
static_assert(sizeof(TChar) == 2);
// 128 units of 2 bytes, terminator included. This 256 is the step that recurs in the bus,
// parameter, unit and program list offsets further down.
static_assert(sizeof(String128) == 256);
static_assert(sizeof(TBool) == 1);
static_assert(sizeof(ParamID) == 4 && sizeof(ParamValue) == 8);
static_assert(sizeof(SpeakerArrangement) == 8);
// A data member in an interface, or a second base with its own vtable, would make this larger than
// one pointer. The size says nothing about the order of the virtual functions: moving or inserting
// one changes the slots a host calls while this check still holds.
static_assert(sizeof(FUnknown) == sizeof(void*), "interfaces hold only their vtable pointer");
// Extending an interface by single inheritance appends slots to the same vtable, so the derived
// ones stay one pointer wide as well.
static_assert(sizeof(IComponent) == sizeof(void*));
static_assert(sizeof(IPluginFactory3) == sizeof(void*));

// ---- Factory records ----
static_assert(offsetof(PFactoryInfo, vendor) == 0);
// Each offset is the previous one plus the length of the text before it: vendor takes 64 bytes,
// url 256 (64 + 256 = 320) and email 128 (320 + 128 = 448). The 4-byte flags then end the record
// at 452.
static_assert(offsetof(PFactoryInfo, url) == 64);
static_assert(offsetof(PFactoryInfo, email) == 320);
static_assert(offsetof(PFactoryInfo, flags) == 448);
static_assert(sizeof(PFactoryInfo) == 452);
// The flags are separate bits that may be combined with OR, so a new one needs an unused power of
// two.
static_assert(PFactoryInfo::kNoFlags == 0 && PFactoryInfo::kClassesDiscardable == 1 &&
              PFactoryInfo::kLicenseCheck == 2 && PFactoryInfo::kComponentNonDiscardable == 8 &&
              PFactoryInfo::kUnicode == 16);

// The 16-byte id and the 4-byte cardinality put category at 20. Its 32 bytes lead to name at 52,
// and the 64 bytes of name end the record at 116. Nothing here needs more than 4-byte alignment,
// so no padding appears.
static_assert(offsetof(PClassInfo, cid) == 0);
static_assert(offsetof(PClassInfo, cardinality) == 16);
static_assert(offsetof(PClassInfo, category) == 20);
static_assert(offsetof(PClassInfo, name) == 52);
static_assert(sizeof(PClassInfo) == 116);
// The largest signed 32-bit number, standing for no practical limit on instances.
static_assert(PClassInfo::kManyInstances == 0x7FFFFFFF);

// The first four fields sit exactly where PClassInfo has them, so the new fields start at 116, the
// size of the older record. Changing one of the shared fields means changing both records.
static_assert(offsetof(PClassInfo2, cid) == 0);
static_assert(offsetof(PClassInfo2, cardinality) == 16);
static_assert(offsetof(PClassInfo2, category) == 20);
static_assert(offsetof(PClassInfo2, name) == 52);
static_assert(offsetof(PClassInfo2, classFlags) == 116);
// Sub-categories take 128 bytes (120 + 128 = 248), then vendor, version and sdkVersion take 64
// each: 312, 376 and the end at 440.
static_assert(offsetof(PClassInfo2, subCategories) == 120);
static_assert(offsetof(PClassInfo2, vendor) == 248);
static_assert(offsetof(PClassInfo2, version) == 312);
static_assert(offsetof(PClassInfo2, sdkVersion) == 376);
static_assert(sizeof(PClassInfo2) == 440);

static_assert(offsetof(PClassInfoW, cid) == 0);
static_assert(offsetof(PClassInfoW, cardinality) == 16);
static_assert(offsetof(PClassInfoW, category) == 20);
// From here the wide record departs from PClassInfo2. The name still has 64 characters, but of 2
// bytes, so classFlags moves from 116 to 52 + 128 = 180.
static_assert(offsetof(PClassInfoW, name) == 52);
static_assert(offsetof(PClassInfoW, classFlags) == 180);
// Sub-categories stay 8-bit text, like category: 184 + 128 = 312. The three texts after it are 64
// UTF-16 units, 128 bytes each, which gives 440, 568 and the size 696.
static_assert(offsetof(PClassInfoW, subCategories) == 184);
static_assert(offsetof(PClassInfoW, vendor) == 312);
static_assert(offsetof(PClassInfoW, version) == 440);
static_assert(offsetof(PClassInfoW, sdkVersion) == 568);
static_assert(sizeof(PClassInfoW) == 696);

// ---- Processing records ----
static_assert(offsetof(ProcessSetup, processMode) == 0);
static_assert(offsetof(ProcessSetup, symbolicSampleSize) == 4);
static_assert(offsetof(ProcessSetup, maxSamplesPerBlock) == 8);
// The three 32-bit fields end at 12, and the double needs 8-byte alignment, so 4 bytes of padding
// come before it.
static_assert(offsetof(ProcessSetup, sampleRate) == 16);
static_assert(sizeof(ProcessSetup) == 24);
static_assert(kSample32 == 0 && kSample64 == 1);
static_assert(kRealtime == 0 && kPrefetch == 1 && kOffline == 2);

static_assert(offsetof(AudioBusBuffers, numChannels) == 0);
// A 64-bit mask, so 4 bytes of padding follow numChannels.
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8);
static_assert(offsetof(AudioBusBuffers, channelBuffers32) == 16);
// The same offset as the 32-bit pointer because the two share storage. Which one may be read
// depends on the symbolicSampleSize agreed for processing; the record itself does not tell.
static_assert(offsetof(AudioBusBuffers, channelBuffers64) == 16);
static_assert(sizeof(AudioBusBuffers) == 24);

// These two sizes feed the offsets below: chord at 88 puts the next field at 92, and frameRate at
// 96 puts samplesToNextClock at 104.
static_assert(sizeof(Chord) == 4 && sizeof(FrameRate) == 8);
static_assert(offsetof(ProcessContext, state) == 0);
// The state word takes 4 bytes and 4 of padding follow, so that the double starts on a multiple of
// 8.
static_assert(offsetof(ProcessContext, sampleRate) == 8);
static_assert(offsetof(ProcessContext, projectTimeSamples) == 16);
static_assert(offsetof(ProcessContext, systemTime) == 24);
static_assert(offsetof(ProcessContext, continousTimeSamples) == 32);
static_assert(offsetof(ProcessContext, projectTimeMusic) == 40);
static_assert(offsetof(ProcessContext, barPositionMusic) == 48);
static_assert(offsetof(ProcessContext, cycleStartMusic) == 56);
static_assert(offsetof(ProcessContext, cycleEndMusic) == 64);
static_assert(offsetof(ProcessContext, tempo) == 72);
static_assert(offsetof(ProcessContext, timeSigNumerator) == 80);
static_assert(offsetof(ProcessContext, timeSigDenominator) == 84);
static_assert(offsetof(ProcessContext, chord) == 88);
static_assert(offsetof(ProcessContext, smpteOffsetSubframes) == 92);
static_assert(offsetof(ProcessContext, frameRate) == 96);
static_assert(offsetof(ProcessContext, samplesToNextClock) == 104);
// The last field ends at 108; the record is rounded up to 112 because its widest members need
// 8-byte alignment.
static_assert(sizeof(ProcessContext) == 112);
// Transport states and the validity bits below share the one state word. A host that is playing
// and gives a tempo sends 2 | 1024 = 1026.
static_assert(ProcessContext::kPlaying == 2 && ProcessContext::kCycleActive == 4 &&
              ProcessContext::kRecording == 8);
// Each bit says that the host filled the matching field. The field exists in the record either
// way, so a reader has to test its bit before using the value. The bits are not contiguous: 16 is
// not among those pinned here.
static_assert(ProcessContext::kSystemTimeValid == 1u << 8 &&
              ProcessContext::kProjectTimeMusicValid == 1u << 9 &&
              ProcessContext::kTempoValid == 1u << 10 &&
              ProcessContext::kBarPositionValid == 1u << 11 &&
              ProcessContext::kCycleValid == 1u << 12 &&
              ProcessContext::kTimeSigValid == 1u << 13 &&
              ProcessContext::kSmpteValid == 1u << 14 && ProcessContext::kClockValid == 1u << 15 &&
              ProcessContext::kContTimeValid == 1u << 17 &&
              ProcessContext::kChordValid == 1u << 18);

static_assert(offsetof(ProcessData, processMode) == 0);
static_assert(offsetof(ProcessData, symbolicSampleSize) == 4);
static_assert(offsetof(ProcessData, numSamples) == 8);
static_assert(offsetof(ProcessData, numInputs) == 12);
static_assert(offsetof(ProcessData, numOutputs) == 16);
// Five 32-bit fields end at 20, and padding brings the first pointer to 24. Seven pointers of 8
// bytes follow, which gives 24 + 56 = 80. These numbers hold for 64-bit builds only.
static_assert(offsetof(ProcessData, inputs) == 24);
static_assert(offsetof(ProcessData, outputs) == 32);
static_assert(offsetof(ProcessData, inputParameterChanges) == 40);
static_assert(offsetof(ProcessData, outputParameterChanges) == 48);
static_assert(offsetof(ProcessData, inputEvents) == 56);
static_assert(offsetof(ProcessData, outputEvents) == 64);
static_assert(offsetof(ProcessData, processContext) == 72);
static_assert(sizeof(ProcessData) == 80);

// ---- Buses, parameters, units ----
static_assert(kAudio == 0 && kEvent == 1);
static_assert(kInput == 0 && kOutput == 1);
static_assert(kMain == 0 && kAux == 1);
static_assert(kSimple == 0 && kAdvanced == 1 && kOfflineProcessing == 2);
static_assert(offsetof(BusInfo, mediaType) == 0);
static_assert(offsetof(BusInfo, direction) == 4);
static_assert(offsetof(BusInfo, channelCount) == 8);
static_assert(offsetof(BusInfo, name) == 12);
// The name starts at 12 and takes 256 bytes, so busType lands at 268. With 4-byte alignment
// throughout, the record ends at 276 without padding.
static_assert(offsetof(BusInfo, busType) == 268);
static_assert(offsetof(BusInfo, flags) == 272);
static_assert(sizeof(BusInfo) == 276);
static_assert(BusInfo::kDefaultActive == 1 && BusInfo::kIsControlVoltage == 2);

static_assert(offsetof(RoutingInfo, mediaType) == 0);
static_assert(offsetof(RoutingInfo, busIndex) == 4);
static_assert(offsetof(RoutingInfo, channel) == 8);
static_assert(sizeof(RoutingInfo) == 12);

static_assert(offsetof(ParameterInfo, id) == 0);
static_assert(offsetof(ParameterInfo, title) == 4);
static_assert(offsetof(ParameterInfo, shortTitle) == 260);
static_assert(offsetof(ParameterInfo, units) == 516);
static_assert(offsetof(ParameterInfo, stepCount) == 772);
// The id and three 256-byte texts reach 772, and the 4-byte stepCount ends at 776. That is a
// multiple of 8, so the double needs no padding; a field added or dropped before it would
// introduce some.
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776);
static_assert(offsetof(ParameterInfo, unitId) == 784);
static_assert(offsetof(ParameterInfo, flags) == 788);
static_assert(sizeof(ParameterInfo) == 792);
// The first five flags are consecutive bits; the last two jump to bits 15 and 16, so the field
// needs more than 16 bits.
static_assert(ParameterInfo::kCanAutomate == 1 && ParameterInfo::kIsReadOnly == 2 &&
              ParameterInfo::kIsWrapAround == 4 && ParameterInfo::kIsList == 8 &&
              ParameterInfo::kIsHidden == 16 && ParameterInfo::kIsProgramChange == 1 << 15 &&
              ParameterInfo::kIsBypass == 1 << 16);

static_assert(offsetof(UnitInfo, id) == 0);
static_assert(offsetof(UnitInfo, parentUnitId) == 4);
static_assert(offsetof(UnitInfo, name) == 8);
static_assert(offsetof(UnitInfo, programListId) == 264);
static_assert(sizeof(UnitInfo) == 268);
// Zero is a real unit, the root, so "none" has to be -1. A zeroed record therefore names the root
// as its parent instead of having no parent.
static_assert(kRootUnitId == 0 && kNoParentUnitId == -1 && kNoProgramListId == -1);

static_assert(offsetof(ProgramListInfo, id) == 0);
static_assert(offsetof(ProgramListInfo, name) == 4);
static_assert(offsetof(ProgramListInfo, programCount) == 260);
static_assert(sizeof(ProgramListInfo) == 264);

// ---- Events ----
static_assert(offsetof(Event, busIndex) == 0);
static_assert(offsetof(Event, sampleOffset) == 4);
static_assert(offsetof(Event, ppqPosition) == 8);
static_assert(offsetof(Event, flags) == 16);
// Flags and type are 16 bits each, at 16 and 18. They end at 20, and 4 bytes of padding align the
// payload that follows to 8.
static_assert(offsetof(Event, type) == 18);
static_assert(offsetof(Event, noteOn) == 24);
// Payloads overlap at 24, so only the one named by type may be read.
static_assert(offsetof(Event, data) == 24);
static_assert(offsetof(Event, midiCCOut) == 24);
// The payload area is 24 bytes: the 20 bytes of NoteOnEvent rounded up to 8-byte alignment already
// need that much. A larger payload would change the stride of event arrays.
static_assert(sizeof(Event) == 48);
// 65535 is the highest 16-bit value, so type has to be unsigned to hold it.
static_assert(Event::kNoteOnEvent == 0 && Event::kNoteOffEvent == 1 && Event::kDataEvent == 2 &&
              Event::kPolyPressureEvent == 3 && Event::kLegacyMIDICCOutEvent == 65535);
static_assert(Event::kIsLive == 1);

static_assert(offsetof(NoteOnEvent, channel) == 0);
static_assert(offsetof(NoteOnEvent, pitch) == 2);
static_assert(offsetof(NoteOnEvent, tuning) == 4);
static_assert(offsetof(NoteOnEvent, velocity) == 8);
static_assert(offsetof(NoteOnEvent, length) == 12);
static_assert(offsetof(NoteOnEvent, noteId) == 16);
static_assert(sizeof(NoteOnEvent) == 20);

static_assert(offsetof(NoteOffEvent, channel) == 0);
static_assert(offsetof(NoteOffEvent, pitch) == 2);
// The order differs from NoteOnEvent: velocity comes at 4 here, where the note-on has tuning, and
// tuning moves to the end. One record cannot be copied over the other as raw bytes.
static_assert(offsetof(NoteOffEvent, velocity) == 4);
static_assert(offsetof(NoteOffEvent, noteId) == 8);
static_assert(offsetof(NoteOffEvent, tuning) == 12);
static_assert(sizeof(NoteOffEvent) == 16);

static_assert(offsetof(DataEvent, size) == 0);
static_assert(offsetof(DataEvent, type) == 4);
// A pointer and not the data itself. Copying the event copies the address, so the bytes must stay
// alive as long as the copy is read.
static_assert(offsetof(DataEvent, bytes) == 8);
static_assert(sizeof(DataEvent) == 16);
static_assert(DataEvent::kMidiSysEx == 0);

static_assert(offsetof(PolyPressureEvent, channel) == 0);
static_assert(offsetof(PolyPressureEvent, pitch) == 2);
static_assert(offsetof(PolyPressureEvent, pressure) == 4);
static_assert(offsetof(PolyPressureEvent, noteId) == 8);
static_assert(sizeof(PolyPressureEvent) == 12);

static_assert(offsetof(LegacyMIDICCOutEvent, controlNumber) == 0);
static_assert(offsetof(LegacyMIDICCOutEvent, channel) == 1);
static_assert(offsetof(LegacyMIDICCOutEvent, value) == 2);
static_assert(offsetof(LegacyMIDICCOutEvent, value2) == 3);
// Four single bytes without padding.
static_assert(sizeof(LegacyMIDICCOutEvent) == 4);
// These continue after the MIDI controller numbers 0 to 127. They fit the one-byte controlNumber
// only when it is read as unsigned.
static_assert(kAfterTouch == 128 && kPitchBend == 129 && kCtrlProgramChange == 130 &&
              kCtrlPolyPressure == 131);

// Prints exactly 16 bytes, because the pointer carries no length; a shorter buffer would be read
// past its end. The result has 47 characters: 32 digits and 15 spaces.
std::string hex(const char* bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 16; ++i) {
        // Plain char may be signed. Without the cast the byte E8 would be negative and index
        // before the digit table; with it, E8 gives digits[14] and digits[8], "E8".
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (i > 0) text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Lets the arrays from the make functions and the raw interface ids go through the same formatter.
std::string hex(const TuidBytes& bytes) {
    return hex(bytes.data());
}

// The published bytes of an id (plain order, "AA BB ...") as the system's hosts lay the id out:
// on Windows the first three groups of the GUID little-endian.
std::string inSystemOrder(const std::string& plain) {
    // On systems without COM order the published bytes are already the stored ones.
    if (!platform::kComAbi) return plain;
    std::string bytes[16];
    // Each byte takes three characters in the text, two digits and a space, so byte i starts at 3
    // * i. The input must have exactly the spacing that hex() writes.
    for (int i = 0; i < 16; ++i) bytes[i] = plain.substr(3 * i, 2);
    // For each output position, the plain byte to take: the first four reversed, the next two
    // pairs swapped, the last eight untouched. "E8 31 FF 31 F2 D5 43 01" becomes "31 FF 31 E8 D5
    // F2 01 43".
    static constexpr int kFrom[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    std::string text;
    for (int i = 0; i < 16; ++i) text += (i ? " " : "") + bytes[kFrom[i]];
    return text;
}

TEST(Vst3Abi, InterfaceIdsHaveTheirPublishedBytes) {
    struct Case {
        const char* name;
        const char* id;
        const char* bytes;
    };
    // The bytes are written out by hand and not built with the id helpers, so an error in a helper
    // cannot hide itself. The first eight bytes of FUnknown are zero, so that row reads the same
    // in both orders; the others show a wrong swap.
    const Case cases[] = {
        {"FUnknown", FUnknown::iid, "00 00 00 00 00 00 00 00 C0 00 00 00 00 00 00 46"},
        {"IPluginFactory", IPluginFactory::iid, "7A 4D 81 1C 52 11 4A 1F AE D9 D2 EE 0B 43 BF 9F"},
        {"IPluginFactory2", IPluginFactory2::iid,
         "00 07 B6 50 F2 4B 4C 0B A4 64 ED B9 F0 0B 2A BB"},
        {"IPluginFactory3", IPluginFactory3::iid,
         "45 55 A2 AB C1 23 4E 57 9B 12 29 10 36 87 89 31"},
        {"IPluginBase", IPluginBase::iid, "22 88 8D DB 15 6E 45 AE 83 58 B3 48 08 19 06 25"},
        {"IComponent", IComponent::iid, "E8 31 FF 31 F2 D5 43 01 92 8E BB EE 25 69 78 02"},
        {"IAudioProcessor", IAudioProcessor::iid,
         "42 04 3F 99 B7 DA 45 3C A5 69 E7 9D 9A AE C3 3D"},
        {"IEditController", IEditController::iid,
         "DC D7 BB E3 77 42 44 8D A8 74 AA CC 97 9C 75 9E"},
        {"IEditController2", IEditController2::iid,
         "7F 4E FE 59 F3 20 49 67 AC 27 A3 AE AF B6 30 38"},
        {"IConnectionPoint", IConnectionPoint::iid,
         "70 A4 15 6F 6E 6E 40 26 98 91 48 BF AA 60 D8 D1"},
        {"IUnitInfo", IUnitInfo::iid, "3D 4B D6 B5 91 3A 4F D2 A8 86 E7 68 A5 EB 92 C1"},
        {"IMidiMapping", IMidiMapping::iid, "DF 0F F9 F7 49 B7 46 69 B6 3A B7 32 7A DB F5 E5"},
        {"IInfoListener", IInfoListener::iid, "0F 19 47 81 8D 98 4A DA BB A0 C1 EF C0 11 D8 D0"},
        {"IGainReductionInfo", IGainReductionInfo::iid,
         "8E 3C 29 2C 95 92 4F 9D B2 59 0B 1E 10 0E 41 98"},
    };
    for (const Case& c : cases) EXPECT_EQ(hex(c.id), inSystemOrder(c.bytes)) << c.name;
}

TEST(Vst3Abi, DerivedInterfacesKeepTheirOwnId) {
    // Each interface must answer with its own id, not the one of the interface it extends.
    EXPECT_FALSE(tuidEqual(IComponent::iid, IPluginBase::iid));
    // A static iid is inherited. If a derived interface did not declare its own, the name would
    // still compile and quietly mean the base's id, and a query for the new interface would then
    // match the old one.
    EXPECT_FALSE(tuidEqual(IPluginFactory3::iid, IPluginFactory2::iid));
    EXPECT_TRUE(tuidEqual(IComponent::iid,
                          makeSystemTuid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802).data()));
    // A null id compares as unequal and is not read.
    EXPECT_FALSE(tuidEqual(IComponent::iid, nullptr));
}

// Calls both make functions directly, so each byte order is checked on every system and not only
// the one native to the build.
TEST(Vst3Abi, ProductClassIdsInBothByteOrders) {
    struct Case {
        const char* product;
        uint32 words[4];
        const char* plain;
        const char* com;
    };
    const Case cases[] = {
        {"Tobrace",
         {0x56534551, 0x54425854, 0x6F627261, 0x63650000},
         "56 53 45 51 54 42 58 54 6F 62 72 61 63 65 00 00",
         "51 45 53 56 42 54 54 58 6F 62 72 61 63 65 00 00"},
        {"Parlune",
         {0x56534551, 0x504C5850, 0x61726C75, 0x6E650000},
         "56 53 45 51 50 4C 58 50 61 72 6C 75 6E 65 00 00",
         "51 45 53 56 4C 50 50 58 61 72 6C 75 6E 65 00 00"},
    };
    for (const Case& c : cases) {
        const uint32* w = c.words;
        // Each word is written with its highest byte first, so the text reads like the hexadecimal
        // words themselves.
        EXPECT_EQ(hex(makeTuid(w[0], w[1], w[2], w[3])), c.plain) << c.product;
        // The first word is reversed as a whole, but the second is two 16-bit groups reversed
        // separately: 0x54425854 gives 42 54 54 58 and not 54 58 42 54.
        EXPECT_EQ(hex(makeComTuid(w[0], w[1], w[2], w[3])), c.com) << c.product;
    }
}

TEST(Vst3Abi, ComOrderSwapsOnlyTheFirstEightBytes) {
    // A GUID written as {11223344-5566-7788-99AA-BBCCDDEEFF00} is stored by COM with the first
    // three groups little-endian.
    const TuidBytes com = makeComTuid(0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00);
    EXPECT_EQ(hex(com), "44 33 22 11 66 55 88 77 99 AA BB CC DD EE FF 00");
    // The interface id storage and the helper agree.
    EXPECT_EQ(hex(IAudioProcessor::iid),
              hex(makeSystemTuid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D)));
}

// Hosts recognise classes by comparing these texts, so a changed letter or space makes a class
// invisible to them.
TEST(Vst3Abi, ClassCategoryTexts) {
    EXPECT_STREQ(kVstAudioEffectClass, "Audio Module Class");
    EXPECT_STREQ(kVstComponentControllerClass, "Component Controller Class");
}

// An object offering two interfaces through two base sub-objects, counting references.
class TwoFaced : public IEditController2, public IConnectionPoint {
public:
    // The explicit casts matter: the two bases lie at different addresses, and a void pointer
    // cannot be adjusted later. FUnknown is reachable through both bases, so one of them,
    // IEditController2, is chosen to answer for it, and the same id gives the same address each
    // time.
    tresult PLUGIN_API queryInterface(const TUID id, void** obj) override {
        if (tuidEqual(id, FUnknown::iid) || tuidEqual(id, IEditController2::iid)) {
            *obj = static_cast<IEditController2*>(this);
        } else if (tuidEqual(id, IConnectionPoint::iid)) {
            *obj = static_cast<IConnectionPoint*>(this);
        } else {
            *obj = nullptr;
            // Leaves before addRef, so a refused query costs no reference.
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    // One override fills the slot in both vtables, so references taken through either face reach
    // the same counter.
    uint32 PLUGIN_API addRef() override { return ++refs; }
    // Does not delete at zero, because the object lives on the test's stack.
    uint32 PLUGIN_API release() override { return --refs; }
    tresult PLUGIN_API setKnobMode(KnobMode) override { return kResultOk; }
    tresult PLUGIN_API openHelp(TBool) override { return kResultFalse; }
    tresult PLUGIN_API openAboutBox(TBool) override { return kResultFalse; }
    tresult PLUGIN_API connect(IConnectionPoint*) override { return kResultOk; }
    tresult PLUGIN_API disconnect(IConnectionPoint*) override { return kResultOk; }
    tresult PLUGIN_API notify(IMessage*) override { return kResultOk; }

    // Starts at one for the test's own hold; the counts below are this one plus the live smart
    // pointers.
    uint32 refs = 1;
};

TEST(FUnknownPtr, HoldsOneReferenceToTheAskedSubObject) {
    TwoFaced object;
    // The cast names a base because a direct conversion to FUnknown would be ambiguous.
    FUnknown* unknown = static_cast<IEditController2*>(&object);
    {
        // Constructing from an interface queries it, and the query's reference is the one the
        // pointer keeps: 1 becomes 2, not 3.
        FUnknownPtr<IConnectionPoint> point(unknown);
        ASSERT_TRUE(point);
        EXPECT_EQ(point.get(), static_cast<IConnectionPoint*>(&object));
        EXPECT_EQ(object.refs, 2u);
        FUnknownPtr<IConnectionPoint> copy = point;
        EXPECT_EQ(object.refs, 3u);
        // A move hands over the reference, so the count stays at 3 and the source must be empty,
        // or both would release it.
        FUnknownPtr<IConnectionPoint> moved = std::move(copy);
        EXPECT_FALSE(copy);  // NOLINT(bugprone-use-after-move): the moved-from pointer is empty
        EXPECT_EQ(object.refs, 3u);
        // Both sides already point at the same object. One reference is taken and one dropped, so
        // the count is unchanged.
        moved = point;
        EXPECT_EQ(object.refs, 3u);
    }
    // Leaving the block destroys point and moved, 3 down to 1; the emptied copy has nothing to
    // release.
    EXPECT_EQ(object.refs, 1u);

    // A refused query leaves an empty pointer and an unchanged count, so the caller tests the
    // pointer and not a result code.
    FUnknownPtr<IUnitInfo> missing(unknown);
    EXPECT_FALSE(missing);
    EXPECT_EQ(object.refs, 1u);
    FUnknownPtr<IUnitInfo> none(nullptr);
    EXPECT_FALSE(none);
}

}  // namespace
