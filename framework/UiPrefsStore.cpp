#include "framework/UiPrefsStore.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "core/FileUtils.h"
#include "core/PlugBaseJSON.h"
#include "core/ZipEnvelope.h"

namespace {

constexpr const char* kUiPrefs = "uiprefs";

// Array elements have no name; two of them count as the same name, so arrays pair by position.
bool sameName(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

// The member of `from` that pairs with a member named `name`: the one after the previous match
// when its name is exactly the same (the usual case of two trees in the same order), else the
// first whose name matches without regard to case.
const cJSON* pairedMember(const cJSON* from, const char* name, const cJSON* previous) {
    if (!from) return nullptr;
    const cJSON* next = previous ? previous->next : from->child;
    if (next && sameName(next->string, name)) return next;
    if (!name) return nullptr;
    for (const cJSON* m = from->child; m; m = m->next)
        if (m->string && ::strcasecmp(m->string, name) == 0) return m;
    return nullptr;
}

// The item's "value" when it is a number, else null.
cJSON* numberValue(const cJSON* item) {
    if (!cJSON_IsObject(item)) return nullptr;
    cJSON* value = cJSON_GetObjectItem(item, "value");
    return cJSON_IsNumber(value) ? value : nullptr;
}

// The item's "category" when it is an integral number within int, else nothing.
bool categoryOf(const cJSON* item, std::int32_t& category) {
    if (!cJSON_IsObject(item)) return false;
    const cJSON* c = cJSON_GetObjectItem(item, "category");
    if (!cJSON_IsNumber(c)) return false;
    const double d = c->valuedouble;
    if (!std::isfinite(d) || d != std::trunc(d) || d < INT32_MIN || d > INT32_MAX) return false;
    category = static_cast<std::int32_t>(d);
    return true;
}

// Removes every member of object named `name` (without regard to case), so that the one
// appended afterwards is the only one a reader can find.
void removeMembers(cJSON* object, const char* name) {
    while (cJSON_GetObjectItem(object, name)) cJSON_DeleteItemFromObject(object, name);
}

}  // namespace

JsonPtr readDefaultState(PlugBaseJSON& plug) {
    const char* path = plug.getDefaultStatePath();
    if (!path) return nullptr;
    std::vector<std::uint8_t> bytes;
    WholeFileRead read = readWholeFile(path, bytes, PlugBaseJSON::kMaxStateBytes);
    // Only a file that is not there is made from the current state: one that exists but cannot
    // be read (or is no regular file, a FIFO say, which is never waited on) is left alone.
    if (read == WholeFileRead::Missing) {
        plug.writeDefaultStateFileIfMissing();
        read = readWholeFile(path, bytes, PlugBaseJSON::kMaxStateBytes);
    }
    if (read != WholeFileRead::Read) return nullptr;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::optional<std::vector<char>> inflated;
    if (ZipEnvelope::hasMagic(bytes.data(), bytes.size())) {
        inflated = ZipEnvelope::unwrap(bytes.data(), bytes.size(), PlugBaseJSON::kMaxStateBytes);
        if (!inflated) return nullptr;
        text = std::string_view(inflated->data(), inflated->size());
    }
    // A plain state chunk ends with its terminating zero; the text is what comes before it.
    const std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    JsonPtr document = parseJson(text);
    if (!cJSON_IsObject(document.get())) return nullptr;
    return document;
}

bool writeDefaultState(PlugBaseJSON& plug, const cJSON* document) {
    const char* path = plug.getDefaultStatePath();
    if (!path || !document) return false;
    const std::string text = printJson(document, true);
    if (text.empty()) return false;
    return writeFileReplacing(path, text.data(), text.size());
}

void copyItemValues(const cJSON* source, cJSON* target) {
    if (!source || !target) return;
    const cJSON* previous = nullptr;
    for (cJSON* t = target->child; t; t = t->next) {
        const cJSON* s = pairedMember(source, t->string, previous);
        if (!s) continue;
        previous = s;
        cJSON* to = numberValue(t);
        const cJSON* from = numberValue(s);
        // A file edited by hand may hold 1e999, which reads as infinity: no control takes it.
        if (to && from && std::isfinite(from->valuedouble))
            cJSON_SetNumberValue(to, from->valuedouble);
    }
}

void mergeJsonObject(const cJSON* source, cJSON* target) {
    if (!source || !target) return;
    const cJSON* previous = nullptr;
    for (cJSON* group = target->child; group; group = group->next) {
        const cJSON* from = pairedMember(source, group->string, previous);
        if (!from) continue;
        previous = from;
        copyItemValues(from, group);
    }
}

UiPrefsStore::UiPrefsStore(PlugBaseJSON& plug, cJSON* tree, std::function<void()> changed)
    : plug_(plug), tree_(tree), changed_(std::move(changed)) {}

void UiPrefsStore::loadAllUiPrefs() {
    if (!tree_) return;
    JsonPtr document = readDefaultState(plug_);
    const cJSON* prefs = jsonMember(document.get(), kUiPrefs);
    if (!prefs) return;
    mergeJsonObject(prefs, tree_);
    document.reset();
    if (changed_) changed_();
}

void UiPrefsStore::saveAllUiPrefs() {
    if (!tree_) return;
    JsonPtr document = readDefaultState(plug_);
    if (!document) return;
    removeMembers(document.get(), kUiPrefs);
    // A reference: the tree is printed in place and stays the control's when the document goes.
    if (!cJSON_AddItemReferenceToObject(document.get(), kUiPrefs, tree_)) return;
    writeDefaultState(plug_, document.get());
}

void UiPrefsStore::loadGroupUiPrefs(std::int32_t index) {
    if (!tree_ || index < 0) return;
    cJSON* group = cJSON_GetArrayItem(tree_, index);
    if (!group || !group->string) return;
    JsonPtr document = readDefaultState(plug_);
    const cJSON* saved = jsonMember(jsonObjectMember(document.get(), kUiPrefs), group->string);
    if (!saved) return;
    copyItemValues(saved, group);
    document.reset();
    if (changed_) changed_();
}

void UiPrefsStore::saveGroupUiPrefs(std::int32_t index) {
    if (!tree_ || index < 0) return;
    cJSON* group = cJSON_GetArrayItem(tree_, index);
    if (!group || !group->string) return;
    JsonPtr document = readDefaultState(plug_);
    cJSON* prefs = cJSON_GetObjectItem(document.get(), kUiPrefs);
    if (!cJSON_IsObject(prefs)) return;
    removeMembers(prefs, group->string);
    if (!cJSON_AddItemReferenceToObject(prefs, group->string, group)) return;
    writeDefaultState(plug_, document.get());
}

void UiPrefsStore::propagateCategoryValue(const cJSON* group, const cJSON* only) {
    if (!tree_ || !group) return;
    for (const cJSON* item = group->child; item; item = item->next) {
        std::int32_t category = 0;
        if (!categoryOf(item, category)) continue;
        const cJSON* own = numberValue(item);
        const double x = own && std::isfinite(own->valuedouble) ? own->valuedouble : 0.0;
        for (cJSON* other = tree_->child; other; other = other->next) {
            if (other == group || (only && other != only)) continue;
            for (cJSON* peer = other->child; peer; peer = peer->next) {
                std::int32_t peerCategory = 0;
                cJSON* value = numberValue(peer);
                if (value && categoryOf(peer, peerCategory) && peerCategory == category)
                    cJSON_SetNumberValue(value, x);
            }
        }
    }
}
