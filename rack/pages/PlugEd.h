#pragma once
// The rack product's editor: the framework editor with the rack's own elements (tables, the
// on-screen keyboard, the control sections, the layer-count display, the dump overlay), its
// popup menus, the refresh requests the model and the handlers raise, the idle that serves them,
// the full refresh, the UI state in the project, the setup page's port rows and the MIDI-learn
// marks of the rack's parameter layout.
//
// One editor per plug-in object, made by the object's constructor (createPlugEditor) and owned by
// it as its effect editor; its window comes and goes with open and close.
//
// Threads: views and the members that only views use belong to the GUI thread. What the model
// reads from its own threads (the selected part and layer, the performance page, the keyboard
// channel's part, the port names) are atomics or guarded copies (DeviceEditor and below); the
// refresh requests are AtomicFlags any thread raises. editorBankList is guarded by this
// object's critical section (PlugBaseMutex), never held together with the bank store's.
//
// The members and operations are split by subject over PlugEd*.cpp.

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "core/AtomicFlag.h"
#include "core/JsonText.h"
#include "core/PlugBaseMutex.h"
#include "device/Banks.h"
#include "device/DeviceEditor.h"
#include "framework/QorEd.h"
#include "kit/vst2/AEffect.h"
#include "pages/PageEditor.h"
#include "tables/TableEditorState.h"

class BankTable;
class CControl;
class CJSONMenu;
class COptionMenu;
class DrumKitTable;
class EnvelopeGraph;
class Keyboard;
class MIDIEnableTable;
class MidiPortSelectMenu;
class nTable;
class nToolTips;
class PatchTable;
class TobraceTable;

namespace platform {
class MidiIn;
class MidiOut;
}  // namespace platform

namespace tobrace {

class Plug;

// The rack's page profile.
const PageProfile& pageProfile();

class PlugEd : public PageEditor {
    friend struct PlugEdTestAccess;  // the tests read the view references

public:
    static constexpr int kParts = 16;
    static constexpr int kUserBanks = 33;  // RAM001 and CRD096 ... CRD127

    // The editor of `plug` (null: an editor with no model) whose device ports are `in` and
    // `out`. Registers itself as the plug-in object's editor.
    PlugEd(Plug* plug, platform::MidiIn* in, platform::MidiOut* out);
    ~PlugEd() override;

    // ---- The model's face (DeviceEditor) ---------------------------------------------------
    // The shared preferences, then whether the keyboard follows the selected part.
    void applyUiPreferences() override;

    Plug* getRackPlug() const { return rackPlug; }

    // ---- What the product tables read (PlugEd.cpp) -----------------------------------------
    std::int32_t shownBankIndex() const override { return selectedBankIndex; }
    bool hasPerformanceClipboard() const override { return copiedPerformance != nullptr; }
    std::int32_t focusedPartParam() const override { return focusPartParam; }

    // ---- Elements and menus (PlugEdElements.cpp) -------------------------------------------
    // The rack's own elements; the rest are the shared ones.
    CView* createControl(const char* name, const CRect& rect, CControlListener* listener,
                         std::int32_t tag, CFrame* frame, const CPoint& offset,
                         const CPoint& handleOffset, char** attributes) override;

    // ---- UI state (PlugEdUiState.cpp) ------------------------------------------------------
    // The parts' remembered sound submenus from a saved UI state (null: the defaults stay).
    void restoreSoundSubMenus(const cJSON* state);

    // ---- Idle and gestures (PlugEdIdle.cpp; the shared ones are PageEditor's) --------------
    // The part table's focus column follows a touched part parameter.
    void selectFocusPartParam(std::int32_t tag);

    // ---- MIDI-learn marks (PlugEdLearn.cpp; the marks are PageEditor's) --------------------
    // An insert-effect algorithm tag -> its slot parameter (-1 past the 32 slots); any other
    // tag unchanged.
    static std::int32_t mapInsertFXTagToParam(std::int32_t tag);

    // ---- Refresh requests besides the model's (DeviceEditor) -------------------------------
    AtomicFlag focusPartChanged;

    // ---- Page and selection values ---------------------------------------------------------
    // The performance page to show and the one the controls show now (0 part mixer, 1 part
    // edit, 2 performance edit kit).
    std::atomic<std::int32_t> perfPage{0};
    std::atomic<std::int32_t> perfPageShown{0};
    std::int32_t fxParamsPage = 0;
    std::atomic<std::int32_t> selectedPart{0};
    std::int32_t selectedBankIndex = -1;
    std::int32_t partEnvPage = 0;
    std::int32_t focusPartParam = -1;

