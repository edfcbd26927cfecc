#pragma once
// What both products' editors share: the framework editor over a device model, with the page
// mechanics written once over the product's PageProfile (layers, drum keys, insert effects, the
// refresh requests, the remembered dialog folders and submenus, the gestures, the clipboards, the
// port menus). Each product's PlugEd derives from it and adds its own elements, pages and
// commands (the rack's parts and performances, the keyboard's flash and RAM banks).
//
// Threads: views and the members only views use belong to the GUI thread. What the model reads
// from its own threads (the selected layer, the port names) are atomics or guarded copies
// (DeviceEditor); the refresh requests are AtomicFlags any thread raises. editorBankList is
// guarded by this object's critical section (PlugBaseMutex), never held together with the bank
// store's.
//
// The shared operations are split by subject over PageEditor*.cpp, one member block per file.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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
#include "pages/PageProfile.h"
#include "tables/TableEditorState.h"

class CControl;
class CJSONMenu;
class COptionMenu;
class DevicePlug;
class DrumKitTable;
class EnvelopeGraph;
class Keyboard;
class MidiPortSelectMenu;
class PatchTable;
class nTable;
class TobraceTable;
class TrueTypeFont;
class nToolTips;
class PatchTable;

namespace platform {
class MidiIn;
class MidiOut;
}  // namespace platform

// The remembered file-dialog folders, shared by every editor of the process (GUI thread). Each
// starts at the preset folder and its sub-folder ("System/", ...) the first time it is asked for
// and whenever it was emptied; the file commands store every path a dialog returns in it.
std::string& lastSystemFolder();
std::string& lastSoundFolder();
std::string& lastPerformanceFolder();
std::string& lastFxPresetFolder();
std::string& lastBankFolder();

// The file types of the editors' dialogs: "MIDI SysEx" (.syx) and "Vexa Sound Bank" (.sbk).
// Filled once per process by the first editor; the .syx dialogs pass 1 type, the bank import 2.
extern VstFileType editorFileTypes[2];

