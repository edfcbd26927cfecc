#pragma once
// Files embedded into a module at build time, found by (name, type) without regard to case,
// the way a resource section of an executable is searched.

#include <cstddef>

namespace platform {

struct ResourceEntry {
    const char* name;
    const char* type;
    const unsigned char* data;
    std::size_t size;
};

struct ResourceTable {
    const ResourceEntry* entries;
    std::size_t count;
};

struct ResourceView {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    bool found = false;
};

// Looks the resource up in the table; names and types compare without regard to ASCII case.
ResourceView findResource(const ResourceTable& table, const char* name, const char* type);

// The table of the running module. A product registers its own table once at start;
// until then (and in modules without resources) every lookup reports "missing".
void setModuleResources(const ResourceTable* table);
const ResourceTable* moduleResources();
ResourceView findModuleResource(const char* name, const char* type);

}  // namespace platform
