#pragma once
// The keyboard product's editor: the shared page editor with the keyboard's own elements (the
// drum-kit, layer, flash and RAM sound tables, the layer-count displays, the on-screen keyboard,
// the control sections, the dump overlay), its menus, its commands and its pages Drum Kit, Sound
// and System. There are no parts, performances or bank table.
//
// One editor per plug-in object, made by the object's constructor (createPlugEditor) and owned
// by it as its effect editor; its window comes and goes with open and close.
//
// The members and operations are split by subject over PlugEd*.cpp.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pages/PageEditor.h"

class nToolTips;
class PatchTable;

namespace platform {
class MidiIn;
class MidiOut;
}  // namespace platform

namespace parlune {

class Plug;

// The keyboard's page profile.
const PageProfile& pageProfile();

class PlugEd : public PageEditor {
    friend struct PlugEdTestAccess;  // the tests read the view references

public:
    static constexpr std::int32_t kUserBanks = 2;  // FLS001 and RAM002

    // The editor of `plug` (null: an editor with no model) whose device ports are `in` and
    // `out`. Registers itself as the plug-in object's editor.
    PlugEd(Plug* plug, platform::MidiIn* in, platform::MidiOut* out);
    ~PlugEd() override;

    Plug* getKeyboardPlug() const { return keyboardPlug; }

    // ---- Elements (PlugEdElements.cpp) -----------------------------------------------------
    // The flash and RAM sound tables and layer-count displays; the rest are the shared
    // elements.
    CView* createControl(const char* name, const CRect& rect, CControlListener* listener,
                         std::int32_t tag, CFrame* frame, const CPoint& offset,
                         const CPoint& handleOffset, char** attributes) override;

    // The main pages (0 Drum Kit, 1 Sound, 2 System) are the profile's main page buttons; the
    // page and selection values are the shared editor's.

protected:
    // Forgets the keyboard's own view references, then the shared ones.
    void forgetViews() override;

    Plug* keyboardPlug;

    // ---- View references (not owned; none while closed) -------------------------------------
    PatchTable* flsSoundTable = nullptr;
    PatchTable* ramSoundTable = nullptr;
    nToolTips* flsLayerCountDisplay = nullptr;
    nToolTips* ramLayerCountDisplay = nullptr;
    // The setup page's Save button of the default drum kit.
    CControl* saveDefaultKitButton = nullptr;

