/*
 * Keeps a list of class entries, each holding an 8-bit record, a UTF-16 record and a creation
 * function with its context, and answers the host's queries from that list. Registration fills
 * both records by converting the texts between UTF-8 and UTF-16, so that the info getters only
 * copy out. Class ids are unique in the list, which lets createInstance stop at the first match.
 * The object counts its own references and holds one on the host context.
 */
#include "kit/vst3/PluginFactory.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/Utf8.h"

namespace Steinberg {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of a zero-terminated text in a fixed field of n units (n when it has no terminator).
template <class C>
std::size_t fieldLength(const C* text, std::size_t n) {
    std::size_t len = 0;
    while (len < n && text[len] != 0) ++len;
    return len;
}

// UTF-8 field to UTF-16 field of n units; cut at a whole character so that the result is
// always zero-terminated. Invalid bytes become U+FFFD.
void toUtf16(const char8* from, std::size_t fromSize, char16* to, std::size_t n) {
    // The view ends at the terminator or at the field's end, so a full field without a terminator
    // is not read past.
    std::string_view text(from, fieldLength(from, fromSize));
    std::size_t out = 0;
    while (!text.empty()) {
        std::uint32_t cp = 0;
        std::size_t used = platform::decodeUtf8(text, cp);
        // A decoder result of 0 marks bytes it cannot read. Stepping one byte on gives that byte
        // its own U+FFFD and keeps the loop moving; without the step it would never end.
        if (used == 0) {
            cp = kReplacement;
            used = 1;
        }
        const std::size_t units = cp > 0xFFFF ? 2 : 1;
        // The extra 1 reserves room for the terminator. With n = 64 and out = 62, a single unit
        // fits (62 + 1 + 1 = 64) but a surrogate pair does not (65), so the text ends before that
        // character. The field must have at least one unit.
        if (out + units + 1 > n) break;
        if (units == 2) {
            // Splits the code point into a surrogate pair. For U+1F600 the remainder is 0xF600:
            // its upper bits give 0xD800 + 0x3D = 0xD83D and its lower ten bits 0xDC00 + 0x200 =
            // 0xDE00.
            cp -= 0x10000;
            to[out++] = static_cast<char16>(0xD800 + (cp >> 10));
            to[out++] = static_cast<char16>(0xDC00 + (cp & 0x3FF));
        } else {
            to[out++] = static_cast<char16>(cp);
        }
        text.remove_prefix(used);
    }
    to[out] = 0;
}

// UTF-16 field to UTF-8 field of n bytes, cut at a whole character, zero-terminated. Unpaired
// surrogates become U+FFFD.
void toUtf8(const char16* from, std::size_t fromSize, char8* to, std::size_t n) {
    const std::size_t len = fieldLength(from, fromSize);
    std::size_t out = 0;
    for (std::size_t i = 0; i < len; ++i) {
        std::uint32_t cp = from[i];
        // A high surrogate counts as half of a pair only when a low one follows inside the text;
        // the test of i + 1 comes first so that the look-ahead stays within len.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < len && from[i + 1] >= 0xDC00 &&
            from[i + 1] <= 0xDFFF) {
            // Reverses the split in toUtf16: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The low half is then skipped so that it is not read again as unpaired.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (from[i + 1] - 0xDC00u);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        // The size is tested before anything is written, so a character goes in whole or not at
        // all, with a byte left for the terminator.
        if (out + platform::utf8Bytes(cp) + 1 > n) break;
        out += platform::encodeUtf8(cp, to + out);
    }
    to[out] = 0;
}

// Copies a text between fields of equal size without converting it. The rest of the target is
// zeroed, so no old content stays behind the text. A source that fills its field without a
// terminator loses its last unit to the forced zero.
template <class C, std::size_t N, std::size_t M>
void copyField(const C (&from)[N], C (&to)[M]) {
    static_assert(N == M);
    const std::size_t len = fieldLength(from, N < M ? N : M);
    std::memcpy(to, from, len * sizeof(C));
    std::fill(to + len, to + M, C{0});
    to[M - 1] = 0;
}

}  // namespace

// The count starts at 1, so whoever constructs the factory owns the first reference and must
// release it.
CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

CPluginFactory::~CPluginFactory() {
    if (hostContext != nullptr) hostContext->release();
}

// Searches the 8-bit records only; that is enough because both registration forms fill info2.cid.
bool CPluginFactory::isClassRegistered(const TUID cid) const {
    for (const ClassEntry& entry : classes) {
        if (tuidEqual(entry.info2.cid, cid)) return true;
    }
    return false;
}

bool CPluginFactory::registerClass(const PClassInfo2& info, CreateFunction create, void* context) {
    // Both refusals come before the list is touched, so a failed call changes nothing.
    if (create == nullptr || isClassRegistered(info.cid)) return false;
    ClassEntry entry{};
    entry.info2 = info;
    // Host-supplied text fields may lack a terminator; keep them terminated.
    entry.info2.category[sizeof(entry.info2.category) - 1] = 0;
    entry.info2.name[sizeof(entry.info2.name) - 1] = 0;
    entry.info2.subCategories[sizeof(entry.info2.subCategories) - 1] = 0;
    entry.info2.vendor[sizeof(entry.info2.vendor) - 1] = 0;
    entry.info2.version[sizeof(entry.info2.version) - 1] = 0;
    entry.info2.sdkVersion[sizeof(entry.info2.sdkVersion) - 1] = 0;

    PClassInfoW& w = entry.infoW;
    std::memcpy(w.cid, info.cid, sizeof(TUID));
    w.cardinality = info.cardinality;
    // Category and subcategories are 8-bit text in both records, so they are copied; the name,
    // vendor, version and SDK version need converting.
    copyField(entry.info2.category, w.category);
    // The source size is in bytes, the target size in UTF-16 units.
    toUtf16(info.name, sizeof(info.name), w.name, PClassInfo::kNameSize);
    w.classFlags = info.classFlags;
    copyField(entry.info2.subCategories, w.subCategories);
    toUtf16(info.vendor, sizeof(info.vendor), w.vendor, PClassInfoW::kVendorSize);
    toUtf16(info.version, sizeof(info.version), w.version, PClassInfoW::kVersionSize);
    toUtf16(info.sdkVersion, sizeof(info.sdkVersion), w.sdkVersion, PClassInfoW::kVersionSize);
    entry.create = create;
    entry.context = context;
    classes.push_back(entry);
    return true;
}

