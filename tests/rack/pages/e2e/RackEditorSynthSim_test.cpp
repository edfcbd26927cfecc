// The rack editor open in a real X11 window, the simulated synthesizer on JACK as the device, and
// xdotool moving the real pointer: what the user does with the mouse has to arrive in the
// device's memory as the plug's plain values.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "RackEditorFixture.h"
#include "SynthSimFixture.h"
#include "core/GlobalPreferences.h"
#include "device/Banks.h"
#include "device/SysexCodec.h"
#include "faces/CTagUpdate.h"
#include "kit/gui/CControl.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/COptionMenu.h"
#include "kit/gui/CViewContainer.h"
#include "kit/gui/FrameDrag.h"
#include "platform/FileChooser.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "rack/DummyPlug.h"
#include "rack/Plug.h"
#include "rack/RackParamIds.h"
#include "rack/pages/PlugEd.h"
#include "support/HostWindow.h"
#include "support/JackMidiPeer.h"
#include "support/XTestSupport.h"
#include "tables/BankTable.h"
#include "tables/PatchTable.h"
#include "tables/nTableRow.h"
#include "tools/synthsim/SynthSim.h"

// Xlib last: its macros would break the headers above.
#include <X11/Xlib.h>

namespace pagestest {
namespace {

using namespace std::chrono_literals;
using namespace tobrace;
using synthsim::SynthSim;
using testsupport::JackMidiPeer;

constexpr std::uint8_t kDeviceId = 0;  // a new plug's SysEx device id
constexpr int kHostX = 20;
constexpr std::int32_t kPartStride = 50;
constexpr std::int32_t kPart3Vol = kPart1Vol + 2 * kPartStride;
constexpr std::int32_t kPart16Pan = kPart1Pan + 15 * kPartStride;
constexpr int kHostY = 20;
constexpr int kWidth = 1184;
constexpr int kHeight = 828 + 112;  // with the keyboard strip

struct Point {
    int x = 0;
    int y = 0;
};

class RackEditorSynthSim
    : public SynthSimFixture<plugtest::ProductPlugTest<kRackEditorProduct>, tobrace::Plug> {
protected:
    void SetUp() override {
        SynthSimFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (const std::string why = xtest::skipReason(true); !why.empty()) GTEST_SKIP() << why;
        // The kit's own drawing: the pointer's work is the same on both paths.
        GlobalPreferences::writeRegistryStringAt(QorEd::kOpenGLKey, QorEd::kOpenGLValue, "true");
        sim = std::make_unique<SynthSim>(JackMidiPeer::uniqueName("qvsim"), kDeviceId);
        ASSERT_TRUE(sim->ok()) << sim->error();
        plug = std::make_unique<tobrace::Plug>(&testsupport::FakeHost::callback);
        host.attach(plug->getAeffect());
        editor = dynamic_cast<PlugEd*>(plug->getPlugEd());
        ASSERT_NE(editor, nullptr);
        // The window first: opening the editor applies the saved port settings to its menus.
        ASSERT_NO_FATAL_FAILURE(openWindow());
        selectSimulatorPorts();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(waitUntilConnected());
    }
    void TearDown() override {
        if (failure) failure->writeIfFailed();
        if (editor) editor->close();
        if (display) XCloseDisplay(display);
        window = {};
        SynthSimFixture::TearDown();
    }

    // A connection carries only from a later period on: edit until the device has handled one.
    void waitUntilConnected() {
        bool carries = false;
        for (int attempt = 0; attempt < 20 && !carries; ++attempt) {
            const std::size_t handled = sim->handledCount();
            plug->setParameterAutomated(kPart16Pan, attempt % 2 ? 0.25f : 0.75f);
            carries = waitFor([&] { return sim->handledCount() > handled; }, 1s);
        }
        ASSERT_TRUE(carries) << "the connections never carried";
    }

    void openWindow() {
        platform::setConnectionFactory(nullptr);
        window = xtest::openHostWindow({kHostX, kHostY, kWidth, kHeight}, "rack editor e2e");
        ASSERT_NE(window.window, nullptr);
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        failure = std::make_unique<xtest::FailurePicture>(window.window->id());
        parent.window = window.window->id();
        parent.loop = &loop;
        ASSERT_TRUE(editor->open(&parent));
        ASSERT_NE(editor->getFrame(), nullptr);
        ASSERT_TRUE(settle());
    }

    // One round of the GUI thread (the frame's connection, the host window's, the editor's idle)
    // and of the plug's process call, which polls the device input.
    void step() {
        loop.runOnce(10);
        window.connection->dispatch();
        clock.advance(34);
        editor->idle();
        plug->processReplacing(nullptr, nullptr, 0);
        plug->sysexSender().recheckTime();
    }
    bool pumpUntil(const std::function<bool()>& done) {
        return xtest::waitUntil(done, [this] { step(); });
    }
    bool settle() {
        int cycles = 0;
        return pumpUntil([&] { return ++cycles > 12; });
    }
    void command(std::int32_t tag, float value) {
        CTagUpdate update(tag, value);
        editor->valueChanged(&update);
        settle();
    }

    // The first shown control of `tag` below `view` (null: none).
    static CControl* shownControl(CView* view, std::int32_t tag) {
        if (!view || !view->isVisible()) return nullptr;
        if (auto* control = dynamic_cast<CControl*>(view); control && control->getTag() == tag)
            return control;
        if (auto* container = dynamic_cast<CViewContainer*>(view))
            for (int i = 0; i < container->getNbViews(); ++i)
                if (CControl* found = shownControl(container->getView(i), tag)) return found;
        return nullptr;
    }
    // The middle of the shown control of `tag`, in screen pixels.
    std::optional<Point> screenPointOf(std::int32_t tag) {
        CControl* control = shownControl(editor->getFrame(), tag);
        if (!control) return std::nullopt;
        return screenPointOfView(*control, 0.5f);
    }
    // The point of `view` at `down` of its height (0 top, 1 bottom), mid-width, in screen pixels.
    Point screenPointOfView(CView& view, float down) {
        const CRect& size = view.getViewSize();
        CPoint middle(size.left + size.getWidth() / 2, size.top + size.getHeight() * down);
        view.localToFrame(middle);
        int screenX = 0, screenY = 0;
        Window child = 0;
        XTranslateCoordinates(display, editor->getFrame()->getSystemWindow(),
                              DefaultRootWindow(display), static_cast<int>(middle.x),
                              static_cast<int>(middle.y), &screenX, &screenY, &child);
        return Point{screenX, screenY};
    }

    // Where the device keeps the parameter the plug sends for `id`, and its bytes there.
    std::optional<SysexBytes> deviceValue(std::int32_t id) {
        SysexBytes message;
        if (!plug->buildMessage(message, kSysexParameter, -1, 127, 127, id)) return std::nullopt;
        if (message.size() < 12 + 5) return std::nullopt;
        SysexTarget target;
        std::copy(message.begin() + 6, message.begin() + 12, target.begin());
        const auto value = sim->device().parameter(target, unpackWord(message.data() + 12));
        if (!value) return std::nullopt;
        return value->bytes;
    }
    // True once the device holds the plug's current plain value of `id` (one byte).
    bool deviceHoldsPlugValue(std::int32_t id) {
        return waitFor([&] {
            const auto bytes = deviceValue(id);
            const auto plain = static_cast<int>(plug->getParameterPlain(id));
            return bytes && bytes->size() == 1 && (*bytes)[0] == (plain & 0x7F);
        });
    }

    // Clicks at `at` and, once a pop-up menu of `entries` equal rows shows, clicks its entry
    // `entry` (from another thread with a display connection of its own: this thread is inside
    // the pop-up's loop meanwhile). Pumps the GUI thread until `done` holds; a pop-up still open
    // at the deadline gets Escape.
    bool clickIntoPopup(Point at, int entry, int entries, const std::function<bool()>& done) {
        std::atomic<bool> stop{false};
        std::atomic<bool> seen{false};
        std::thread driver([&] {
            Display* own = XOpenDisplay(nullptr);
            if (!own) return;
            std::vector<unsigned long> popups;
            if (xtest::waitUntil([&] {
                    popups = xtest::popupWindows(own);
                    return !popups.empty() && xtest::screenRectOf(own, popups.back()).height > 0;
                })) {
                seen = true;
                const xtest::ScreenRect menu = xtest::screenRectOf(own, popups.back());
                const int x = menu.x + menu.width / 2;
                const int y = menu.y + menu.height * (2 * entry + 1) / (2 * entries);
                xtest::xdotool({"mousemove", std::to_string(x), std::to_string(y)});
                xtest::xdotool({"click", "1"});
            }
            const auto end = std::chrono::steady_clock::now() + xtest::kDeadline;
            while (!stop.load() && !xtest::popupWindows(own).empty()) {
                if (std::chrono::steady_clock::now() > end) xtest::xdotool({"key", "Escape"});
                std::this_thread::sleep_for(50ms);
            }
            XCloseDisplay(own);
        });
        const bool clicked =
            xtest::xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"});
        const bool reached = clicked && pumpUntil(done);
        stop = true;
        driver.join();
        EXPECT_TRUE(seen.load()) << "no pop-up menu came up";
        return reached;
    }

    // ---- the bank manager ----------------------------------------------------------------------

    // One sound slot as a bank keeps it.
    struct Slot {
        int prog = 0;
        std::string name;
        std::vector<std::uint8_t> data;
        bool operator==(const Slot&) const = default;
    };
    // The sound slots of bank `number` that hold data, read under the store's busy mark; none
    // while a transfer holds the mark or the bank is missing.
    std::optional<std::vector<Slot>> soundsOf(int number) {
        Banks& store = plug->bankStore();
        const BankListPtr list = store.getList(plug->getDeviceId());
        if (!list || !store.tryLock()) return std::nullopt;
        std::optional<std::vector<Slot>> out;
        for (const Bank& bank : *list) {
            if (bank.number != number) continue;
            out.emplace();
            for (std::size_t i = 0; i < bank.sounds.size(); ++i)
                if (!bank.sounds[i].data.empty())
                    out->push_back({static_cast<int>(i), bank.sounds[i].name, bank.sounds[i].data});
        }
        store.unlock();
        return out;
    }
    static std::string describe(const std::optional<std::vector<Slot>>& slots) {
        if (!slots) return "(no bank)";
        std::string out;
        for (const auto& slot : *slots) out += std::to_string(slot.prog) + ":" + slot.name + " ";
        return out;
    }
    // The row of bank `number` in the bank list (-1: none).
    int bankRow(int number) {
        Banks& store = plug->bankStore();
        const BankListPtr list = store.getList(plug->getDeviceId());
        int row = -1;
        if (!list || !store.tryLock()) return row;
        for (std::size_t i = 0; i < list->size(); ++i)
            if ((*list)[i].number == number) row = static_cast<int>(i);
        store.unlock();
        return row;
    }
    // Shows bank `number` in the manager, selected in the bank table as a click selects it.
    void showBank(int number) {
        auto* banks = shownTable<BankTable>(editor->getFrame(), kGUIBankTable);
        ASSERT_NE(banks, nullptr) << "the bank table is not shown";
        int row = -1;
        ASSERT_TRUE(pumpUntil([&] { return (row = bankRow(number)) >= 0; }))
            << "bank " << number << " is not in the list";
        ASSERT_TRUE(pumpUntil([&] { return banks->getRowCount() > row; }));
        banks->selectRow(row);
        settle();
        ASSERT_TRUE(banks->isRowSelected(row));
    }
    // The first shown table of `tag` below `view` (null: none).
    template <class Table>
    static Table* shownTable(CView* view, std::int32_t tag) {
        if (!view || !view->isVisible()) return nullptr;
        if (auto* table = dynamic_cast<Table*>(view); table && table->getTag() == tag) return table;
        if (auto* container = dynamic_cast<CViewContainer*>(view))
            for (int i = 0; i < container->getNbViews(); ++i)
                if (Table* found = shownTable<Table>(container->getView(i), tag)) return found;
        return nullptr;
    }
    PatchTable* soundTable() { return shownTable<PatchTable>(editor->getFrame(), kGUISoundTable); }
    // The shown row of `table` that shows slot `number`.
    static nTableRow* shownRow(CView* view, std::int32_t number) {
        if (!view || !view->isVisible()) return nullptr;
        if (auto* row = dynamic_cast<nTableRow*>(view); row && row->getRowNumber() == number)
            return row;
        if (auto* container = dynamic_cast<CViewContainer*>(view))
            for (int i = 0; i < container->getNbViews(); ++i)
                if (nTableRow* found = shownRow(container->getView(i), number)) return found;
        return nullptr;
    }

    // Presses the real pointer at `from`, moves it past the drag threshold and, once the drag
    // runs, on to `to`, where it lets go. Pumps the GUI thread (which sits in the drag's loop
    // meanwhile) until `done` holds. The pointer is driven from another thread.
    bool dragWithPointer(Point from, Point to, const std::function<bool()>& done) {
        std::atomic<bool> began{false};
        std::atomic<bool> arrived{false};
        const auto dragAt = [](int& x, int& y) {
            std::int32_t buttons = 0;
            return currentDragPointer(x, y, buttons);
        };
        std::thread driver([&] {
            const auto move = [](int x, int y) {
                return xtest::xdotool({"mousemove", std::to_string(x), std::to_string(y)});
            };
            if (move(from.x, from.y) && xtest::xdotool({"mousedown", "1"}) &&
                move(from.x, from.y + 8)) {
                int x = 0, y = 0;
                began = xtest::waitUntil([&] { return dragAt(x, y); });
                if (began) {
                    for (int i = 1; i <= 4; ++i)
                        move(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4);
                    arrived =
                        xtest::waitUntil([&] { return dragAt(x, y) && x == to.x && y == to.y; });
                }
            }
            xtest::xdotool({"mouseup", "1"});
        });
        const bool reached = pumpUntil(done);
        driver.join();
        EXPECT_TRUE(began.load()) << "the press and move did not start a drag";
        EXPECT_TRUE(arrived.load()) << "the drag never saw the pointer at the drop point";
        return reached;
    }

    platform::ScriptedFileChooser chooser;

    PlugEd* editor = nullptr;
    xtest::HostWindow window;
    Display* display = nullptr;
    std::unique_ptr<xtest::FailurePicture> failure;
    platform::EventLoop loop;
    platform::WindowParent parent;
};

// A drag to the left on part 3's volume fader in the part mixer lowers the part's volume, and
// the device gets the plug's new plain value.
TEST_F(RackEditorSynthSim, DraggingAPartVolumeCellReachesTheDevice) {
    command(kGUIMode, 0.0f);
    command(kGUIPerfPage, 0.0f);
    const float before = plug->getParameter(kPart3Vol);
    const auto at = screenPointOf(kPart3Vol);
    ASSERT_TRUE(at) << "part 3's volume cell is not on the part mixer";
    ASSERT_TRUE(xtest::xdotool(
        {"mousemove", std::to_string(at->x), std::to_string(at->y), "mousedown", "1"}));
    for (int dx = 5; dx <= 40; dx += 5)
        ASSERT_TRUE(
            xtest::xdotool({"mousemove", std::to_string(at->x - dx), std::to_string(at->y)}));
    ASSERT_TRUE(xtest::xdotool({"mouseup", "1"}));
    ASSERT_TRUE(pumpUntil([&] { return plug->getParameter(kPart3Vol) < before; }))
        << "the drag did not lower part 3's volume from " << before;
    settle();
    EXPECT_TRUE(deviceHoldsPlugValue(kPart3Vol))
        << "the device does not hold part 3's volume " << plug->getParameterPlain(kPart3Vol)
        << "; it holds " << (deviceValue(kPart3Vol) ? int((*deviceValue(kPart3Vol)).at(0)) : -1);
}

// The FX bus picked with the pointer from the popup menu of part 1's "FX BUS" row in the
// part-edit section ("CHORUS", the second entry) reaches the device as the plug's plain value.
TEST_F(RackEditorSynthSim, AnFxBusPickedFromThePartEditMenuReachesTheDevice) {
    command(kGUIMode, 0.0f);
    command(kGUIPerfPage, 1.0f);
    command(kGUISelectedPart, 0.0f);
    ASSERT_EQ(plug->getParameterPlain(kPart1FXBus), 0.0f);
    const auto at = screenPointOf(kPart1FXBus);
    ASSERT_TRUE(at) << "part 1's FX bus menu is not on the part-edit page";
    // Six entries: "INSERT", "CHORUS", "LIGHT REVERB", "MED REVERB", "WET REVERB", "DRY".
    ASSERT_TRUE(
        clickIntoPopup(*at, 1, 6, [&] { return plug->getParameterPlain(kPart1FXBus) == 1.0f; }))
        << "the menu choice did not reach the plug; the bus is "
        << plug->getParameterPlain(kPart1FXBus);
    settle();
    EXPECT_TRUE(deviceHoldsPlugValue(kPart1FXBus)) << "the device does not hold the FX bus";
}

// A sound dump as the plug's own writers make it, named `name`, for slot `prog` of bank `bank`.
SysexBytes soundDump(const char* name, int bank, int prog) {
    DummyPlug scratch;
    scratch.setNameValue(kSoundName, name);
    scratch.setParameterPlain(kSoundDumpBank, static_cast<float>(bank), false);
    scratch.setParameterPlain(kSoundDumpProg, static_cast<float>(prog), false);
    SysexBytes message;
    scratch.buildSoundDump(message);
    return message;
}

// The bank manager end to end: a .syx bank file loaded into a new card bank, a sound row dragged
// with the real pointer to another slot, the bank saved to .syx and loaded into another bank, the
// bank sent to the device, erased and requested back: every step gives the same slots.
TEST_F(RackEditorSynthSim, ABankFileDraggedSavedSentErasedAndRequestedKeepsItsSlots) {
    constexpr int kFirst = 96;
    constexpr int kSecond = 97;
    platform::setFileChooserHost(&chooser);
    struct ChooserReset {
        ~ChooserReset() { platform::setFileChooserHost(nullptr); }
    } chooserReset;
    const std::string folder = documents + "e2ebanks/";
    std::filesystem::create_directories(folder);

    command(kGUIMode, 2.0f);
    command(kBankTableInsertMenu, 1.0f);  // CRD096
    ASSERT_NO_FATAL_FAILURE(showBank(kFirst));

    // The file holds three sounds for slots 0, 1 and 5.
    SysexBytes file;
    for (const auto& [name, prog] :
         {std::pair{"ALPHA", 0}, std::pair{"BRAVO", 1}, std::pair{"CHARLIE", 5}}) {
        const SysexBytes dump = soundDump(name, kFirst, prog);
        file.insert(file.end(), dump.begin(), dump.end());
    }
    const std::string input = folder + "three.syx";
    {
        std::FILE* out = std::fopen(input.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        const std::size_t written = std::fwrite(file.data(), 1, file.size(), out);
        ASSERT_EQ(std::fclose(out), 0);
        ASSERT_EQ(written, file.size());
    }
    chooser.answerPath(input);
    command(kGUILoadBank, 1.0f);
    std::optional<std::vector<Slot>> loaded;
    ASSERT_TRUE(pumpUntil([&] {
        loaded = soundsOf(kFirst);
        return loaded && loaded->size() == 3;
    })) << "the file did not fill the bank: "
        << describe(loaded);
    ASSERT_EQ((*loaded)[0].name, "ALPHA");
    ASSERT_EQ((*loaded)[1].name, "BRAVO");
    ASSERT_EQ((*loaded)[2].prog, 5);

    // ALPHA's row dragged onto the upper half of row 3: it goes in before slot 3, the rows
    // between move up one.
    PatchTable* sounds = soundTable();
    ASSERT_NE(sounds, nullptr) << "the sound table is not shown";
    ASSERT_TRUE(pumpUntil([&] { return shownRow(sounds, 0) && shownRow(sounds, 3); }));
    sounds->selectRow(0);
    settle();
    const Point from = screenPointOfView(*shownRow(sounds, 0), 0.5f);
    const Point to = screenPointOfView(*shownRow(sounds, 3), 0.25f);
    const auto dropped = [&] {
        const auto now = soundsOf(kFirst);
        return now && now->size() == 3 && (*now)[0].name == "BRAVO";
    };
    ASSERT_TRUE(dragWithPointer(from, to, dropped))
        << "the drag did not move the sound: " << describe(soundsOf(kFirst));
    settle();
    const std::vector<Slot> moved = *soundsOf(kFirst);
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[0].prog, 0);
    EXPECT_EQ(moved[0].name, "BRAVO");
    EXPECT_EQ(moved[1].prog, 2);
    EXPECT_EQ(moved[1].name, "ALPHA");
    EXPECT_EQ(moved[2].prog, 5);
    EXPECT_EQ(moved[2].name, "CHARLIE");
    for (const Slot& slot : moved) {
        SCOPED_TRACE(slot.name);
        ASSERT_GT(slot.data.size(), 7u);
        EXPECT_EQ(slot.data[7], slot.prog) << "the dump does not carry its new slot";
        EXPECT_EQ(slot.data[8], kFirst) << "the dump does not carry its bank";
    }

    // Saved to .syx and loaded into CRD097: the same slots with the same sounds.
    const std::string output = folder + "moved.syx";
    chooser.answerPath(output);
    command(kGUISaveBank, 1.0f);
    ASSERT_TRUE(std::filesystem::exists(output)) << "the bank was not saved";
    command(kBankTableInsertMenu, 2.0f);  // CRD097
    ASSERT_NO_FATAL_FAILURE(showBank(kSecond));
    chooser.answerPath(output);
    command(kGUILoadBank, 1.0f);
    std::optional<std::vector<Slot>> second;
    ASSERT_TRUE(pumpUntil([&] {
        second = soundsOf(kSecond);
        return second && second->size() == moved.size();
    })) << "the saved file did not fill the second bank: "
        << describe(second);
    // The dumps are addressed to the bank that holds them (byte 8: the bank number).
    std::vector<Slot> readdressed = moved;
    for (Slot& slot : readdressed) slot.data[8] = kSecond;
    EXPECT_EQ(*second, readdressed) << describe(second);

    // Sent to the device: its sound slots of bank 96 hold the bank's dumps.
    ASSERT_NO_FATAL_FAILURE(showBank(kFirst));
    command(kGUISendBank, 1.0f);
    const auto deviceHolds = [&](const Slot& slot) {
        const SysexAddress address{kObjectSound, static_cast<std::uint8_t>(slot.prog),
                                   static_cast<std::uint8_t>(kFirst)};
        const auto body = sim->device().object(address);
        if (!body) return false;
        SysexBytes message;
        appendDumpMessage(message, {0, kDeviceId}, address, body->data(), body->size());
        return message == slot.data;
    };
    EXPECT_TRUE(pumpUntil([&] {
        return !plug->sysexSender().bankTransferActive() &&
               std::all_of(moved.begin(), moved.end(), deviceHolds);
    })) << "the device does not hold the bank's sounds";
    EXPECT_FALSE(sim->device().object({kObjectSound, 1, static_cast<std::uint8_t>(kFirst)}))
        << "the empty slot was not emptied on the device";

    // Erased with the sound table's "Erase" entry on rows 0-5.
    sounds->selectRow(-1);
    for (std::int32_t row = 0; row <= 5; ++row) sounds->setRowSelected(row, true);
    sounds->prepareRowMenu();
    COptionMenu* menu = sounds->getRowMenu();
    ASSERT_NE(menu, nullptr);
    std::int32_t erase = -1;
    for (std::int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (menu->getEntry(i)->getTitle() == std::string("Erase")) erase = i;
    ASSERT_GE(erase, 0) << "the sound table's menu has no \"Erase\"";
    menu->setValue(static_cast<float>(erase));
    editor->valueChanged(menu);
    ASSERT_TRUE(pumpUntil([&] {
        const auto now = soundsOf(kFirst);
        return now && now->empty();
    })) << "the bank was not erased: "
        << describe(soundsOf(kFirst));

    // Requested back: the same slots again.
    command(kGUIRequestBank, 1.0f);
    std::optional<std::vector<Slot>> back;
    EXPECT_TRUE(pumpUntil([&] {
        back = soundsOf(kFirst);
        return !plug->sysexSender().bankTransferActive() && back && back->size() == moved.size();
    })) << "the request did not bring the sounds back: "
        << describe(back);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, moved) << describe(back);
    EXPECT_TRUE(plugtest::takeAlerts().empty());
}

}  // namespace
}  // namespace pagestest
