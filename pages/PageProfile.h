#pragma once
// What the editor pages need to know of their product: names, the id layout of the device
// parameters the pages edit (layers, drum keys, insert-effect blocks), and the tags of the
// controls and menus the shared page mechanics serve. Each product gives one of these
// (tobrace::pageProfile, parlune::pageProfile); the mechanics in PageEditor read it instead of
// naming a product's identifiers.
//
// The members are grouped by the mechanic that reads them; a mechanic adds its own group.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pages/PageTableLayout.h"

class DevicePlug;
class MIDIMap;
class ParamNameRegistry;
struct TableProduct;

// A run of ids of one kind: `count` objects (layers, keys, ...) of `stride` ids each, the first
// object's ids starting at `first`.
struct PageIdRun {
    std::int32_t first;
    std::int32_t stride;
    std::int32_t count;

    std::int32_t last() const { return first + stride * count - 1; }
    bool contains(std::int32_t id) const { return id >= first && id <= last(); }
    // The object (0 .. count - 1) and the column (0 .. stride - 1) of an id inside the run.
    std::int32_t object(std::int32_t id) const { return (id - first) / stride; }
    std::int32_t column(std::int32_t id) const { return (id - first) % stride; }
    // The id of `column` in object `index`.
    std::int32_t id(std::int32_t index, std::int32_t column) const {
        return first + stride * index + column;
    }
};

struct PageProfile {
    // ---- Product -----------------------------------------------------------------------------
    const char* productName;  // alert captions and the about line
    const char* version;      // "1.02"
    // The product's table description, MIDI controller map and identifier names (the layout's
    // symbolic tags; null: the framework's default table).
    const TableProduct* tables;
    MIDIMap* (*midiMapOf)();
    ParamNameRegistry& (*names)();

    // ---- Device parameters -------------------------------------------------------------------
    std::int32_t numParams;  // device parameters 0 .. numParams - 1
    PageIdRun layers;        // 16 layers of 112 columns
    PageIdRun drumKeys;      // 64 keys of 6 columns (bank, program, volume, pan, tuning, FX bus)
    // kLayer1Waveform: layer l's waveform tag is this + l.
    std::int32_t layerWaveform1;
    // Where the layers' and the drum keys' entries start in gestureStartValues.
    std::int32_t layerGestureBase;
    std::int32_t drumKeyGestureBase;

    // ---- Menus made after the build -------------------------------------------------------------
    // How many user banks the sound and drum-key sound menus hold a submenu for.
    std::int32_t userBanks;

    // ---- PageEditorElements.cpp: elements and menus made after the build -------------------
    // The layout element of the drum-kit table.
    const char* drumKitTableElement;
    // The layer table's selection tag (also the layer-edit section's page tag) and the layer
    // focus menu's parameters (layer 1's ids).
    std::int32_t selectedLayerTag;
    const std::int32_t* focusLayerParams;
    std::size_t focusLayerParamCount;
    // Tags of the menus made after the build.
    std::int32_t focusLayerParamMenuTag;
    std::int32_t layerParamMenuTag;
    std::int32_t layerSectionParamMenuTag;
    std::int32_t layerMenuTag;
    std::int32_t fxModDestMenuTag;   // the kit's (rack: the performance's) insert mod destination
    std::int32_t sfxModDestMenuTag;  // the sound's insert mod destination
    std::int32_t waveformMenuTag;
    std::int32_t soundMenuTag;
    std::int32_t soundDrumKeyMenuTag;
    std::int32_t kitRequestMenuTag;
    std::int32_t kitRequestSubMenuTag;
    // The kit request menu's fixed entries before its separator.
    const char* const* kitRequestEntries;
    std::size_t kitRequestEntryCount;
    // The name of user bank `slot` (0 .. userBanks - 1) in the sound menus.
    std::string (*userBankName)(std::int32_t slot);
    // The layer-edit section's envelope graphs and their stage sub-pages (its other pages are
    // layerPageTags', its section menus from layerSectionMenuFirstTag).
    std::int32_t layerEnvParamPageTag;
    // ---- end PageEditorElements.cpp -------------------------------------------------------