// Builds the 8-bit record, lets the other overload add the entry, then puts the caller's UTF-16
// record in place of the converted one.
bool CPluginFactory::registerClass(const PClassInfoW& info, CreateFunction create, void* context) {
    if (create == nullptr || isClassRegistered(info.cid)) return false;
    PClassInfo2 narrow{};
    std::memcpy(narrow.cid, info.cid, sizeof(TUID));
    narrow.cardinality = info.cardinality;
    copyField(info.category, narrow.category);
    toUtf8(info.name, PClassInfo::kNameSize, narrow.name, sizeof(narrow.name));
    narrow.classFlags = info.classFlags;
    copyField(info.subCategories, narrow.subCategories);
    toUtf8(info.vendor, PClassInfoW::kVendorSize, narrow.vendor, sizeof(narrow.vendor));
    toUtf8(info.version, PClassInfoW::kVersionSize, narrow.version, sizeof(narrow.version));
    toUtf8(info.sdkVersion, PClassInfoW::kVersionSize, narrow.sdkVersion,
           sizeof(narrow.sdkVersion));
    if (!registerClass(narrow, create, context)) return false;
    // Keep the UTF-16 texts as given rather than their round trip through UTF-8.
    classes.back().infoW = info;
    // The assignment above replaced the terminated record as a whole, so the last unit of each
    // text is zeroed again. The UTF-16 fields are indexed by their unit counts because sizeof
    // would give bytes.
    PClassInfoW& w = classes.back().infoW;
    w.category[sizeof(w.category) - 1] = 0;
    w.name[PClassInfo::kNameSize - 1] = 0;
    w.subCategories[sizeof(w.subCategories) - 1] = 0;
    w.vendor[PClassInfoW::kVendorSize - 1] = 0;
    w.version[PClassInfoW::kVersionSize - 1] = 0;
    w.sdkVersion[PClassInfoW::kVersionSize - 1] = 0;
    return true;
}

// The pointer refers into the vector and holds only until the next registration, which may move
// the entries. With three classes, indexes 0 to 2 are found; -1 and 3 give null.
const CPluginFactory::ClassEntry* CPluginFactory::entryAt(int32 index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= classes.size()) return nullptr;
    return &classes[static_cast<std::size_t>(index)];
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID id, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    // One pointer serves all four ids, and the reference taken here belongs to the caller.
    if (tuidEqual(id, FUnknown::iid) || tuidEqual(id, IPluginFactory::iid) ||
        tuidEqual(id, IPluginFactory2::iid) || tuidEqual(id, IPluginFactory3::iid)) {
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef() {
    return refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 PLUGIN_API CPluginFactory::release() {
    // The acquire-release order makes what other threads did before their own release visible to
    // the one that deletes. The count is kept in a local because no member may be read after the
    // delete.
    const uint32 left = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info) {
    if (info == nullptr) return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses() {
    return static_cast<int32>(classes.size());
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info) {
    const ClassEntry* entry = entryAt(index);
    if (entry == nullptr || info == nullptr) return kInvalidArgument;
    // The basic record is filled field by field from the 8-bit one, whose texts were terminated at
    // registration.
    std::memcpy(info->cid, entry->info2.cid, sizeof(TUID));
    info->cardinality = entry->info2.cardinality;
    std::memcpy(info->category, entry->info2.category, sizeof(info->category));
    std::memcpy(info->name, entry->info2.name, sizeof(info->name));
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
    const ClassEntry* entry = entryAt(index);
    if (entry == nullptr || info == nullptr) return kInvalidArgument;
    *info = entry->info2;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
    const ClassEntry* entry = entryAt(index);
    if (entry == nullptr || info == nullptr) return kInvalidArgument;
    *info = entry->infoW;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString interfaceId,
                                                  void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || interfaceId == nullptr) return kInvalidArgument;
    for (const ClassEntry& entry : classes) {
        if (!tuidEqual(entry.info2.cid, cid)) continue;
        // The new object arrives with one reference, owned by this function until the release
        // below.
        FUnknown* instance = entry.create(entry.context);
        if (instance == nullptr) return kOutOfMemory;
        // The asked interface takes its own reference; the creation reference goes, so an
        // object that lacks the interface is deleted here.
        const tresult result = instance->queryInterface(interfaceId, obj);
        // On success the count goes from 1 to 2 in queryInterface and back to 1 here, which leaves
        // the caller as sole owner.
        instance->release();
        if (result != kResultOk) {
            *obj = nullptr;
            // Whatever error the object gave, the host sees kNoInterface and a null pointer.
            return kNoInterface;
        }
        return kResultOk;
    }
    return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* context) {
    // Taking the new reference first keeps the object alive when the host passes the same context
    // again. Null just drops the old one.
    if (context != nullptr) context->addRef();
    if (hostContext != nullptr) hostContext->release();
    hostContext = context;
    return kResultOk;
}

}  // namespace Steinberg