    // ---- Options from the settings ---------------------------------------------------------
    std::atomic<bool> kbdChanFollowsPart{false};

    // The performance clipboard (the performance table's Paste entry).
    std::unique_ptr<BankPerformance> copiedPerformance;

protected:
    // Forgets the rack's own view references, then the shared ones.
    void forgetViews() override;
    // The part whose channel the keyboard follows: the selected part while the option is on
    // and the part-edit page shows, else -1.
    void updateKeyboardChannelPart();

    Plug* rackPlug;

    // ---- View references (not owned; none while closed) -------------------------------------
    TobraceTable* partTable = nullptr;
    TobraceTable* partEditTable = nullptr;
    BankTable* bankTable = nullptr;
    PatchTable* perfTable = nullptr;
    PatchTable* soundTable = nullptr;
    nToolTips* layerCountDisplay = nullptr;
    std::array<MIDIEnableTable*, kParts> midiEnableTables{};
    std::array<std::array<EnvelopeGraph*, kParts>, 2> partEnvGraphs{};

    // Hidden popup menus made after the build (the shared ones are PageEditor's).
    COptionMenu* focusPartParamMenu = nullptr;
    COptionMenu* partParamMenu = nullptr;
    COptionMenu* partSectionParamMenu = nullptr;
    COptionMenu* partEditPageMenu = nullptr;
    CJSONMenu* soundMenu = nullptr;
    // The setup page's Save button of the default performance.
    CControl* saveDefaultPerfButton = nullptr;

    // The sound menu's remembered submenu per part.
    std::array<COptionMenu*, kParts> lastSoundSubMenu{};

    // Once per layout: the sound menu's restore.
    bool soundSubMenusRestored = false;