    // ---- PageEditorUiState.cpp: UI state, setup page, about panel --------------------------
    // The about panel's second line (null: none).
    const char* aboutQuote;
    // The setup page's Save buttons: the first (default drum kit or performance) and the
    // default sound's.
    std::int32_t saveDefaultFirstTag;
    const char* saveDefaultFirstCaption;
    std::int32_t saveDefaultSoundTag;
    // ---- end PageEditorUiState.cpp --------------------------------------------------------

    // ---- PageEditorIdle.cpp: idle and gestures ---------------------------------------------
    // The layer table's focus column: its container (whose heading strip names it), its place
    // and its colours. (The defaults here and below are both products' layout.)
    std::int32_t layerTableContainerTag;
    std::int32_t layerFocusPosition = 6;
    float layerFocusLeft = 245.0f;
    float layerFocusWidth = 112.0f;
    std::uint32_t focusTextColour = 0xff8bafc6u;
    std::uint32_t layerFocusValueColour = 0xff4ca0dfu;
    // Layer columns below this one (use-layer, enable) never become the focus.
    std::int32_t layerFirstFocusColumn = 2;
    std::int32_t layerEnableColumn;
    std::int32_t numLayersParam;  // the sound's layer count
    // The layer pages a layer column's gesture shows.
    std::int32_t layerModPageTag;
    std::int32_t layerEnvPageTag;
    // The two insert-effect algorithm choices (kit or performance, sound): a gesture on either
    // is one undo step.
    std::int32_t insertAlgoTags[2];
    std::int32_t pitchBendTag;  // snaps back to plain 0 when let go
    // Drum-key columns below this one (bank, program) only select the key's row; the FX bus
    // column moves every selected key to the same value (no start values).
    std::int32_t drumKeySelectColumns = 2;
    std::int32_t drumKeyFXBusColumn = 5;
    std::int32_t drumKeyBankColumn = 0;
    std::int32_t drumKeyNameFirstTag;  // key k's sound name is this + k
    // Whether a linked edit of this layer-1 id moves the others by the same delta (else they
    // take the same value).
    bool (*linksRelatively)(const DevicePlug& model, std::int32_t layer1Id);
    // ---- end PageEditorIdle.cpp -----------------------------------------------------------

    // ---- PageEditorLearn.cpp: MIDI-learn marks ---------------------------------------------
    // The insert-effect algorithm blocks (kit or performance, sound): tag of algorithm 0's
    // first parameter and the side's first slot parameter.
    struct InsertFXLearnSide {
        std::int32_t firstTag;
        std::int32_t firstSlot;
    };
    InsertFXLearnSide insertFXLearn[2];
    // With the layer columns addressed by channel: whether the layer table's 16 enable cells
    // are all marked whatever the map holds (else when one of them is mapped).
    bool layerEnablesAlwaysMarked;
    // ---- end PageEditorLearn.cpp ----------------------------------------------------------

    // ---- PageEditorRefresh.cpp: full refresh and page push ---------------------------------
    // The object names the name controls show (-1: none), and the insert-effect link switch
    // (-1: the product has none).
    std::array<std::int32_t, 3> objectNames;
    std::int32_t linkInsertFXTag;
    // The modulation wheel and controls 1-4 follow the pitch-bend fader (pitchBendTag) in a row.
    // The insert effects' modulation range fields (typed through their own menus), and the
    // menus that show their current entry as their title.
    std::array<std::int32_t, 4> modRangeTags;
    std::array<std::int32_t, 2> entryTitleMenus;
    // The main pages' buttons (main page 0, 1, 2) and the setup page's two Save buttons.
    std::array<std::int32_t, 3> mainPageButtons;
    std::array<std::int32_t, 2> saveDefaultButtons;
    // The layer pages (LFO and noise, envelopes, modulation); the selected layer is
    // selectedLayerTag.
    std::array<std::int32_t, 3> layerPageTags;
    // The full refresh renews the learn marks before it lays the tables out (else after the
    // page state; the tables ask for them again in either case).
    bool learnMarksBeforeTables;
    // The product tables, laid out in this order.
    std::span<const pagetables::TableLayout> tableLayouts;
    // ---- end PageEditorRefresh.cpp --------------------------------------------------------

