/*
 * Checks the event list that copies VST events as they are added and hands them out in one
 * VstEvents block. The helpers build source events that live only as long as the test's locals, so
 * what is read back has to come from the list's own copies. Events of different structs share the
 * block, so a slot from vstEventAt is cast back to the struct it was added as. The tests follow
 * add, read, clear and add again, and compare pointers to tell a copy or a reused buffer from the
 * source.
 */
#include "core/VstEventList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The bytes come in unsigned because a status such as 0x90 does not fit a signed char; the casts
// keep the bit pattern. Fields not set here stay zero through the empty braces.
VstMidiEvent midi(unsigned char status, unsigned char d1, unsigned char d2, VstInt32 delta = 0) {
    VstMidiEvent e{};
    e.type = kVstMidiType;
    e.byteSize = sizeof e;
    e.deltaFrames = delta;
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(d1);
    e.midiData[2] = static_cast<char>(d2);
    return e;
}

// Borrows the vector's storage, so `bytes` has to outlive the event and must not be resized while
// it is in use.
VstMidiSysexEvent sysex(std::vector<char>& bytes) {
    VstMidiSysexEvent e{};
    e.type = kVstSysExType;
    e.byteSize = sizeof e;
    e.dumpBytes = static_cast<VstInt32>(bytes.size());
    e.sysexDump = bytes.data();
    return e;
}

const VstEvent* asEvent(const void* e) { return static_cast<const VstEvent*>(e); }

TEST(VstEventList, GrowsInStepsOf32AndHandsEventsOutInOrder) {
    VstEventList list;
    EXPECT_EQ(list.capacity(), 0);
    // 33 is one event more than a step: the first add makes room for 32, the last one for 64.
    for (int i = 0; i < 33; ++i) {
        const VstMidiEvent e = midi(0x90, static_cast<unsigned char>(i), 100, i);
        list.addEvent(asEvent(&e));
        if (i == 0) {
            EXPECT_EQ(list.capacity(), 32);
        }
    }
    EXPECT_EQ(list.capacity(), 64);
    VstEvents* block = list.getEvents();
    ASSERT_EQ(block->numEvents, 33);
    // The index went in both as a data byte and as the delta, so an event lost or swapped while
    // the list grew shows up here.
    for (int i = 0; i < 33; ++i) {
        const auto* e = reinterpret_cast<const VstMidiEvent*>(vstEventAt(block, i));
        EXPECT_EQ(e->type, kVstMidiType);
        EXPECT_EQ(e->midiData[1], i);
        EXPECT_EQ(e->deltaFrames, i);
    }
    list.clear();
    EXPECT_EQ(list.getEvents()->numEvents, 0);
}

TEST(VstEventList, SysexIsCopiedWholeAndItsBufferReusedAfterClear) {
    VstEventList list;
    std::vector<char> bytes(100);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
    bytes.front() = static_cast<char>(0xF0);
    bytes.back() = static_cast<char>(0xF7);
    VstMidiSysexEvent e = sysex(bytes);
    list.addEvent(asEvent(&e));
    auto* copied = reinterpret_cast<VstMidiSysexEvent*>(vstEventAt(list.getEvents(), 0));
    ASSERT_EQ(copied->dumpBytes, 100);
    EXPECT_NE(copied->sysexDump, bytes.data());
    EXPECT_EQ(std::vector<char>(copied->sysexDump, copied->sysexDump + 100), bytes);
    char* firstBuffer = copied->sysexDump;
    bytes[5] = 55;  // the list holds its own copy
    EXPECT_EQ(copied->sysexDump[5], 5);

    list.clear();
    // `e` still points at `bytes`, so this add picks up the 55 written after the first copy.
    list.addEvent(asEvent(&e));
    copied = reinterpret_cast<VstMidiSysexEvent*>(vstEventAt(list.getEvents(), 0));
    EXPECT_EQ(copied->sysexDump, firstBuffer);  // the 128-byte buffer came back from the pool
    EXPECT_EQ(copied->sysexDump[5], 55);

    // A larger dump in a later pass gets a buffer large enough for all of it.
    std::vector<char> big(5000, 0x11);
    VstMidiSysexEvent b = sysex(big);
    list.clear();
    list.addEvent(asEvent(&b));
    copied = reinterpret_cast<VstMidiSysexEvent*>(vstEventAt(list.getEvents(), 0));
    ASSERT_EQ(copied->dumpBytes, 5000);
    EXPECT_EQ(copied->sysexDump[4999], 0x11);
}

TEST(VstEventList, UnknownKindsAndBadPayloadsAreIgnored) {
    VstEventList list;
    VstEvent other{};
    other.type = 4;
    list.addEvent(&other);
    list.addEvent(nullptr);
    std::vector<char> bytes(10, 1);
    VstMidiSysexEvent negative = sysex(bytes);
    negative.dumpBytes = -1;
    list.addEvent(asEvent(&negative));
    VstMidiSysexEvent missing = sysex(bytes);
    missing.sysexDump = nullptr;
    list.addEvent(asEvent(&missing));
    // The fifth value is the length. It is negative while the pointer is valid, so the refusal
    // rests on the length alone.
    VstDataEvent data{8, 32, 0, 0, -5, bytes.data()};
    list.addEvent(asEvent(&data));
    EXPECT_EQ(list.numEvents(), 0);
}

TEST(VstEventList, OwnKindsAreCopiedWithTheirPayloads) {
    VstEventList list;
    VstValueEvent value{7, 32, 3, 0, {1, 2, 3}, 'x'};
    std::vector<char> bytes = {'a', 'b', 'c'};
    VstDataEvent data{8, 32, 0, 0, 3, bytes.data()};
    VstPairEvent pair{9, 36, 0, 0, {-1, 2}, {10, 20, 30, 40}};
    for (const void* e : {static_cast<const void*>(&value), static_cast<const void*>(&data),
                          static_cast<const void*>(&pair)})
        list.addEvent(asEvent(e));
    VstEvents* block = list.getEvents();
    ASSERT_EQ(block->numEvents, 3);
    const auto* v = reinterpret_cast<const VstValueEvent*>(vstEventAt(block, 0));
    EXPECT_EQ(v->values[2], 3);
    EXPECT_EQ(v->byte, 'x');
    const auto* d = reinterpret_cast<const VstDataEvent*>(vstEventAt(block, 1));
    EXPECT_EQ(std::string(d->data, 3), "abc");
    // A different address shows that the payload was copied as well, not just the struct pointing
    // to it.
    EXPECT_NE(d->data, bytes.data());
    const auto* p = reinterpret_cast<const VstPairEvent*>(vstEventAt(block, 2));
    EXPECT_EQ(p->shorts[0], -1);
    EXPECT_EQ(p->values[3], 40);
}

}  // namespace
