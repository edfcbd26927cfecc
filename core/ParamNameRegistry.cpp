/*
 * Splits enumeration texts into names and ids and answers lookups in both directions. Entries sit
 * in two parallel sequences, names_ and ids_, and two maps lead from an id or a name to the first
 * position holding it. load fills all four under the exclusive lock, while lookups share the lock.
 * The free functions at the end forward to one process-wide instance.
 */
#include "core/ParamNameRegistry.h"

#include <deque>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

ParamNameRegistry& paramNameRegistry() {
    static ParamNameRegistry registry;
    return registry;
}

// The caller must hold the exclusive lock. emplace leaves an existing key alone, which is what
// makes the first registration win. The name is copied into the map before it is moved into
// names_, so this order matters.
void ParamNameRegistry::append(std::string name, std::int32_t id) {
    const auto position = static_cast<std::int32_t>(ids_.size());
    firstById_.emplace(id, position);
    firstByName_.emplace(name, position);
    names_.push_back(std::move(name));
    ids_.push_back(id);
}

namespace {

// Reads the decimal integer after "=" as "%d" would: optional blanks and sign, then digits.
std::int32_t readRunningId(const std::string& token, std::size_t pos, std::int32_t fallback) {
    while (pos < token.size() && (token[pos] == ' ' || (token[pos] >= '\t' && token[pos] <= '\r')))
        ++pos;
    bool negative = false;
    if (pos < token.size() && (token[pos] == '-' || token[pos] == '+')) negative = token[pos++] == '-';
    // Without a digit after "=" the running id carries on as if no value had been given.
    if (pos >= token.size() || token[pos] < '0' || token[pos] > '9') return fallback;
    long long value = 0;
    while (pos < token.size() && token[pos] >= '0' && token[pos] <= '9') {
        value = value * 10 + (token[pos++] - '0');
        // Clamping after each digit keeps the sum far from overflow however many digits follow;
        // the result stays within plus or minus 2147483647.
        if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

void ParamNameRegistry::load(const char* text) {
    if (!text) return;
    std::unique_lock guard(lock_);
    // Testing and recording the text under the same lock keeps two threads that load the same text
    // from both appending it.
    if (!loadedTexts_.insert(text).second) return;
    // The id for the next token without "=": "A=5,B,C=2,D" gives 5, 6, 2, 3.
    std::int32_t running = 0;
    const char* p = text;
    while (*p) {
        const char* end = p;
        while (*end && *end != ',') ++end;
        std::string token(p, end);
        if (token.size() > 255) token.resize(255);  // longer tokens are cut, as fixed buffers did
        if (const std::size_t eq = token.find('='); eq != std::string::npos) {
            // The id is read before the token is cut at "=", since the cut removes the digits.
            running = readRunningId(token, eq + 1, running);
            token.resize(eq);
        }
        std::size_t first = 0;
        while (first < token.size() && static_cast<unsigned char>(token[first]) <= 32) ++first;
        // The name ends at the first blank or control character, so " kFoo = 3" registers "kFoo".
        std::size_t last = first;
        while (last < token.size() && static_cast<unsigned char>(token[last]) > 32) ++last;
        // An empty token still takes an entry and an id: in "A,,B" the empty name gets 1 and B
        // gets 2. A trailing comma adds nothing.
        append(token.substr(first, last - first), running);
        ++running;
        p = *end ? end + 1 : end;
    }
}

const char* ParamNameRegistry::nameForId(std::int32_t id) const {
    std::shared_lock guard(lock_);
    const auto it = firstById_.find(id);
    return it == firstById_.end() ? nullptr : names_[static_cast<std::size_t>(it->second)].c_str();
}

std::int32_t ParamNameRegistry::idForName(const char* name) const {
    if (!name) return -1;
    std::shared_lock guard(lock_);
    const auto it = firstByName_.find(name);
    return it == firstByName_.end() ? -1 : ids_[static_cast<std::size_t>(it->second)];
}

std::int32_t ParamNameRegistry::indexForId(std::int32_t id) const {
    std::shared_lock guard(lock_);
    const auto it = firstById_.find(id);
    return it == firstById_.end() ? -1 : it->second;
}

const char* ParamNameRegistry::nameAt(std::int32_t position) const {
    std::shared_lock guard(lock_);
    if (position < 0 || position >= static_cast<std::int32_t>(ids_.size())) return nullptr;
    return names_[static_cast<std::size_t>(position)].c_str();
}

std::int32_t ParamNameRegistry::idAt(std::int32_t position) const {
    std::shared_lock guard(lock_);
    if (position < 0 || position >= static_cast<std::int32_t>(ids_.size())) return -1;
    return ids_[static_cast<std::size_t>(position)];
}

std::int32_t ParamNameRegistry::count() const {
    std::shared_lock guard(lock_);
    return static_cast<std::int32_t>(ids_.size());
}

void loadParamNames(const char* text) { paramNameRegistry().load(text); }
const char* paramNameForId(std::int32_t id) { return paramNameRegistry().nameForId(id); }
std::int32_t paramIdForName(const char* name) { return paramNameRegistry().idForName(name); }
std::int32_t paramIndexForId(std::int32_t id) { return paramNameRegistry().indexForId(id); }
const char* paramNameAt(std::int32_t position) { return paramNameRegistry().nameAt(position); }
std::int32_t paramIdAt(std::int32_t position) { return paramNameRegistry().idAt(position); }
std::int32_t paramNameCount() { return paramNameRegistry().count(); }