    // ---- PageEditorEdits.cpp: central handler ----------------------------------------------
    // The first of the 16 layer mute, solo and link switch tags (layer n's is this + n - 1).
    std::int32_t layerMute1;
    std::int32_t layerSolo1;
    std::int32_t layerParamLink1;
    // System parameters 0 .. this are the handler's last rule; the ids above take the effect,
    // layer and single-id rules first.
    std::int32_t lastHandlerSystemParam;
    // System parameters whose controls carry plain values (menus and switches); the other
    // System ids up to lastHandlerSystemParam carry normalised ones.
    std::span<const std::int32_t> plainSystemParams;
    // Ids above lastHandlerSystemParam set as the control delivers them (runs of stride 1).
    std::span<const PageIdRun> directParams;
    // The two insert-effect blocks (the object's and the sound's): first id, block size, 2.
    PageIdRun insertFXBlocks;
    // Algorithm menus whose first entry stands for no algorithm: plain value = entry - 1.
    std::span<const std::int32_t> algorithmMenus;
    // Command tags whose press is never a parameter value: no command taking them, they are
    // dropped instead of reaching the framework's path.
    std::span<const std::int32_t> commandOnlyTags;
    // ---- end PageEditorEdits.cpp ----------------------------------------------------------

    // ---- PageEditorPages.cpp: page, selection and view commands ----------------------------
    // Layer 1's name (layer l's is this + l); the layer count is numLayersParam.
    std::int32_t layerName1;
    // The three page buttons in a row from here (the first page, the Sound page, System).
    std::int32_t firstPageTag;
    // The layer page's sub-page selectors besides layerEnvPageTag and layerModPageTag.
    std::int32_t layerLFONoisePageTag;
    // The buttons that fill and pop up the modulation-destination menus of the first insert
    // effect (the rack's performance, the keyboard's drum kit) and of the sound's.
    std::int32_t buildFirstModDestMenuTag;
    std::int32_t buildSoundModDestMenuTag;
    // The layer select menu's button and the focus column's tags: the focus parameter a
    // control names and the button of the focus menu (selectedLayerTag, focusLayerParamMenuTag
    // and the list focusLayerParams are the elements').
    std::int32_t layerSelectMenuTag;
    std::int32_t focusLayerParamTag;
    std::int32_t focusLayerParamMenuButtonTag;
    std::int32_t showKeyboardTag;
    // ---- end PageEditorPages.cpp ----------------------------------------------------------

    // ---- PageEditorCopyLink.cpp: copy, link and initialise commands ------------------------
    // The layer copy and link menus: a parameter's (copy to many, copy to one, link), the
    // eight section buttons in a row from layerSectionMenuFirstTag and the open section's link
    // and unlink choices, the layer menu's button (its choice is layerMenuTag), the whole layer's
    // copy and link choices.
    std::int32_t layerParamCopyMenuTag;
    std::int32_t layerParamCopySingleMenuTag;
    std::int32_t layerParamLinkMenuTag;
    std::int32_t layerSectionMenuFirstTag;
    std::int32_t layerSectionLinkMenuTag;
    std::int32_t layerSectionUnlinkMenuTag;
    std::int32_t layerMenuButtonTag;
    std::int32_t layerCopyMenuTag;
    std::int32_t layerCopySingleMenuTag;
    std::int32_t layerLinkMenuTag;
    std::int32_t layerUnlinkMenuTag;
    // The drum-kit table's key menu and the sound dump request's bank and program.
    std::int32_t drumKeyMenuTag;
    std::int32_t soundDumpBankParam;
    std::int32_t soundDumpProgParam;
    // Parts the copy-target menus offer (0: the product has none).
    std::int32_t parts;
    // The layer page's sections as layer 1's ids in layout order (the waveform as
    // layerWaveform1; -1 and -2 are layout gaps); filled by fillLayerPageLists.
    static constexpr std::size_t kLayerSections = 8;
    std::array<std::vector<std::int32_t>, kLayerSections> layerSections;
    // ---- end PageEditorCopyLink.cpp -------------------------------------------------------

