#pragma once
// What the Windows MIDI tests read and drive: the log of the test double of winmm.dll (its
// README gives the lines) and the places of the editors' transfer buttons. Shared by the
// programs' tests and the Windows test host's MIDI walk.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "device/SysexCodec.h"

namespace doublelog {

// One event of the log: "<ms> <pid> <event> <details>".
struct Line {
    std::string event;
    std::string details;
};

inline std::vector<Line> read(const std::wstring& path) {
    std::vector<Line> out;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return out;
    std::string text;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    std::fclose(file);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t first = line.find(' ');
        const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
        if (second == std::string::npos) continue;
        const std::size_t third = line.find(' ', second + 1);
        Line entry;
        entry.event = line.substr(second + 1, third == std::string::npos ? third : third - second - 1);
        if (third != std::string::npos) entry.details = line.substr(third + 1);
        out.push_back(entry);
    }
    return out;
}

// How many lines are `event` with details starting with `details`.
inline int count(const std::vector<Line>& lines, const std::string& event,
                 const std::string& details) {
    int n = 0;
    for (const Line& l : lines)
        if (l.event == event && l.details.rfind(details, 0) == 0) ++n;
    return n;
}

inline std::string text(const std::vector<Line>& lines) {
    std::string all;
    for (const Line& l : lines) all += "  " + l.event + " " + l.details + "\n";
    return all;
}

// The last dump of `address` that the device `synth` handled with this outcome ("answered",
// "stored"), as the log gives it: "#<hash> "<name>"" (empty when there was none).
inline std::string dumpOf(const std::vector<Line>& lines, const std::string& synth,
                          const std::string& outcome, const SysexAddress& address) {
    const std::string object = " " + std::to_string(address.kind) + " " +
                               std::to_string(address.x) + " " + std::to_string(address.y) + " #";
    std::string dump;
    for (const Line& l : lines) {
        if (l.event != "handled" || l.details.rfind(synth + " " + outcome + " ", 0) != 0) continue;
        if (const auto at = l.details.find(object); at != std::string::npos)
            dump = l.details.substr(at + object.size() - 1);
    }
    return dump;
}

// Whether the device's last answer to a request has reached the program: bytes longer than an
// acknowledgement went to it after the request was handled.
inline bool answerDelivered(const std::vector<Line>& lines, const std::string& synth) {
    bool delivered = false;
    for (const Line& l : lines) {
        if (l.event == "handled" && l.details.rfind(synth + " answered ", 0) == 0)
            delivered = false;
        else if (l.event == "sent" && l.details.rfind(synth + " ", 0) == 0 &&
                 std::atoi(l.details.c_str() + synth.size() + 1) > 8)
            delivered = true;
    }
    return delivered;
}

// The record's name in quotes at the end of a dump's entry.
inline std::string nameIn(const std::string& dump) {
    const auto open = dump.find('"');
    if (open == std::string::npos || dump.size() < open + 2) return {};
    return dump.substr(open + 1, dump.size() - open - 2);
}

// Where the editor's buttons are, in the editor's pixels: the main page buttons of the header
// and the transfer buttons of each page (request; send 20 px to its right, but on the rack's
// bank page, whose send button is 32 px to the right of its request).
struct EditorButtons {
    POINT objectPage;     // the rack's PERFORMANCE, the keyboard's DRUM KIT
    POINT objectRequest;  // the performance's or the drum kit's request button
    SysexAddress object;  // what that request asks for
    const char* objectName;  // its name on a device the double fills (sounds 1 WINE, perf-name)
    bool objectExact;     // whether it goes back byte for byte (see below)
    POINT soundPage, soundRequest;  // the sound page's buttons: slot 127 of bank 1
    POINT bankPage;
    POINT bankRow;        // the rack's first bank row, to select first (none on the keyboard)
    POINT bankRequest;    // the whole bank's request button
    int bankSendOffset;   // from the request button to the send button
    int bank;             // the bank those buttons move: the rack's RAM001, the keyboard's RAM
    int bankPerformances;  // the performances a bank request asks for after the sounds
};

// The simulator's fresh performance holds zeros where the rack's parts have fields with no
// such value, which the editor sends back as the values it shows: only its name comes back.
inline constexpr EditorButtons kRackButtons{
    {360, 16}, {176, 507}, {kObjectPerformance, 0x7F, 0x7F}, "WINE PERF", false,
    {488, 16}, {796, 53},  {616, 16}, {152, 115}, {288, 115}, 32, 1, 32};
inline constexpr EditorButtons kKeyboardButtons{
    {360, 16}, {360, 670}, {kObjectDrumKit, 0, 10}, "SongEditKit", true,
    {488, 16}, {796, 53},  {616, 16}, {0, 0}, {607, 55}, 20, 2, 0};

inline const EditorButtons& editorButtons(const std::string& product) {
    return product == "Parlune" ? kKeyboardButtons : kRackButtons;
}

// The double's lines that fill the device for those buttons: the sound page's slot, the bank,
// the rack's edit-buffer performance.
inline std::vector<std::string> deviceMemory(const EditorButtons& buttons) {
    std::vector<std::string> lines{"sounds 1 WINE", "perf-name WINE PERF"};
    if (buttons.bank != 1) lines.push_back("sounds " + std::to_string(buttons.bank) + " BANK");
    return lines;
}

inline SysexAddress bankSlot(const EditorButtons& buttons, int slot) {
    return {kObjectSound, static_cast<std::uint8_t>(slot), static_cast<std::uint8_t>(buttons.bank)};
}

}  // namespace doublelog