    // Each file's own further members and helpers go in its block below (one block per file).
    // ---- PlugEdElements.cpp ----------------------------------------------------------------
    // The part focus menu, the part menus and the sound menu; the kit request menu's mark.
    void buildProductFocusMenus() override;
    void buildProductEmptyMenus() override;
    void buildProductBankMenus(const cJSON* factoryBanks) override;
    // ---- end PlugEdElements.cpp ------------------------------------------------------------
    // ---- PlugEdUiState.cpp -----------------------------------------------------------------
    std::vector<UiStateNumber> uiStateNumbers() const override;
    // The sound menu and its per-part "lastSoundSubMenus".
    bool productSubMenusExist() const override { return soundMenu != nullptr; }
    void writeProductSubMenus(cJSON* state) override;
    void restoreProductSubMenus(const cJSON* state) override;
    void recordSaveDefaultButton(CControl* button) override { saveDefaultPerfButton = button; }
    // ---- end PlugEdUiState.cpp -------------------------------------------------------------
    // ---- PlugEdIdle.cpp --------------------------------------------------------------------
    void syncPagesBeforeIdle() override;
    void serveProductFocus() override;
    void serveBankListsChanged() override;
    bool refreshLinkedTables() override;
    void selectProductFocusParam(std::int32_t tag) override;
    void bracketProductLinks(std::int32_t tag, GestureRecord& record) override;
    // ---- end PlugEdIdle.cpp ----------------------------------------------------------------
    // ---- PlugEdRefresh.cpp -----------------------------------------------------------------
public:
    // The rack's product tables, in the order the full refresh lays them out.
    static std::span<const pagetables::TableLayout> productTableLayouts();

protected:
    // The part, part-edit, bank, performance and sound tables.
    nTable* productTable(std::int32_t containerTag) override;
    std::int32_t partCCChannelMode() const override;
    // The default performance button's latch, the performance page, the part pages and the
    // selected part.
    void pushProductPageState() override;
    void raiseProductRefreshRequests() override;
    // The sound menu's.
    void restoreProductSubMenusOnce() override;
    // ---- end PlugEdRefresh.cpp -------------------------------------------------------------
    // ---- PlugEdLearn.cpp -------------------------------------------------------------------
    ColumnLearn productColumnLearn() const override;
    // ---- end PlugEdLearn.cpp ---------------------------------------------------------------
    // ---- PlugEdEdits.cpp --------------------------------------------------------------------
    // The part mute, solo and link switches and the part parameters, ahead of the shared rules.
    bool productEdited(CControl* control, std::int32_t tag, float value) override;
    // The commands of the pages, copy and link, files, banks and sound menus, tried in that
    // order for a tag the parameter rules did not take; false when none of them names it.
    bool runCommand(CControl* control, std::int32_t tag, float value) override;
    bool layerLinksRelatively(std::int32_t id) const override;
    // The part table's link switches (the focus column's link flag of one part); false while
    // there is no focus parameter.
    bool partLinkSwitchChanged(std::int32_t tag, float value);
    // An edit of a part parameter, with what moves along with it.
    void partEdited(std::int32_t id, float value);
    // ---- end PlugEdEdits.cpp ---------------------------------------------------------------
    // ---- PlugEdPages.cpp -------------------------------------------------------------------
    // Page, selection and view commands; false when the tag is not one of them.
    bool pageCommand(CControl* control, std::int32_t tag, float value);
    // ---- end PlugEdPages.cpp ---------------------------------------------------------------
    // ---- PlugEdContextMenus.cpp ------------------------------------------------------------
    // The open part section menu (-1: the menu came from a single parameter).
    std::int32_t partSection = -1;
    // The part parameters' link toggle and context menu (the shared modifier clicks ask here
    // first): a right click on a part parameter pops up its copy / link / MIDI-learn menu.
    bool productLinkable(std::int32_t id) const override;
    bool productContextMenu(CControl* control, std::int32_t buttons, std::int32_t& answer) override;
    // ---- end PlugEdContextMenus.cpp --------------------------------------------------------
    // ---- PlugEdCopyLink.cpp ----------------------------------------------------------------
    // The part copy, link, initialise and section commands, then the shared layer ones; false
    // when the tag is not one of them.
    bool copyLinkCommand(CControl* control, std::int32_t tag, float value);
    bool partInLinkGroup(std::int32_t part) const override;
    void requestSoundDumpFromDevice() override;
    // Value copies (one complete edit each, recorded for undo) from part `source` to every
    // target but the source itself.
    void copyPartColumns(std::int32_t source, const std::vector<std::int32_t>& targets,
                         const std::vector<std::int32_t>& columns);
    // Link flags of part columns in the targets.
    void linkPartColumns(const std::vector<std::int32_t>& targets,
                         const std::vector<std::int32_t>& columns, bool linked);
    // The part section and part menus, built and popped up.
    void showPartSectionMenu(std::int32_t section);
    void showPartMenu();
    // Resets the selected part to its defaults as one undo step.
    void initialisePart();
    // ---- end PlugEdCopyLink.cpp ------------------------------------------------------------
    // ---- PlugEdFiles.cpp -------------------------------------------------------------------
public:
    // The rack's load and save buttons and its request and send buttons, as the profile's
    // data.
    static std::span<const PageProfile::ObjectFile> objectFileTable();
    static std::span<const PageProfile::DumpTransferTag> dumpTransferTable();

protected:
    // Dump requests and sends, the .syx loads and saves; false when the tag is not one of them.
    bool fileCommand(CControl* control, std::int32_t tag, float value);
    bool receiveDump(const std::uint8_t* bytes, std::size_t size, int kind, Bank* target,
                     int program) override;
    void buildDump(DumpObject object, Bytes& out) override;
    void transferDump(DumpObject object, bool send) override;
    // ---- end PlugEdFiles.cpp ---------------------------------------------------------------
    // ---- PlugEdBanks.cpp -------------------------------------------------------------------
    // The bank manager's commands; false when the tag is not one of them.
    bool bankCommand(CControl* control, std::int32_t tag, float value);
    // The first selected row of the bank table (-1: none, or no table).
    std::int32_t firstSelectedBankRow() const;
    void insertBank(float menuIndex);
    void removeBank();
    void selectBank(float row);
    void queueBankTransfer(std::int32_t tag);
    // An entry of the performance (true) or sound table's slot menu, by its title.
    void slotMenuCommand(bool performances, const std::string& title);
    void copyPerformanceSlot(std::int32_t row);
    void pastePerformanceSlot(std::int32_t row);
    void queueBankRequest(std::unique_ptr<BankUpdateRequest> request) override;
    const char* defaultSlotFile(bool performances) override;
    std::vector<Bytes> soundBankDumps(std::span<const std::uint8_t> bytes) override;
    void showEditedSlot(bool performances, bool drumKit) override;
    // ---- end PlugEdBanks.cpp ---------------------------------------------------------------
    // ---- PlugEdSoundMenus.cpp --------------------------------------------------------------
    // The sound, waveform and drum-key name controls and menus; false when the tag is not one
    // of them.
    bool soundMenuCommand(CControl* control, std::int32_t tag, float value);
    // The part whose sound menu was last opened or stepped.
    std::int32_t patchMenuPart = 0;
    // A choice or step of the part sound menu for patchMenuPart.
    void partSoundMenuChosen(CControl* control, float value);
    // ---- end PlugEdSoundMenus.cpp ----------------------------------------------------------
    // ---- PlugEdBankMenus.cpp ---------------------------------------------------------------
public:
    // The sound menu's user-bank submenus take every filled slot of their banks (the kit
    // request menu and the drum-key sound menu are the shared editor's).
    void fillSoundMenuUserBanks();

protected:
    // ---- end PlugEdBankMenus.cpp -----------------------------------------------------------
    // ---- RackControlSections.cpp -----------------------------------------------------------
public:
    // The three code-built elements of the layout (the layer-edit and insert-effect sections
    // are the shared ones over the rack's profile). Each answers one see-through container of
    // `size` (its contents laid out from the container's top-left) that the caller adds to its
    // page; the container owns everything inside. `plug` (may be null) gives ranges, steps and
    // names; the slots receive the tables and graphs made, for the value display and refresh.
    // Part edit: one page per part (tag kGUISelectedPart) of six boxes; tables[p] the part's
    // MIDI receive switches, ampGraphs[p] / filterGraphs[p] its two envelopes.
    static CView* buildPartEditSection(const CRect& size, CControlListener* listener,
                                       TrueTypeFont* font, VGEditor* editor, CFrame* frame,
                                       Plug* plug, std::array<MIDIEnableTable*, kParts>& tables,
                                       std::array<EnvelopeGraph*, kParts>& ampGraphs,
                                       std::array<EnvelopeGraph*, kParts>& filterGraphs);
    // Layer edit: one page per layer (tag kGUISelectedLayer) of eight boxes; graphs[l] the
    // layer's three envelopes (envelope e at index e).
    static CView* buildLayerEditSection(const CRect& size, CControlListener* listener,
                                        TrueTypeFont* font, VGEditor* editor, CFrame* frame,
                                        Plug* plug,
                                        std::array<std::vector<EnvelopeGraph*>, kLayers>& graphs);
    // Insert effect: one page per algorithm (tag kFXInsertFXAlgo; for the sound
    // kSFXInsertFXAlgo with an empty page 0 for "none" and algorithm a on page a + 1). Appends
    // one flag per row built to rowKinds (true: a plain value-text row) and, when given, the
    // row's tag to rowTags.
    static CView* buildInsertFXSection(const CRect& size, CControlListener* listener,
                                       TrueTypeFont* font, VGEditor* editor, CFrame* frame,
                                       Plug* plug, std::vector<bool>& rowKinds, bool sound,
                                       std::vector<std::int32_t>* rowTags = nullptr);

protected:
    // partEnvGraphs[0] holds the amplifier envelopes, partEnvGraphs[1] the filter envelopes.
    // ---- end RackControlSections.cpp -------------------------------------------------------
    // ---- PlugEdValueText.cpp ---------------------------------------------------------------
public:
    // The tags whose value text keeps its case (the profile's keepCaseTags).
    static std::span<const PageProfile::TagRun> keepCaseTags();

protected:
    // The bank manager's detail tags (3826-3832): the bank table's row, or the performance or
    // sound table's row in the selected bank.
    bool bankDetailSource(std::int32_t tag, BankDetailSource& source) override;
    // The parts' typed MIDI channels, key ranges and delays.
    bool productValueFromText(std::int32_t tag, const char* text) override;
    std::string defaultFilePath(DumpObject object) override;
    // ---- end PlugEdValueText.cpp -----------------------------------------------------------
    // ---- PlugEdShowValue.cpp ---------------------------------------------------------------
    // The parts' values and the part table's link columns ahead of the shared display.
    ProductShown showProductValue(std::int32_t tag, float value) override;
    CControl* firstSaveDefaultButton() const override { return saveDefaultPerfButton; }
    // A part parameter's value; false when the common end is still to run.
    bool showPartValue(std::int32_t tag, float value);
    // ---- end PlugEdShowValue.cpp -----------------------------------------------------------
};

}  // namespace tobrace
