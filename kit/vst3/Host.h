#pragma once
// The host side of the VST 3 ABI as a plug-in meets it: byte streams for state, the host
// application object, the component handler that takes edits, the parameter change and event
// lists of a process call, attribute lists and messages.

#include "kit/vst3/Base.h"
#include "kit/vst3/Component.h"

namespace Steinberg {

// A byte stream the host hands to getState/setState. Sizes and positions are in bytes.
class IBStream : public FUnknown {
public:
    enum IStreamSeekMode : int32 {
        kIBSeekSet = 0,  // from the start
        kIBSeekCur,      // from the current position
        kIBSeekEnd,      // from the end
    };
    // numBytesRead/numBytesWritten/result may be null; the count may be short of the request.
    virtual tresult PLUGIN_API read(void* buffer, int32 numBytes,
                                    int32* numBytesRead = nullptr) = 0;
    virtual tresult PLUGIN_API write(void* buffer, int32 numBytes,
                                     int32* numBytesWritten = nullptr) = 0;
    virtual tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result = nullptr) = 0;
    virtual tresult PLUGIN_API tell(int64* pos) = 0;
    static constexpr const TUID& iid =
        InterfaceId<0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B>::value;
};

namespace Vst {

// The host application, reached through the context given to initialize.
class IHostApplication : public FUnknown {
public:
    virtual tresult PLUGIN_API getName(String128 name) = 0;
    // Creates a host object of class cid (a message, an attribute list) answering interfaceId.
    virtual tresult PLUGIN_API createInstance(TUID cid, TUID interfaceId, void** obj) = 0;
    static constexpr const TUID& iid =
        InterfaceId<0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5>::value;
};

// Flags of IComponentHandler::restartComponent: what the host must read again.
enum RestartFlags : int32 {
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
    kMidiCCAssignmentChanged = 1 << 5,
    kNoteExpressionChanged = 1 << 6,
    kIoTitlesChanged = 1 << 7,
    kPrefetchableSupportChanged = 1 << 8,
    kRoutingInfoChanged = 1 << 9,
    kKeyswitchChanged = 1 << 10,
};

// The host's receiver of edits made by the plug-in (its editor or its own logic); called on the
// UI thread. A gesture is beginEdit, any number of performEdit, endEdit.
class IComponentHandler : public FUnknown {
public:
    virtual tresult PLUGIN_API beginEdit(ParamID id) = 0;
    virtual tresult PLUGIN_API performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult PLUGIN_API endEdit(ParamID id) = 0;
    virtual tresult PLUGIN_API restartComponent(int32 flags) = 0;
    static constexpr const TUID& iid =
        InterfaceId<0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6>::value;
};

// Optional extension of the same host object. The argument of setDirty is a one-byte TBool.
class IComponentHandler2 : public FUnknown {
public:
    virtual tresult PLUGIN_API setDirty(TBool state) = 0;
    virtual tresult PLUGIN_API requestOpenEditor(FIDString name = "editor") = 0;
    virtual tresult PLUGIN_API startGroupEdit() = 0;
    virtual tresult PLUGIN_API finishGroupEdit() = 0;
    static constexpr const TUID& iid =
        InterfaceId<0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC>::value;
};

// The changes of one parameter within a process block: points ordered by sample offset.
class IParamValueQueue : public FUnknown {
public:
    virtual ParamID PLUGIN_API getParameterId() = 0;
    virtual int32 PLUGIN_API getPointCount() = 0;
    virtual tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
    static constexpr const TUID& iid =
        InterfaceId<0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA>::value;
};

// All parameter queues of a process block, one per changed parameter.
class IParameterChanges : public FUnknown {
public:
    virtual int32 PLUGIN_API getParameterCount() = 0;
    virtual IParamValueQueue* PLUGIN_API getParameterData(int32 index) = 0;
    virtual IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) = 0;
    static constexpr const TUID& iid =
        InterfaceId<0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D>::value;
};

// The events of a process block (input from the host, or output the plug-in adds).
class IEventList : public FUnknown {
public:
    virtual int32 PLUGIN_API getEventCount() = 0;
    virtual tresult PLUGIN_API getEvent(int32 index, Event& e) = 0;
    virtual tresult PLUGIN_API addEvent(Event& e) = 0;
    static constexpr const TUID& iid =
        InterfaceId<0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44>::value;
};

// Typed values under text keys, carried by messages. Strings are UTF-16, zero-terminated;
// sizes are in bytes. getBinary hands out a pointer into the list, valid while the list lives.
class IAttributeList : public FUnknown {
public:
    using AttrID = const char*;
    virtual tresult PLUGIN_API setInt(AttrID id, int64 value) = 0;
    virtual tresult PLUGIN_API getInt(AttrID id, int64& value) = 0;
    virtual tresult PLUGIN_API setFloat(AttrID id, double value) = 0;
    virtual tresult PLUGIN_API getFloat(AttrID id, double& value) = 0;
    virtual tresult PLUGIN_API setString(AttrID id, const TChar* string) = 0;
    virtual tresult PLUGIN_API getString(AttrID id, TChar* string, uint32 sizeInBytes) = 0;
    virtual tresult PLUGIN_API setBinary(AttrID id, const void* data, uint32 sizeInBytes) = 0;
    virtual tresult PLUGIN_API getBinary(AttrID id, const void*& data, uint32& sizeInBytes) = 0;
    static constexpr const TUID& iid =
        InterfaceId<0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4>::value;
};

// A message between the parts of a plug-in, passed through IConnectionPoint::notify.
class IMessage : public FUnknown {
public:
    virtual FIDString PLUGIN_API getMessageID() = 0;
    virtual void PLUGIN_API setMessageID(FIDString id) = 0;
    virtual IAttributeList* PLUGIN_API getAttributes() = 0;
    static constexpr const TUID& iid =
        InterfaceId<0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613>::value;
};

}  // namespace Vst

}  // namespace Steinberg
