#pragma once
// What the system's binary interfaces for plug-in modules look like: whether interface results
// and ids follow COM (Windows) and how a module marks the functions it exports. The only place
// above which code asks which system it is built for.

namespace platform {

#ifdef _WIN32
// Result codes are COM's HRESULT numbers and 16-byte ids are laid out as GUIDs.
inline constexpr bool kComAbi = true;
#else
inline constexpr bool kComAbi = false;
#endif

}  // namespace platform

// Marks a function a module exports. Windows modules export through their definition file, which
// lists exactly the entry points; ELF modules by visibility (everything else is hidden).
#ifdef _WIN32
#define QV_MODULE_EXPORT
#else
#define QV_MODULE_EXPORT __attribute__((visibility("default")))
#endif