class PageEditor : public QorEd,
                   public DeviceEditor,
                   public PlugBaseMutex,
                   public TableEditorState {
    friend struct PageEditorTestAccess;  // the tests read the framework's layout state

public:
    static constexpr std::int32_t kLayers = 16;
    static constexpr std::int32_t kDrumKeys = 64;
    static constexpr float kKeyboardHeight = 112.0f;

    // The editor of `model` (null: an editor with no model) whose device ports are `in` and
    // `out`, for the product `profile` describes (kept by reference: a product's profile lives
    // as long as the process). A product's destructor closes the editor before this one runs.
    PageEditor(DevicePlug* model, const PageProfile& profile, platform::MidiIn* in,
               platform::MidiOut* out);
    ~PageEditor() override;

    const PageProfile& getPageProfile() const { return profile; }
    DevicePlug* getDevicePlug() const { return devicePlug; }

    // ---- The model's face (DeviceEditor) ---------------------------------------------------
    AEffEditor* effectEditor() override { return this; }
    void setParameter(VstInt32 tag, float value) override;

    // ---- Lifecycle (PageEditor.cpp) --------------------------------------------------------
    // Closes first when open; builds the layout "ui"; switches the frame's file drop on.
    bool open(void* parent) override;
    // Saves the remembered submenus, lets the user-bank submenus go, closes the window and
    // forgets every view. Safe when not open.
    void close() override;
    // Blocks the GUI thread until the model is not inside the handling of a received SysEx
    // message (returns at once when it is not). The caller has raised bankEditBusy before.
    void waitForSysexParserIdle();
    void raiseLinkDisplayChanged() { linkDisplayChanged.testAndSet(); }
    std::string getSysexInPortName() const { return midiPortName(true); }
    std::string getSysexOutPortName() const { return midiPortName(false); }
    // Rebuilds uiState from the tables and the remembered submenus (only while they exist;
    // PageEditorUiState.cpp).
    virtual void saveSubMenuState();

    // ---- What the product tables read (PageEditor.cpp) -------------------------------------
    const TableProduct& tableProduct() const override;
    BankListPtr bankListSnapshot() const override;
    Banks* bankStore() const override;
    std::int32_t shownBankIndex() const override { return -1; }
    bool hasPerformanceClipboard() const override { return false; }
    bool hasSoundClipboard() const override { return copiedSound != nullptr; }
    std::int32_t focusedPartParam() const override { return -1; }
    std::int32_t focusedLayerParam() const override { return focusLayerParam; }
    float drumKeyClipboard() const override { return copiedDrumKey; }
    void requestBankRefresh() override { bankListsChanged.testAndSet(); }

    // ---- Refresh requests besides the model's (DeviceEditor) -------------------------------
    AtomicFlag focusLayerChanged;
    AtomicFlag keyboardChanged;
    AtomicFlag learnDisplayChanged;

    // ---- Page and selection values ---------------------------------------------------------
    std::int32_t layerLFONoisePage = 0;
    std::int32_t layerEnvPage = 0;
    std::int32_t layerModPage = 0;
    // The layer-1 parameter (or the layer-1 waveform tag) the layer table's focus column
    // shows; -1: none.
    std::int32_t focusLayerParam = -1;

    // ---- Options from the settings ---------------------------------------------------------
    bool autoSelectFocusParam = true;
    bool autoSelectModPage = false;

    // The keyboard strip below the pages.
    bool keyboardShown = true;

    // The device's bank list as the idle last took it; guarded by this object's section.
    BankListPtr editorBankList;

    // Clipboards: a bank sound (the sound tables' Paste entries), the drum key copied by
    // "Copy key" (-1: none) and its six values.
    std::unique_ptr<BankSound> copiedSound;
    float copiedDrumKey = -1.0f;
    std::array<float, 6> copiedDrumKeyValues{};

    // Normalised start values of a linked gesture (rack: parts 0-15, layers 16-31, drum keys
    // 32-95; keyboard: layers 0-15, drum keys 16-79; the profile says where each run starts).
    std::array<float, 96> gestureStartValues{};

    // The insert-effect rows' tags, filled by the insert-effect section builder.
    std::vector<std::int32_t> insertFXTags;
    // One flag per insert-effect row built, in build order: true for a plain value-text row
    // (the value display and the mod-range fields' typed entry read it).
    std::vector<bool> insertFXRowKinds;

    // The UI-only settings (written as "uiprefs") and the saved view state ("uiState").
    JsonPtr uiSettings;
    JsonPtr uiState;

    // Set while applyUiPreferences falls a port menu back to "HOST": the port opens, the
    // saved setting stays.
    bool keepPortSetting = false;
    // By direction ([0] input): the saved port whose opening applyUiPreferences met refused (the
    // user was told); later readings of the settings leave this instance on "HOST" rather than
    // try and warn again. Empty when none; a choice on the page that holds its port clears it.
    std::string refusedPortSetting[2];

protected:
    void openDevicePort(std::int32_t index, const char* name, bool input) override;
    // Forgets every view reference (the frame owns the views); a product forgets its own views
    // and then calls this.
    virtual void forgetViews();

    const PageProfile& profile;
    DevicePlug* devicePlug;
    std::mutex parserIdleLock;

    // ---- View references (not owned; none while closed) -------------------------------------
    TobraceTable* layerTable = nullptr;
    DrumKitTable* drumKitTable = nullptr;
    Keyboard* keyboard = nullptr;
    std::array<std::vector<EnvelopeGraph*>, kLayers> layerEnvGraphs{};

    // Hidden popup menus made after the build.
    COptionMenu* focusLayerParamMenu = nullptr;
    COptionMenu* layerParamMenu = nullptr;
    COptionMenu* layerSectionParamMenu = nullptr;
    COptionMenu* layerMenu = nullptr;
    COptionMenu* fxModDestMenu = nullptr;
    COptionMenu* sfxModDestMenu = nullptr;
    COptionMenu* selectedLayerMenu = nullptr;
    COptionMenu* kitRequestMenu = nullptr;
    CJSONMenu* waveformMenu = nullptr;
    CJSONMenu* soundDrumKeyMenu = nullptr;
    // The setup page's Save button of the default sound.
    CControl* saveDefaultSoundButton = nullptr;

    // The port menus live as long as the editor (each holds one reference).
    MidiPortSelectMenu* sysexInMenu = nullptr;
    MidiPortSelectMenu* sysexOutMenu = nullptr;
    // The setup page showed at the last idle (followPortNames).
    bool portsListedForSetup = false;

    // Remembered submenus: per layer of the waveform menu, per drum key of the drum-key sound
    // menu.
    std::array<COptionMenu*, kLayers> lastWaveSubMenu{};
    std::array<COptionMenu*, kDrumKeys> lastSoundDrumKeySubMenu{};
    // The user banks' submenus of the sound menu and of the drum-key sound menu (one reference
    // each while open), profile.userBanks of each.
    std::vector<CJSONMenu*> userBankSoundMenus;
    std::vector<CJSONMenu*> userBankDrumKeyMenus;

    // Once per layout: the Save buttons' latches (the first button's, the default sound's) and
    // the remembered submenus' restore.
    bool defaultFirstSaved = false;
    bool defaultSoundSaved = false;
    bool waveSubMenusRestored = false;
    bool drumKeySubMenusRestored = false;

    // What each running gesture bracketed (beginEdit -> endEdit): the other ids it opened an
    // edit on and whether it opened an undo group.
    struct GestureRecord {
        std::vector<std::int32_t> ids;
        bool undoGroup = false;
    };
    std::map<std::int32_t, GestureRecord> gestures;
    // Closes what a gesture's start bracketed: the other ids' edits, then its undo group.
    void finishGesture(const GestureRecord& record);

    // Each file's own further members and helpers go in its block below (one block per file).
    // ---- PageEditorElements.cpp -----------------------------------------------------------
public:
    // The elements both products' layouts use (the drum-kit and layer tables, the two control
    // sections, the on-screen keyboard, the dump overlay; names in any letter case); any other
    // name goes to the framework. A product answers its own elements first and passes the rest
    // on to this one.
    CView* createControl(const char* name, const CRect& rect, CControlListener* listener,
                         std::int32_t tag, CFrame* frame, const CPoint& offset,
                         const CPoint& handleOffset, char** attributes) override;
    // The hidden popup menus: the layer focus menu, the menus the right-click handling fills,
    // the waveform menu, the user banks' submenus, the kit request and drum-key sound menus; the
    // product adds its own through the hooks below, in the same order every time.
    void afterBuild() override;

    // One factory sound of the banks tree: a plain program number, or an object whose
    // "progNum" is the number and whose second member is true for a drum kit. False for
    // anything else.
    static bool readFactorySound(const cJSON* sound, std::int32_t& program, bool& isKit);
    // "%03d : %s" of a program number and a name.
    static std::string programEntry(std::int32_t program, const char* name);

protected:
    // The layer table: `rows` layers of `stride` ids, one selected row reported under
    // `selectionTag`. The rack's is the plain product table.
    virtual TobraceTable* makeLayerTable(const CRect& rect, CFrame* frame, std::int32_t tag,
                                         CControlListener* listener, std::int32_t rows,
                                         std::int32_t stride, std::int32_t selectionTag);
    // A sound table of `rows` slots over the model, and a layer-count display (no icon, no
    // box), for the products' own elements.
    PatchTable* makeSoundTable(const CRect& rect, CFrame* frame, std::int32_t tag,
                               CControlListener* listener, std::int32_t rows);
    static nToolTips* makeLayerCountDisplay(const CRect& rect, std::int32_t tag,
                                            TrueTypeFont* font);
    // The product's menus, each called once by afterBuild at its place: focus menus before the
    // layer focus menu, empty menus before the layer ones, menus over the factory banks (null:
    // none) after the user banks' submenus, and a last call when every menu stands.
    virtual void buildProductFocusMenus() {}
    virtual void buildProductEmptyMenus() {}
    virtual void buildProductBankMenus(const cJSON* /*factoryBanks*/) {}
    virtual void productMenusBuilt() {}
    // A focus menu of the parameters' names (a name "-" makes a separator), hidden in the
    // frame.
    COptionMenu* makeFocusMenu(std::int32_t tag, const std::int32_t* ids, std::size_t count);
    // An empty option menu tagged `tag`, hidden in the frame.
    COptionMenu* makeHiddenMenu(std::int32_t tag);
    // Hides menu and adds it to the frame.
    COptionMenu* hideInFrame(COptionMenu* menu);
    // Adds submenu under title; the entry holds it (the creator's reference goes).
    static void addOwnedSubmenu(COptionMenu& menu, COptionMenu* submenu, const char* title);
    // ---- end PageEditorElements.cpp -------------------------------------------------------
    // ---- PageEditorUiState.cpp ------------------------------------------------------------
public:
    // The state document: the framework's settings, the product's page and selection numbers
    // (clamped when read), "uiState" and "uiprefs".
    void writeUiState(cJSON* document, bool isPreset) override;
    void readUiState(const cJSON* document, bool isPreset) override;
    // The framework's preferences, the port menus and their ports, the two focus options.
    void applyUiPreferences() override;
    // The port rows and the "Save Links" rows with the two Save buttons.
    CView* buildSetupPage(std::int32_t n, const CRect& rowRect, CControlListener* listener,
                          std::int32_t tag, CViewContainer* container, float valueWidth) override;
    float getSetupPageHeight(std::int32_t page) override;
    // "<product> <version>" and the product's second line when it has one.
    void buildAboutPanel(CViewContainer* panel, const CRect& rowRect) override;
    // The Save buttons and the port settings; the rest is the framework's.
    void preferenceControlChanged(CControl* control) override;
    // The remembered submenus from a saved UI state (null: the defaults stay).
    void restoreWaveSubMenus(const cJSON* state);
    void restoreDrumKeySoundSubMenus(const cJSON* state);

    // One page or selection number of "settings": its key, the range a read value is clamped
    // to (a project is not trusted) and where it lives.
    struct UiStateNumber {
        const char* key;
        std::int32_t lowest;
        std::int32_t highest;
        std::int32_t (*get)(const PageEditor&);
        void (*set)(PageEditor&, std::int32_t);
    };
    // The numbers both products keep: the three layer pages and the selected layer.
    static const UiStateNumber& layerLFONoisePageNumber();
    static const UiStateNumber& layerEnvPageNumber();
    static const UiStateNumber& layerModPageNumber();
    static const UiStateNumber& selectedLayerNumber();
    // Whether the setting's value is "On" (any case); `missing` when it has none.
    bool settingIsOn(const char* name, bool missing) const;

protected:
    // The product's numbers, in the order they are written.
    virtual std::vector<UiStateNumber> uiStateNumbers() const = 0;
    // The product's further remembered submenus: whether its menus exist (uiState is saved
    // only then), its lists written between the waveform and the drum-key lists, and read
    // back between them.
    virtual bool productSubMenusExist() const { return true; }
    virtual void writeProductSubMenus(cJSON* /*state*/) {}
    virtual void restoreProductSubMenus(const cJSON* /*state*/) {}
    // The setup page's first Save button (the default drum kit or performance).
    virtual void recordSaveDefaultButton(CControl* /*button*/) {}
    // The "Sysex In" (true) or "Sysex Out" (false) setting a settings tag is; none for any
    // other tag.
    std::optional<bool> portSettingOf(std::int32_t tag) const;
    // Remembered bank submenus (one per part or drum key) from the list named listName: the
    // member names are the submenus' keys in menu, in order. No list: none remembered.
    static void restoreBankSubMenus(const cJSON* state, const char* listName,
                                    const COptionMenu* menu, COptionMenu** remembered,
                                    std::size_t count);
    // A list of remembered bank submenus: member name the submenu's key ("NULL": none), value
    // its position.
    static void writeBankSubMenus(cJSON* state, const char* listName,
                                  COptionMenu* const* remembered, std::size_t count);
    // Makes the missing port menus (the framework's preference listener, the settings' tags).
    void makePortMenus();
    // The menu lists the ports as they are and chooses the direction's port name (nobody is
    // told).
    void showPortInMenu(MidiPortSelectMenu* menu);
    // Idle: a menu whose chosen entry is not the ticked direction's port name (the port went,
    // the watch fell back to "HOST", or a choice was made since the last listing) lists again;
    // both list again when the setup page has come up since the last idle.
    void followPortNames();
    // A port menu's change: the port opens under its new name, the setting keeps it. A port
    // that does not open leaves the direction on "HOST" and the setting as it was.
    void portSettingChanged(CControl* control, std::int32_t n, bool input);
    // Lets go of the editor's reference to the port menus when the editor goes.
    struct PortMenuRelease {
        PageEditor* editor;
        ~PortMenuRelease();
    };
    PortMenuRelease portMenuRelease{this};
    // ---- end PageEditorUiState.cpp --------------------------------------------------------
    // ---- PageEditorIdle.cpp ---------------------------------------------------------------
public:
    // Serves the refresh requests, under the frame's view lock; a request whose work cannot be
    // done yet is raised again for a later tick.
    void doIdleStuff() override;
    // The host's idle (GUI thread): the framework's, then the port menus follow the ports. The
    // menus belong to the GUI thread; on the OpenGL path the views' idle runs on the drawing
    // thread.
    void idle() override;
    // Edit gestures: the focus column and the layer pages follow the touched parameter; linked
    // layers (links in the editor only) and the selected drum keys move along, in one undo step.
    void beginEdit(std::int32_t tag) override;
    void endEdit(std::int32_t tag) override;
    // The layer table's focus column follows a touched layer parameter (columns from the
    // profile's first focus column on) or layer waveform.
    void selectFocusLayerParam(std::int32_t tag);
    // The submenu of the first top-level entry of a sound menu that carries bank number `bank`
    // ("RAM001" 1, "CRD096" 96, "FLS001" 1), else null.
    static COptionMenu* soundSubMenuOfBank(const COptionMenu& menu, std::int32_t bank);

    // What the idle reads of the bank records, copied while the store's busy mark was held.
    struct BankSummary {
        std::int32_t number;
        std::int32_t layers;  // the layer counts of all its sounds
    };

protected:
    // The product's parts of the idle. Before the framework's idle (the rack's page sync):
    virtual void syncPagesBeforeIdle() {}
    // The product's own focus columns (the rack's part tables):
    virtual void serveProductFocus() {}
    // The bankListsChanged request (each product has its own bank views):
    virtual void serveBankListsChanged() = 0;
    // The tables that show link marks, redrawn after the controls' marks; false when one was
    // busy (the request is raised again). The layer table by default.
    virtual bool refreshLinkedTables();
    // The product's own focus selection of a touched tag (the rack's parts).
    virtual void selectProductFocusParam(std::int32_t) {}
    // The product's own linked runs a gesture brackets besides the layers (the rack's parts).
    virtual void bracketProductLinks(std::int32_t, GestureRecord&) {}

    // The layer and drum-kit tables as plain tables (null when absent): the shared mechanics
    // use only what every table has.
    nTable* layerTableView() const;
    nTable* drumKitTableView() const;
    void serveFocusLayerChanged();
    void serveLinkDisplayChanged();
    // A table's focus column replaced by one showing `tag` (the learn list emptied first; the
    // container's heading, when given and the container is found), then the rows rebuilt.
    void rebuildFocusColumn(nTable& table, std::int32_t containerTag, std::int32_t position,
                            float left, float width, std::int32_t tag, std::uint32_t valueColour,
                            const char* heading);
    void finishFocusColumn(nTable& table);
    // The device id's bank list as editorBankList; null (and the request raised again) when
    // there is none yet.
    BankListPtr takeEditorBankList();
    // The list's banks as summaries, read under the store's busy mark; false (and the request
    // raised again) when the store is busy.
    bool summariseBanks(const BankList& list, std::vector<BankSummary>& banks);
    // The drum keys' name cells and controls redraw from the model; their remembered submenus
    // follow the banks the keys now use.
    void refreshDrumKeyNames();
    // Opens the gesture's undo group once.
    void openGestureGroup(GestureRecord& record);
    // Brackets the linked members of `tag`'s column over `run` (starting values from
    // gestureStartValues[startBase] on when the column links relatively).
    void bracketLinkedRun(const PageIdRun& run, std::int32_t startBase, std::int32_t tag,
                          GestureRecord& record);
    // ---- end PageEditorIdle.cpp -----------------------------------------------------------
    // ---- PageEditorLearn.cpp --------------------------------------------------------------
public:
    void refreshLearnMarks() override;
    void collectLearnableControls(std::int32_t tag) override;
    // An insert-effect algorithm tag -> its side's slot parameter (-1 past the 32 slots); any
    // other tag unchanged.
    static std::int32_t insertFXSlotParam(const PageProfile& profile, std::int32_t tag);

protected:
    // Objects whose column one controller addresses by channel besides the layers (the rack's
    // parts), and the tables that show them.
    struct ColumnLearn {
        PageIdRun run{0, 1, 0};
        bool byChannel = false;
        std::vector<nTable*> tables;
    };
    virtual ColumnLearn productColumnLearn() const { return {}; }
    // ---- end PageEditorLearn.cpp ----------------------------------------------------------
    // ---- PageEditorRefresh.cpp ------------------------------------------------------------
public:
    // The full refresh: every value into the controls, the window size, the product tables'
    // layouts the first time their containers are seen (PageProfile::tableLayouts), then the
    // page state. Nothing without a frame.
    void refreshAllControls() override;
    float layoutHeightFromSettings() const override;
    // Whether "Show Keyboard" shows the keyboard strip below the pages.
    bool keyboardFromSettings() const;
    // A main page change: the page push.
    void refreshAndRedraw() override;
    // The page push: the names, the main page, the undo buttons, the learn marks and the page
    // state; then the whole frame is drawn again. Nothing without a frame.
    void syncGuiState();
    // The pitch-bend fader's position (0 .. 1) for a bend value (-8192 .. 8191; anything else
    // is clamped, the model's "no bend yet" below -8192 is the centre).
    static float pitchBendPosition(std::int32_t bend);

protected:
    // Through the cache: the layers' names and waveforms, the object names (the name controls
    // read their text from the model) and the insert-effect link switch.
    void pushNameAndWaveformTags();
    // The object names and the insert-effect link switch only.
    void pushNamesAndLinkSwitch();
    // The page buttons, the Save buttons' latches, the sub-pages and the selections.
    void pushPageState();
    // Binds each product table to its heading strip and gives it its columns the first time.
    void layOutTables();
    // Rows, state and requests of a table after layOutTables bound it or gave it columns.
    void finishTable(const pagetables::TableLayout& layout, nTable& table, bool columnsAdded,
                     bool boundNow);
    // The pitch-bend, wheel and controller faders from the model's last values.
    void refreshControllerFaders();
    // The model reads its settings again; a learn armed under the old controller-channel
    // settings is disarmed when they changed.
    void rereadPreferences();
    // The refresh requests both pushes end with.
    void raiseRefreshRequests();

    // ---- What each product adds to the refresh -----------------------------------------------
    // The editor's table of a product table that is neither the drum-kit nor the layer table
    // (null: none).
    virtual nTable* productTable(std::int32_t /*containerTag*/) { return nullptr; }
    // The model's part controller-channel setting (0 for a product without parts).
    virtual std::int32_t partCCChannelMode() const { return 0; }
    // The product's own page state: its Save button's latch, its pages and selections.
    virtual void pushProductPageState() {}
    // The product's own refresh requests.
    virtual void raiseProductRefreshRequests() {}
    // Once per layout: the product's own remembered submenus (between the waveform menu's and
    // the drum-key sound menu's).
    virtual void restoreProductSubMenusOnce() {}
    // ---- end PageEditorRefresh.cpp --------------------------------------------------------
    // ---- PageEditorEdits.cpp --------------------------------------------------------------
public:
    // The central handler: every control reports its edits here (GUI thread). The product's
    // own rules come first (productEdited), then the layer switches, the drum-key, effect,
    // insert-effect, controller, layer and single-id rules, the product's commands
    // (runCommand), and the framework's path for a tag none of them takes; the System
    // parameters last.
    void valueChanged(CControl* control) override;

protected:
    // The product's rules ahead of the shared ones (the rack's parts); true when one took the
    // edit. None by default.
    virtual bool productEdited(CControl* control, std::int32_t tag, float value);
    // The product's commands in their order; false when none of them names the tag.
    virtual bool runCommand(CControl* control, std::int32_t tag, float value) = 0;
    // Whether a linked edit of the layer id spreads relatively (the continuous columns).
    virtual bool layerLinksRelatively(std::int32_t id) const = 0;
    // The three ways of setting a value: the normalised value as it stands, a plain value
    // converted by the parameter, and the framework's path (which converts the plain values of
    // integer parameters) with a stand-in control carrying the id.
    void setDirect(std::int32_t id, float value);
    void setPlain(std::int32_t id, float plain);
    void setGeneric(std::int32_t id, float value);
    // The framework's path for a control no rule took, unless its tag is command-only.
    void genericEdit(CControl* control);
    // The layer table's mute, solo and link switches; false for other tags, and for a link
    // switch while there is no focus parameter.
    bool layerSwitchChanged(std::int32_t tag, float value);
    // Edits of a layer or drum-key parameter, with what moves along with it.
    void layerEdited(CControl* control, std::int32_t id, float value);
    void drumKeyEdited(std::int32_t id, float value);
    // The start values a linked or multi-key edit of `tag` moves from, one per object of the
    // run beginning at `startIndex` in gestureStartValues: the gesture's for the ids an open
    // gesture of the tag recorded (the tag's own when `tagRecorded`), else the values the ids
    // hold now (read before the edit sets any).
    std::array<float, 64> editStartValues(std::int32_t tag, std::int32_t startIndex,
                                          std::int32_t firstId, std::int32_t stride,
                                          std::int32_t count, bool tagRecorded);
    // An insert-effect block id: menu and switch kinds carry plain values, the others
    // normalised ones.
    void insertFXEdited(CControl* control, std::int32_t id, float value);
    // The rules for ids above the System parameters the handler sets itself: direct effect
    // ids, insert effects, the layer count, controllers, layers, algorithm menus, pitch bend
    // and the on-screen keys; false for any other tag.
    bool upperParamEdited(CControl* control, std::int32_t tag, float value);
    // ---- end PageEditorEdits.cpp ----------------------------------------------------------
    // ---- PageEditorPages.cpp --------------------------------------------------------------
public:
    // The framework's zoom limit, with the keyboard strip (while shown) counted in the height
    // the monitor must hold; never below 1.
    float clampZoom() override;
    // The layer select menu: "n : name" for each layer of the sound.
    void fillLayerSelectMenu();
    // The modulation-destination menu of the sound's (sound) or the first insert effect: the
    // current algorithm's parameter names in upper case; empty without an algorithm.
    void fillModDestMenu(bool sound);

protected:
    // The page, selection and view commands both products have (the profile's tags); false
    // when the tag is not one of them.
    bool sharedPageCommand(CControl* control, std::int32_t tag, float value);
    // The resize corner: the window follows the pointer's x at the layout's proportions, the
    // keyboard strip (while shown) and the help bar (while shown) below the pages.
    void resizeFromCorner();
    // A choice of the MIDI-learn menu (entry index) for the control it was opened on.
    void learnMenuChosen(std::int32_t entry);
    // "Show Keyboard" := on, and the setup page's row follows.
    void storeShowKeyboard(bool on);
    // ---- end PageEditorPages.cpp ----------------------------------------------------------
    // ---- PageEditorCopyLink.cpp -----------------------------------------------------------
public:
    // A new "To part" / "To all link group parts" / "To all parts" menu (layer wording with
    // `layers`) tagged outerTag, whose first entry opens the single targets tagged innerTag
    // (the entry of `current` disabled). The caller adds it as a submenu.
    COptionMenu* buildCopyTargetMenu(std::int32_t current, std::int32_t outerTag,
                                     std::int32_t innerTag, bool layers);

protected:
    // Brackets a command's edits as one undo step of the model (nothing when not `open` or
    // without a model).
    class EditUndoGroup {
    public:
        EditUndoGroup(PlugBase* model, bool open);
        ~EditUndoGroup();
        EditUndoGroup(const EditUndoGroup&) = delete;
        EditUndoGroup& operator=(const EditUndoGroup&) = delete;

    private:
        PlugBase* model_;
    };

    // A menu choice's entry index (-1 for a value that names none).
    static std::int32_t menuEntryIndex(float value);
    // Link targets among `count` parts or layers: index 0 `own` alone, 1 those in the link
    // group, 2 all; any other index none.
    using InLinkGroup = std::function<bool(std::int32_t)>;
    static std::vector<std::int32_t> linkTargets(std::int32_t index, std::int32_t own,
                                                 std::int32_t count, const InLinkGroup& inGroup);
    // Copy targets: the single menu's index names one; the outer menu's index 1 the link
    // group, any other index all `count` (a value that names no entry none).
    static std::vector<std::int32_t> copyTargets(bool single, std::int32_t index,
                                                 std::int32_t count, const InLinkGroup& inGroup);

    // The parameter (or layer waveform tag) the last parameter context menu was opened on, and
    // the open layer section menu (-1: the menu came from a single parameter).
    std::int32_t contextParam = -1;
    std::int32_t layerSection = -1;
    // The sound's layer count (1-16); 1 without a model.
    std::int32_t soundLayerCount() const;
    bool isLayerWaveformTag(std::int32_t tag) const {
        return tag >= profile.layerWaveform1 && tag < profile.layerWaveform1 + kLayers;
    }
    // Whether part `part` is in the parts' link group (a product without parts has none).
    virtual bool partInLinkGroup(std::int32_t part) const;
    // Asks the device for the sound the sound dump's bank and program name.
    virtual void requestSoundDumpFromDevice() = 0;
    // A submenu titled `title` under `tag` with the entries "<verb>", "<verb> all link group
    // <scope>", "<verb> all <scope>" (the middle one disabled unless `inGroup`).
    void addLinkSubmenu(COptionMenu& menu, std::int32_t tag, const char* verb, const char* scope,
                        bool inGroup, const char* title);
    // Pops a context menu up at the pointer. The framework's learn menu lives in the frame, so
    // an entry that carried it is dropped afterwards (the frame alone owns it).
    void popupContextMenu(COptionMenu* menu);
    // The layer copy, link, initialise and section commands and the drum-kit table's key menu
    // (the profile's tags); false when the tag is not one of them.
    bool sharedCopyLinkCommand(CControl* control, std::int32_t tag, float value);
    // Value copies (one complete edit each, recorded for undo) from layer `source` to every
    // target but the source itself, with the waveform when `waveform`.
    void copyLayerColumns(std::int32_t source, const std::vector<std::int32_t>& targets,
                          const std::vector<std::int32_t>& columns, bool waveform);
    // Link flags of layer columns (and the waveform flags) in the targets.
    void linkLayerColumns(const std::vector<std::int32_t>& targets,
                          const std::vector<std::int32_t>& columns, bool waveform, bool linked);
    // The layer section and layer menus, built and popped up.
    void showLayerSectionMenu(std::int32_t section);
    void showLayerMenu();
    // Resets the selected layer to its defaults (its use switch stays) and its waveform to the
    // grand piano, as one undo step.
    void initialiseLayer();
    // The drum-kit table's key menu (0 copy, 1 paste, 2 request the key's sound).
    void drumKeyMenuChosen(std::int32_t index);
    // ---- end PageEditorCopyLink.cpp -------------------------------------------------------
    // ---- PageEditorContextMenus.cpp -------------------------------------------------------
public:
    // A click with the link modifier toggles the link of a layer parameter or waveform (or of
    // the product's own linkable parameter); a right click (or left + Apple) pops up the
    // product's own menu of the tag when it has one, else a layer parameter's or waveform's
    // copy / link / MIDI-learn menu (sounds of more than one layer), else an insert-effect
    // parameter's MIDI-learn menu of its slot; the framework's handling for the rest. 1 when
    // handled; 0 while the window is not open.
    std::int32_t controlModifierClicked(CControl* control, std::int32_t buttons) override;

protected:
    // The id a MIDI learn of `id` addresses: while a controller's channel selects the object
    // (`byChannel`), the same column of the first object of `run` a controller already drives;
    // otherwise id.
    std::int32_t columnLearnId(const PageIdRun& run, bool byChannel, std::int32_t id) const;
    // The product's own parameters the link modifier toggles (none by default).
    virtual bool productLinkable(std::int32_t /*id*/) const { return false; }
    // A right click on the product's own parameters: true with `answer` when the product took
    // it. Asked for every right click, after contextParam and layerSection are set.
    virtual bool productContextMenu(CControl* /*control*/, std::int32_t /*buttons*/,
                                    std::int32_t& /*answer*/) {
        return false;
    }
    // ---- end PageEditorContextMenus.cpp ---------------------------------------------------
    // ---- PageEditorSections.cpp -----------------------------------------------------------
public:
    // The layer-edit and insert-effect sections of `profile`'s product, the elements' builders.
    // Each answers one see-through container at `size` (its contents laid out from its top-left)
    // that the caller adds to its page and that owns everything inside; `plug` (may be null)
    // gives ranges, steps and names. Layer edit: one page per layer (the selected layer's tag)
    // of eight boxes; graphs[l] receives the layer's three envelope graphs. Insert effect (the
    // first insert effect or the sound's): one page per algorithm, an empty page 0 first when
    // the algorithm menu's first entry is "none"; one flag per row is appended to rowKinds
    // (true: a plain value-text row) and, when given, the row's tag to rowTags.
    static CView* buildLayerEditSection(const PageProfile& profile, const CRect& size,
                                        CControlListener* listener, TrueTypeFont* font,
                                        VGEditor* editor, CFrame* frame, DevicePlug* plug,
                                        std::array<std::vector<EnvelopeGraph*>, kLayers>& graphs);
    static CView* buildInsertFXSection(const PageProfile& profile, const CRect& size,
                                       CControlListener* listener, TrueTypeFont* font,
                                       VGEditor* editor, CFrame* frame, DevicePlug* plug,
                                       std::vector<bool>& rowKinds, bool sound,
                                       std::vector<std::int32_t>* rowTags = nullptr);

protected:
    // ---- end PageEditorSections.cpp -------------------------------------------------------
    // ---- PageEditorFiles.cpp --------------------------------------------------------------
    using DumpObject = PageProfile::DumpObject;
    using Bytes = std::vector<std::uint8_t>;
    // The dump buttons, the .syx loads and saves and the kit request menu of the profile;
    // false when the tag is not one of them.
    bool dumpFileCommand(CControl* control, std::int32_t tag, float value);
    // Runs the load (with `types` of editorFileTypes) or save dialog starting at initialPath;
    // the path chosen, or "" for a cancel. `folder` becomes the folder the path lies in.
    std::string chooseDumpFile(bool load, const char* title, std::string& folder,
                               const std::string& initialPath, int types = 1);
    // Reads a chosen file whole; false, after its alert (failureText, or "File too large" for a
    // file over the dump file cap), when it cannot be read.
    bool readDumpFile(const std::string& path, Bytes& bytes,
                      const char* failureText = "Couldn't open file");
    // Writes the bytes over path through a temporary file (the old file stays whole on a
    // failure, which is alerted).
    void writeDumpFile(const std::string& path, const Bytes& bytes);
    void alert(const char* text);
    // Whether dumps written or synced carry their links container ("Save Links").
    bool savesLinks();
    // Copies the object about to be sent into the slot of the editor's bank list it names
    // ("Sync Editor Dumps").
    void syncSentDumpIntoBank(DumpObject object);
    void popUpKitRequestMenu();
    // An entry of the kit request menu's fixed ones, or a drum kit picked in one of its bank
    // submenus: the kit to request.
    void kitRequestMenuChosen(float value);
    void kitRequestSubMenuChosen(CControl* control);
    void loadSystemFile();
    void saveSystemFile();
    void loadObjectFile(const PageProfile::ObjectFile& file);
    void saveObjectFile(const PageProfile::ObjectFile& file);

    // What each product's model does for these commands.
    // The product's SysEx reader (kind -1: any; target null: the edit buffer).
    virtual bool receiveDump(const std::uint8_t* bytes, std::size_t size, int kind, Bank* target,
                             int program) = 0;
    // Appends the object's dump (with its links container when savesLinks says so).
    virtual void buildDump(DumpObject object, Bytes& out) = 0;
    // Raises the sender's request or send of the object.
    virtual void transferDump(DumpObject object, bool send) = 0;
    // ---- end PageEditorFiles.cpp ----------------------------------------------------------
    // ---- PageEditorBanks.cpp --------------------------------------------------------------
    // The slots a table's menu works on: the bank at `bankIndex` of the editor's list, its
    // sounds or (rack) its performances.
    struct SlotTarget {
        PatchTable* table;
        std::int32_t bankIndex;
        bool performances;
    };
    // The device's bank list as this editor holds it, copied under this object's section.
    BankListPtr bankListCopy();
    // After bank contents changed: the refresh requests (the bank table's too when the list
    // itself changed) and the other editors of the device.
    void bankContentsChanged(bool listChanged);
    // Runs `change` on the bank list inside the Banks frame (the store's busy mark, retried
    // until had); the refresh requests follow when it answers true.
    bool changeBanks(const std::function<bool(BankList&)>& change, bool listChanged = false);
    // An entry of a slot menu, by its title (titles of no shared entry do nothing).
    void slotMenuEntry(const SlotTarget& target, const std::string& title);
    void sendSoundToEditBuffer(const SlotTarget& target, std::int32_t row);
    void loadSlot(const SlotTarget& target, std::int32_t row);
    // The messages into slot `row` of the target's bank (kind -1: any), inside the Banks frame.
    void receiveIntoSlot(const SlotTarget& target, const std::vector<Bytes>& messages, int kind,
                         std::int32_t row);
    void saveSlot(const SlotTarget& target, std::int32_t row);
    void copySlot(const SlotTarget& target, std::int32_t row);
    void pasteSlot(const SlotTarget& target, std::int32_t row);
    void initializeSlot(const SlotTarget& target, std::int32_t row);
    void eraseSlots(const SlotTarget& target, const std::vector<std::int32_t>& rows);
    // Reads the slot into the edit buffer with the parser handed over (bankEditBusy); `shown`
    // runs, while the parser is still this thread's, when the reader took it (with whether the
    // slot holds a drum kit).
    void editBankSlot(const SlotTarget& target, std::int32_t row,
                      const std::function<void(bool drumKit)>& shown);
    // The request or send of every sound (and, when asked, every performance) of a bank;
    // nothing without a bank list or that bank.
    void queueWholeBank(std::int32_t bankIndex, bool send, bool withPerformances);
    // The bank's slots as one .syx file, and a .syx or .sbk file read into the bank through a
    // scratch copy (the bank is replaced only when a slot took data).
    void saveBankFile(std::int32_t bankIndex);
    void loadBankFile(std::int32_t bankIndex);
    // Sets a tag's value through the handler, as a control of the tag would.
    void setControlValue(std::int32_t tag, float value);

    virtual void queueBankRequest(std::unique_ptr<BankUpdateRequest> request) = 0;
    // The default file "Initialize" reads into a slot.
    virtual const char* defaultSlotFile(bool performances) = 0;
    // The dumps of a sound bank (.sbk) file's records.
    virtual std::vector<Bytes> soundBankDumps(std::span<const std::uint8_t> bytes) = 0;
    // "Edit" of a slot the reader took: the page that shows it.
    virtual void showEditedSlot(bool performances, bool drumKit) = 0;
    // ---- end PageEditorBanks.cpp ----------------------------------------------------------
    // ---- PageEditorSoundMenus.cpp ---------------------------------------------------------
    // The waveform and drum-key name controls and menus of the profile; false when the tag is
    // not one of them.
    bool waveformOrDrumKeyMenuCommand(CControl* control, std::int32_t tag, float value);
    // The layer whose waveform menu and the drum key whose sound menu was last opened or
    // stepped. A kind's current submenu is the remembered one of that object, so it never
    // outlives its menu.
    std::int32_t waveformMenuLayer = 0;
    std::int32_t selectedDrumKey = 0;
    // A choice (value 0 or more, made in `control`) or a step (-1 next, -2 previous).
    void waveformMenuChosen(CControl* control, float value);
    // A sound menu's choice or step into the bank and program ids; `remembered` is the
    // submenu the object last chose from. leaveOutKits: drum kits are no choice.
    void soundMenuChosen(CControl* control, float value, std::int32_t bankId,
                         std::int32_t programId, COptionMenu*& remembered, bool leaveOutKits);
    void drumKeySoundMenuChosen(CControl* control, float value);
    // Opens a hidden menu below the control that asked for it, or at the pointer when the
    // control is not in the frame (a tag update standing in for the control pressed).
    void popupMenuBelow(COptionMenu* menu, CControl* control);
    // ---- end PageEditorSoundMenus.cpp -----------------------------------------------------
    // ---- PageEditorShowValue.cpp ----------------------------------------------------------
public:
    // A changed value on its way to the views (the framework's idle, GUI thread): the controls
    // of the tag, the table cells, graphs and keyboard keys that show it, and the displays that
    // depend on it.
    void showParameterValue(std::int32_t tag, float value) override;

protected:
    // The product's own objects first (the rack's parts): not one of them, shown, or shown
    // with the common end still to run.
    enum class ProductShown { NotProducts, Done, ThenCommonEnd };
    virtual ProductShown showProductValue(std::int32_t /*tag*/, float /*value*/) {
        return ProductShown::NotProducts;
    }
    // The setup page's first Save button (default drum kit or performance); null: none.
    virtual CControl* firstSaveDefaultButton() const { return nullptr; }
    // The drum keys' and the layer table's per-row tags; false when the common end is to run.
    void showDrumKeyValue(std::int32_t tag, float value);
    bool showLinkValue(std::int32_t tag);
    bool showLayerValue(std::int32_t tag, float value);
    // The common end: device parameters converted (or set as they are), the pitch bend, the
    // save-default buttons, the selected layer, then the modulation range fields.
    void showOtherValue(std::int32_t tag, float value);
    // After an insert algorithm or its modulation destination changed: the range fields' typed
    // entry follows the destination's kind and they are shown again.
    void showModRangeFields(std::int32_t tag);
    // Set as it is, then the undo buttons.
    void showDirect(std::int32_t tag, float value);
    // The plain value of a normalised one (the value itself without a model).
    float plainOf(std::int32_t tag, float value) const;
    // ---- end PageEditorShowValue.cpp ------------------------------------------------------
    // ---- PageEditorBankMenus.cpp ----------------------------------------------------------
public:
    // The kit request menu's user banks (the drum kits of each bank of the list) replace the
    // ones the menu held: bank 1 right after the fixed entries, the others appended; the
    // entries afterBuild made stay.
    void rebuildKitRequestMenu();
    // The drum-key sound menu's user-bank submenus take their banks' filled slots that are not
    // drum kits. While the bank store is busy the menu keeps what it showed.
    void fillDrumKeySoundMenuUserBanks();

protected:
    void fillUserBankSubMenus(COptionMenu* menu, bool leaveOutKits);
    // A user bank's submenu key: "RAM...", "CRD..." or one of the profile's user bank names.
    bool isUserBankMenuKey(const char* key) const;
    // afterBuild made the kit request menu: its entries now are the ones every rebuild keeps.
    void kitRequestMenuBuilt();
    // How many entries afterBuild gave the kit request menu (the fixed ones and the factory
    // banks holding kits), and whether the last rebuild put bank 1's entry among them.
    std::int32_t kitRequestBuiltEntries = 0;
    bool kitRequestFirstBankEntry = false;
    // ---- end PageEditorBankMenus.cpp ------------------------------------------------------
    // ---- PageEditorValueText.cpp ----------------------------------------------------------
public:
    // The bank manager's detail texts and the SysEx port settings' texts; every other tag
    // shows the model's text, in upper case except for the profile's keepCaseTags.
    void getParameterDisplayText(std::int32_t tag, char* text, std::size_t size,
                                 std::int32_t context, std::int32_t precision) override;
    // Typed entry: the product's own rules, then note names, channels and names.
    void setParameterFromText(std::int32_t tag, const char* text) override;

protected:
    // The fields the bank manager's detail tags show of a bank or of its slots.
    enum class BankDetail {
        BankName,
        PerformanceName,
        SoundName,
        SoundCategory,
        SoundLayers,
        SoundHasFX,
        SoundIsDrumKit,
    };
    // Where a detail tag reads: the table whose current row is the bank (BankName) or the slot,
    // and the bank-list entry holding the slot (-1: none).
    struct BankDetailSource {
        nTable* table = nullptr;
        std::int32_t bank = -1;
        BankDetail detail = BankDetail::SoundName;
    };
    // The product's detail tags; false for any other tag.
    virtual bool bankDetailSource(std::int32_t tag, BankDetailSource& source) = 0;
    // The text of a detail; false when it is to stay as it was (no table, list, row or slot,
    // or the bank store busy, which asks for the rows again).
    bool bankDetailText(const BankDetailSource& source, char* text, std::size_t size);
    // The product's typed entry ahead of the shared rules (the rack's parts); true when taken.
    virtual bool productValueFromText(std::int32_t /*tag*/, const char* /*text*/) { return false; }
    // A typed name into the name of `nameTag` (no text: the name stays), sent when `send`;
    // then the tag is set to 0 so that the name displays read it again.
    void setNameFromText(std::int32_t nameTag, const char* text, bool send);
    // A press on a Save button of the setup page: its default file is written once per
    // re-synchronisation and the button shows "Saved". False for any other control.
    bool saveDefaultButtonPressed(CControl* control);
    void saveDefaultFile(std::int32_t tag, bool& saved, DumpObject object, const char* failure);
    // Where the default file of the object lives.
    virtual std::string defaultFilePath(DumpObject object) = 0;
    // ---- end PageEditorValueText.cpp ------------------------------------------------------
    // ---- PageEditorFocusMenus.cpp ---------------------------------------------------------
public:
    // The help bar's text for the control under the mouse (tag -1: the bypass overlay); an
    // empty text for controls without help. Nothing while the help bar is off.
    void getTooltipText(std::int32_t tag, std::int32_t tag2) override;
    // ---- end PageEditorFocusMenus.cpp -----------------------------------------------------
};
