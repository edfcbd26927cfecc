#pragma once
// The option menu that chooses a MIDI port for the SysEx traffic: a fixed first entry (the
// host's own MIDI, "HOST" for the rack), a separator and the ports of one port object but those
// this process has open itself; the port in use carries the tick and is the chosen entry, whose
// title is shown upper-cased, shortened to fit.
//
// The menu, its entries and its pop-up belong to the GUI thread (asserted in debug builds); the
// text it shows reaches the drawing side (possibly the OpenGL render thread) through an atomic
// pointer exchange. A rebuild reads the port in use through the callable it was given; should
// that (or anything else during a rebuild) come back to selectPort or rebuildPortList, the inner
// call answers false and changes nothing.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "widgets/nOptionMenu.h"

namespace platform {
class MidiPort;
}

class MidiPortSelectMenu : public nOptionMenu {
public:
    static constexpr std::uint32_t kColour = 0xFF8BAFC6;
    static constexpr std::uint32_t kDisabledTextColour = 0xFF481313;
    static constexpr std::int32_t kStyle = 1025;
    // The title of a port whose name the port layer cannot read.
    static constexpr const char* kUnknownPortName = "<unknown>";

    using CurrentPort = std::function<std::string()>;

    // ports: not owned, may be null (then only the first entry is listed). currentPort names the
    // port in use. listPortsNow false lists only the first entry until the first rebuild (the
    // pop-up, selectPort): a port object that makes its ports when first listed makes none for
    // a menu that is never shown.
    MidiPortSelectMenu(const CRect& size, CControlListener* listener, std::int32_t tag,
                       const TrueTypeFont* font, platform::MidiPort* ports, CurrentPort currentPort,
                       const std::string& firstEntryTitle, bool listPortsNow = true);
    ~MidiPortSelectMenu() override;

    void draw(CDrawContext* context) override;
    // Lists the ports as they are now, then opens the pop-up (none when asked during a rebuild).
    void takeFocus() override;
    // A click that opens the pop-up lists the ports first, as takeFocus.
    CMouseEventResult onMouseDown(CPoint& where, const std::int32_t& buttons) override;
    // The kit's, then the shown text follows the chosen entry.
    void setValue(float value) override;

    // Lists the first entry, a separator and the ports (no separator without ports), ticking the
    // port in use, and chooses its entry (the first entry when it is not listed). The ports of
    // this process's own port objects (MidiPort::isOwnPort) are left out. False, with nothing
    // changed, when called during a rebuild.
    bool rebuildPortList();
    // The index in the port object's list of the port that entry stands for; -1 for the first
    // entry, the separator and an entry that is not there. Own ports left out, entry k is not
    // always port k - 2.
    std::int32_t portIndexOf(std::int32_t entry) const;
    // The chosen title upper-cased and shortened to the width, handed to the next draw.
    void updateDisplayText();
    // Lists the ports and chooses the first port (from the third entry on) named exactly name,
    // else the first entry; tells the listener. False, with nothing changed, when called during
    // a rebuild.
    bool selectPort(const std::string& name);

    const std::string& getFirstEntryTitle() const { return firstEntryTitle; }
    platform::MidiPort* getPortSource() const { return portSource; }
    // The text the last draw showed (empty before the first draw).
    std::string getShownText() const { return portDisplayText ? portDisplayText.get() : ""; }
    // The text waiting for the next draw (empty when none waits). GUI thread, while nothing
    // draws (tests).
    std::string getPendingText() const;
    bool isShortened() const { return shortened != 0; }

private:
    void assertGuiThread() const;
    // rebuildPortList, with the ports only when listPorts.
    bool rebuild(bool listPorts);

    std::string firstEntryTitle;
    std::unique_ptr<char[]> portDisplayText;
    std::atomic<char*> pendingText{nullptr};
    platform::MidiPort* portSource;
    std::vector<std::int32_t> entryPorts;  // per entry, portIndexOf's answer
    CurrentPort currentPort;
    std::atomic<std::int32_t> rebuilding{0};
    std::thread::id guiThread;
};