    // ---- PageEditorFiles.cpp: dump and .syx file commands ----------------------------------
    // What the dump buttons and files work on.
    enum class DumpObject {
        System,
        Performance,
        DrumKit,
        Sound,
        PerformanceInsertFX,
        DrumKitInsertFX,
        SoundInsertFX,
    };
    // A load and a save button of one object: the reader's kind filter, the remembered folder,
    // the name control that proposes the file name (-1: the algorithm's name instead) and the
    // insert effect's algorithm parameter (-1: not an insert effect; an insert effect is loaded
    // as one undo step and saved only while its algorithm is 0 or more).
    struct ObjectFile {
        std::int32_t loadTag;
        std::int32_t saveTag;
        DumpObject object;
        int kind;
        std::string& (*folder)();
        std::int32_t nameId;
        std::int32_t algorithmId;
    };
    // The request and send buttons (-1: the product has none).
    struct DumpTransferTag {
        std::int32_t tag;
        DumpObject object;
        bool send;
    };
    std::span<const ObjectFile> objectFiles;
    std::span<const DumpTransferTag> dumpTransferTags;
    std::int32_t loadSystemTag;
    std::int32_t saveSystemTag;
    // The kit request button, its popup menu and the popup's bank submenus.
    // (its menu's and submenus' tags are the elements' kitRequestMenuTag, kitRequestSubMenuTag)
    std::int32_t kitRequestButtonTag;
    // The dump targets: the kit's bank, program and mode (and the mode's plain value that
    // means "use the bank and program"), the sound's bank, the performance's bank and mode
    // (-1: none).
    std::int32_t kitDumpBankId;
    std::int32_t kitDumpProgId;
    std::int32_t kitDumpModeId;
    float kitDumpModeBankProg;
    std::int32_t soundDumpBankId;
    std::int32_t perfDumpBankId;
    std::int32_t perfDumpModeId;
    // ---- end PageEditorFiles.cpp ----------------------------------------------------------

    // ---- PageEditorBanks.cpp: bank commands ------------------------------------------------
    // "Send program" of a sound slot: on this channel parameter's plain value; the bank select
    // is the bank's number (true) or its index in the list (false).
    std::int32_t keyboardChanId;
    bool programChangeByBankNumber;
    // ---- end PageEditorBanks.cpp ----------------------------------------------------------

    // ---- PageEditorSoundMenus.cpp: waveform and drum-key menus -----------------------------
    // Drum key 0's name control (key k's is this + k); the menus' own tags are the elements'
    // waveformMenuTag and soundDrumKeyMenuTag.
    std::int32_t drumKeyNameTag1;
    // ---- end PageEditorSoundMenus.cpp -----------------------------------------------------

    // ---- PageEditorShowValue.cpp: value display --------------------------------------------
    // Layer 1's link-group switch (layer l's is this + l) and the insert effects' modulation
    // destinations (first, sound; their range fields are modRangeTags).
    std::int32_t layerLinkGroup1;
    std::array<std::int32_t, 2> modDestParams;
    // Settings shown as they come (no undo refresh), shown as they come with the undo buttons
    // refreshed, and device parameters the common end shows as they come (else converted).
    std::span<const PageIdRun> shownAsTheyCome;
    std::span<const PageIdRun> shownWithUndo;
    std::span<const PageIdRun> shownDeviceParams;
    // ---- end PageEditorShowValue.cpp ------------------------------------------------------
    // ---- PageEditorValueText.cpp: value texts, typed entry, the Save buttons ---------------
    // Tags whose value text keeps the model's case (every other model text is shown in upper
    // case): runs of ids, each with the columns of its objects that keep it (none listed: all).
    struct TagRun {
        PageIdRun ids;
        std::span<const std::int32_t> columns = {};
    };
    std::span<const TagRun> keepCaseTags;
    // The System base channel (typed 1-16, kept to 0-15) and the word that, typed into the
    // keyboard channel (keyboardChanId), names the base channel (16).
    std::int32_t baseChannelParam;
    const char* baseChannelWord;
    // The drum kit's name: a typed one is not sent on its own (the kit's dump carries it).
    std::int32_t drumKitNameTag;
    // What the first Save button of the setup page writes, and its alert when it cannot.
    DumpObject saveDefaultFirstObject;
    const char* saveDefaultFirstFailure;
    // ---- end PageEditorValueText.cpp ------------------------------------------------------
};

// The layer page is laid out alike in both products: fills the profile's layer sections from
// its layers.first and layerWaveform1.
void fillLayerPageLists(PageProfile& profile);