    // Each file's own further members and helpers go in its block below (one block per file).
    // ---- PlugEdElements.cpp ---------------------------------------------------------------
    // The keyboard's layer table (ParluneTable).
    TobraceTable* makeLayerTable(const CRect& rect, CFrame* frame, std::int32_t tag,
                                 CControlListener* listener, std::int32_t rows, std::int32_t stride,
                                 std::int32_t selectionTag) override;
public:
    // The layout's code-built sections: the shared builders over the keyboard's profile (see
    // PageEditor::buildLayerEditSection and buildInsertFXSection). Insert effect: the drum
    // kit's (sound false) or the sound's, each with an empty page 0 for "none".
    static CView* buildLayerEditSection(const CRect& size, CControlListener* listener,
                                        TrueTypeFont* font, VGEditor* editor, CFrame* frame,
                                        Plug* plug,
                                        std::array<std::vector<EnvelopeGraph*>, kLayers>& graphs);
    static CView* buildInsertFXSection(const CRect& size, CControlListener* listener,
                                       TrueTypeFont* font, VGEditor* editor, CFrame* frame,
                                       Plug* plug, std::vector<bool>& rowKinds, bool sound,
                                       std::vector<std::int32_t>* rowTags = nullptr);

protected:
    // ---- end PlugEdElements.cpp -----------------------------------------------------------
    // ---- PlugEdUiState.cpp ----------------------------------------------------------------
    // The three layer pages and the selected layer.
    std::vector<UiStateNumber> uiStateNumbers() const override;
    void recordSaveDefaultButton(CControl* button) override { saveDefaultKitButton = button; }
    // ---- end PlugEdUiState.cpp ------------------------------------------------------------
    // ---- PlugEdIdle.cpp -------------------------------------------------------------------
    // The flash and RAM sound tables, the two layer-count displays and the drum-key names.
    void serveBankListsChanged() override;
    // ---- end PlugEdIdle.cpp ---------------------------------------------------------------
    // ---- PlugEdLearn.cpp ------------------------------------------------------------------
public:
    // A kit or sound insert-effect algorithm tag -> its slot parameter (-1 past the 32 slots);
    // any other tag unchanged.
    static std::int32_t mapInsertFXTagToParam(std::int32_t tag);

protected:
    // ---- end PlugEdLearn.cpp --------------------------------------------------------------
    // ---- PlugEdRefresh.cpp ----------------------------------------------------------------
public:
    // The keyboard's product tables (drum kit, layers, flash sounds, RAM sounds), in the order
    // the full refresh lays them out.
    static std::span<const pagetables::TableLayout> productTableLayouts();

protected:
    // The flash and RAM sound tables.
    nTable* productTable(std::int32_t containerTag) override;
    // ---- end PlugEdRefresh.cpp ------------------------------------------------------------
    // ---- PlugEdEdits.cpp ------------------------------------------------------------------
    // The commands of the pages, copy and link, files, banks and sound menus, tried in that
    // order for a tag the parameter rules did not take; false when none of them names it.
    bool runCommand(CControl* control, std::int32_t tag, float value) override;
    // The model's classification of the continuous layer columns.
    bool layerLinksRelatively(std::int32_t id) const override;
    // ---- end PlugEdEdits.cpp --------------------------------------------------------------
    // ---- PlugEdPages.cpp ------------------------------------------------------------------
public:
    // The tags of the page, selection and view commands, in tag order (the layout offers a
    // control for each).
    static std::span<const std::int32_t> pageCommandTags();
    // Page, selection and view commands; false when the tag is not one of them.
    bool pageCommand(CControl* control, std::int32_t tag, float value);

protected:
    // ---- end PlugEdPages.cpp --------------------------------------------------------------
    // ---- PlugEdCopyLink.cpp ---------------------------------------------------------------
public:
    // The tags of the copy, link and initialise commands and of the drum-kit table's key menu,
    // in tag order.
    static std::span<const std::int32_t> copyLinkCommandTags();
    // Copy, link, initialise, the section and layer menus and the drum-key menu; false when the
    // tag is not one of them.
    bool copyLinkCommand(CControl* control, std::int32_t tag, float value);

protected:
    void requestSoundDumpFromDevice() override;
    // ---- end PlugEdCopyLink.cpp -----------------------------------------------------------
    // ---- PlugEdFiles.cpp ------------------------------------------------------------------
public:
    // The load and save buttons, the request and send buttons, and every tag fileCommand
    // answers, as data (the profile and the layout checks read them).
    static std::span<const PageProfile::ObjectFile> objectFileTable();
    static std::span<const PageProfile::DumpTransferTag> dumpTransferTable();
    static std::span<const std::int32_t> fileCommandTags();
    // Dump requests and sends, the .syx loads and saves and the kit request menu; false when
    // the tag is not one of them.
    bool fileCommand(CControl* control, std::int32_t tag, float value);

protected:
    bool receiveDump(const std::uint8_t* bytes, std::size_t size, int kind, Bank* target,
                     int program) override;
    void buildDump(DumpObject object, Bytes& out) override;
    void transferDump(DumpObject object, bool send) override;
    // ---- end PlugEdFiles.cpp --------------------------------------------------------------
    // ---- PlugEdBanks.cpp ------------------------------------------------------------------
public:
    // The flash bank is entry 0 of the device's bank list, the RAM bank entry 1.
    static constexpr std::int32_t kFlashBank = 0;
    static constexpr std::int32_t kRamBank = 1;
    enum class BankAction { SlotMenu, Load, Save, SendAll, RequestAll };
    // A bank command's tag, the bank-list entry it works on and what it does.
    struct BankCommandTag {
        std::int32_t tag;
        std::int32_t bank;
        BankAction action;
    };
    static std::span<const BankCommandTag> bankCommandTable();
    // The flash and RAM tables' menus, bank files and transfers; false when the tag is not
    // one of them.
    bool bankCommand(CControl* control, std::int32_t tag, float value);
    // An entry of the flash (kFlashBank) or RAM (kRamBank) table's slot menu, by its title.
    void soundTableMenuCommand(std::int32_t bank, const std::string& title);

protected:
    void queueBankRequest(std::unique_ptr<BankUpdateRequest> request) override;
    const char* defaultSlotFile(bool performances) override;
    std::vector<Bytes> soundBankDumps(std::span<const std::uint8_t> bytes) override;
    void showEditedSlot(bool performances, bool drumKit) override;
    // ---- end PlugEdBanks.cpp --------------------------------------------------------------
    // ---- PlugEdSoundMenus.cpp -------------------------------------------------------------
public:
    // The waveform and drum-key name controls and menus; false when the tag is not one of
    // them.
    bool soundMenuCommand(CControl* control, std::int32_t tag, float value);

protected:
    // The flash and the RAM bank lead the drum-key sound menu, their submenus filled as it
    // opens.
    void productMenusBuilt() override;
    // ---- end PlugEdSoundMenus.cpp ---------------------------------------------------------
    // ---- value display (the shared PageEditorShowValue.cpp) -------------------------------
    CControl* firstSaveDefaultButton() const override { return saveDefaultKitButton; }
    // ---- end value display ----------------------------------------------------------------
    // ---- PlugEdValueText.cpp --------------------------------------------------------------
public:
    // The tags whose value text keeps its case (the profile's keepCaseTags).
    static std::span<const PageProfile::TagRun> keepCaseTags();

protected:
    // The bank manager's detail tags: the flash sound table's current row in the flash bank,
    // the RAM sound table's in the RAM bank.
    bool bankDetailSource(std::int32_t tag, BankDetailSource& source) override;
    std::string defaultFilePath(DumpObject object) override;
    // ---- end PlugEdValueText.cpp ----------------------------------------------------------
};

}  // namespace parlune
