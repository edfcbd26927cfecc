/*
 * Scans a table entry by entry for a resource, either in a table passed in or in the one
 * registered for the module. The registered table is kept by pointer, so it must outlive every
 * lookup.
 */
#include "platform/Resources.h"

#include <atomic>
#include <strings.h>

namespace platform {

ResourceView findResource(const ResourceTable& table, const char* name, const char* type) {
    if (!name || !type || !table.entries) return {};
    for (std::size_t i = 0; i < table.count; ++i) {
        const ResourceEntry& e = table.entries[i];
        // With duplicates the first entry wins; entries without a name or type are skipped.
        if (e.name && e.type && strcasecmp(e.name, name) == 0 && strcasecmp(e.type, type) == 0)
            return {e.data, e.size, true};
    }
    return {};
}

namespace {
std::atomic<const ResourceTable*> gModuleTable{nullptr};
}

void setModuleResources(const ResourceTable* table) { gModuleTable.store(table); }

const ResourceTable* moduleResources() { return gModuleTable.load(); }

ResourceView findModuleResource(const char* name, const char* type) {
    const ResourceTable* table = gModuleTable.load();
    return table ? findResource(*table, name, type) : ResourceView{};
}

}  // namespace platform
