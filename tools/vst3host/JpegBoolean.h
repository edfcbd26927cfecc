#pragma once
// Forced into JUCE's graphics module on mingw-w64. Debian's JUCE includes the system's jpeglib.h
// inside a namespace of its own and then names that namespace's "boolean"; libjpeg's Windows
// configuration declares none when <rpcndr.h> (through <windows.h>) has declared it globally
// already, as it has there. This is the same type (unsigned char), where JUCE looks for it.
namespace juce::jpeglibNamespace {
typedef unsigned char boolean;
}
