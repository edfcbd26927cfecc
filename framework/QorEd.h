#pragma once
// The framework's editor: the layer between the editor base and a product's editor. It keeps
// the value cache (the plug-in object reports changes from any thread; the idle cycle shows
// them), handles the framework's own control tags and the preference tags, runs the idle cycle
// (layout, tooltips, help bar, wheel and hide-mouse settings, MIDI-learn blink), the MIDI-learn
// menu, presets and whole-state undo snapshots, the UI settings and window state, and zoom.
//
// Threads: setParameter may run on any thread; it stores one float and sets one bit. Everything
// that touches views runs under the open frame's view lock. Fields other threads write
// (readUiState, setZoom, applyUiPreferences from the model's settings hook) are atomics.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/FrameworkTags.h"
#include "core/JsonText.h"
#include "editor/VGEditor.h"
#include "widgets/nDragButton.h"

class PlugBase;
class GlobalPreferences;
class MIDIMap;
class COptionMenu;
class nCanMIDILearn;
class CPresetSubMenu;
class nPage;
class nToolTips;
class MouseoverTooltip;
class SliderTooltip;
class nCanMouseoverTooltip;
class LineFader;
class nTableRow;
class QorEd;
class ElementFactory;

// Preference tags: kPreferenceTagBase + n for the setting at position n of the settings schema.
constexpr std::int32_t kPreferenceTagBase = 50000;
// Tags the value cache covers (0 .. kValueCacheSize - 1).
constexpr std::int32_t kValueCacheSize = 6500;
// Settings the preference cache covers (positions 0 .. kPreferenceCacheSize - 1); the schemas
// hold a few dozen.
constexpr std::int32_t kPreferenceCacheSize = 256;

// What the framework editor needs to know of its product.
struct QorEdProduct {
    std::int32_t numParams = 0;  // kNumParams: the device-parameter count
    // The tag names of the product (symbolic layout tags, "kGUIFrame"); null: the default table.
    const ParamNameRegistry* names = nullptr;
    // The product's MIDI map (MIDI learn); null: no MIDI learn.
    MIDIMap* (*midiMap)() = nullptr;
};

// The controls of the settings pages report here instead of to the editor's own listener.
class PrefControlListener : public CControlListener {
public:
    explicit PrefControlListener(QorEd* editor) : editor(editor) {}
    void valueChanged(CControl* control) override;

private:
    QorEd* editor;
};

// One whole-state snapshot behind an editor undo or redo entry of the plug-in object.
struct StateSnapshot {
    std::int32_t size = 0;
    std::int32_t presetIndex = -1;
    bool isPreset = false;
    std::string presetFolder;
    std::unique_ptr<std::uint8_t[]> data;
};

// The OpenGL frame's full-screen face; the framework has no full-screen mode.
class OGLFullScreenHandler {
public:
    virtual ~OGLFullScreenHandler() = default;
    virtual bool isFullScreen() { return false; }
    virtual void setFullScreen(bool /*on*/) {}
};

// Asked for data to drag out of the editor (by its drag buttons); the framework offers none, so
// no drag starts.
class DropDataSource : public DragDataProvider {
public:
    void provideDropData(CDropSource* /*source*/) override {}
};

// A framework editor's construction installs the OpenGL hooks (setOpenGLHooks, EditorGlobals.h)
// unless OpenGL is disabled in the settings store.

class QorEd : public VGEditor, public OGLFullScreenHandler, public DropDataSource {
    friend class ElementFactory;  // records the views the layout's elements stand for

public:
    QorEd(PlugBase* plug, const QorEdProduct& product);
    ~QorEd() override;

    // ---- Editor base overrides
    // -------------------------------------------------------------------
    bool open(void* parent) override;
    void close() override;
    void idle() override;
    // Tags 0..6499 into the value cache; -1002/-1003 restore an undo snapshot; others dropped.
    void setParameter(VstInt32 tag, float value) override;
    void setZoom(float zoom) override;
    float getZoom() override;
    void getParameterDisplayText(std::int32_t tag, char* text, std::size_t size,
                                 std::int32_t context, std::int32_t precision) override;
    float getParameter(std::int32_t tag) override;
    void setParameterFromText(std::int32_t tag, const char* text) override;
    void afterBuild() override;
    CView* createControl(const char* name, const CRect& rect, CControlListener* listener,
                         std::int32_t tag, CFrame* frame, const CPoint& offset,
                         const CPoint& handleOffset, char** attributes) override;
    void doIdleStuff() override;
    void beginEdit(std::int32_t index) override;
    void endEdit(std::int32_t index) override;
    void valueChanged(CControl* control) override;
    std::int32_t controlModifierClicked(CControl* control, std::int32_t buttons) override;
    // As the editor base's, but -1 when there is no frame or no control at the point.
    void findParameter(int x, int y, int& tag) override;
    // While no window is open: the size the first layout pass (refreshAllControls) will give the
    // window, so that a host opens it at that size rather than resizing it right after its first
    // picture. An open window answers its frame's size, as the editor base does.
    bool getRect(ERect** rect) override;
    // A page of every parameter without a layout: per parameter its name, a dial and its value
    // text, 50 pixels apart, 12 to a row of 100 pixels; texts in the strip font of the cached
    // bitmap fontBitmapId.
    void openGenericEditor(void* parent, std::int32_t fontBitmapId) override;

    // ---- The framework's operations (product editors override some) -----------------------------
    virtual void idleHook() {}
    virtual void preferenceControlChanged(CControl* control);
    virtual void setPreferenceValue(std::int32_t n, float value);
    virtual void applyUiPreferences();
    virtual void writeUiState(cJSON* root);
    virtual void readUiState(const cJSON* root);
    virtual void extraHook() {}
    virtual bool isClosed() { return closed.load(); }
    virtual bool isEditing() { return editInProgress.load(); }
    virtual const char* getPresetBrowseFolder();
    virtual const char* getPresetExtension();
    virtual const char* getPresetTypeName();
    virtual void refreshAllControls();
    // The window's height in layout units without the help bar, as the layout pass sizes it.
    virtual float layoutHeightFromSettings() const { return designHeight; }
    virtual void refreshAndRedraw();
    virtual void setParameterPlain(std::int32_t index, float value);
    virtual void setParameterPlainAsUndoGroup(std::int32_t index, float value);
    virtual void setParameterWithEdit(std::int32_t index, float value);
    virtual void setParameterAsUndoGroup(std::int32_t index, float value);
    virtual void showParameterValue(std::int32_t tag, float value);
    virtual void clearValueCache();
    virtual void fillPresetMenu(COptionMenu* menu, std::int32_t tag, const char* extensions,
                                const char* subfolder);
    virtual const char* getPresetSubfolder() { return nullptr; }
    virtual void buildPresetMenu(COptionMenu* menu);
    virtual void getTooltipText(std::int32_t /*tag*/, std::int32_t /*tag2*/) {}
    virtual void loadPresetFromMenu();
    virtual void loadPreset(const char* extension, const char* typeName, bool isPreset);
    virtual void savePreset(const char* extension, const char* typeName, bool isPreset);
    virtual void restoreSnapshot(bool isPresetEntry, bool redo);
    virtual void onPresetChanged() {}
    virtual void updateUndoButtons();
    virtual float clampZoom();
    virtual void collectLearnableControls(std::int32_t tag);
    virtual void setLearnState(bool on);
    virtual void refreshLearnMarks();
    virtual void buildMidiLearnMenu(COptionMenu* menu, CControl* control, std::int32_t tag);
    virtual std::int32_t popupMidiLearnMenu(COptionMenu* menu);

    // ---- Settings pages -------------------------------------------------------------------------
    // The row control of the setting at position n of the settings schema, by its control type
    // ("textvalue", "onofftextbutton", "selector", "menu"; null for any other): on rowRect, with
    // the listener and tag, the caption colon valueWidth from the row's left. The caller adds it
    // to container (the panel; a product's own rows may add more views there).
    virtual CView* buildSetupPage(std::int32_t n, const CRect& rowRect, CControlListener* listener,
                                  std::int32_t tag, CViewContainer* container, float valueWidth);
    // The height of a settings page's block: 22 per schema setting on that page.
    virtual float getSetupPageHeight(std::int32_t page);
    // Fills the settings panel's last (about) block, whose first row is rowRect; nothing here.
    virtual void buildAboutPanel(CViewContainer* /*panel*/, const CRect& /*rowRect*/) {}
    // ---- end of settings pages ------------------------------------------------------------------

    // ---- Presets and state snapshots ------------------------------------------------------------
    // Folder texts end in the system's separator. The preset folder: the settings value
    // "PresetFolder", else the installation folder's product folder (on Windows
    // C:\Program Files\Qorvane\<product>\ ); worked out at this editor's first call.
    const char* getPresetFolder();
    // text empty: it receives "PresetFolder" or the preset folder; then subfolder and the
    // separator.
    void appendPresetFolderPath(std::string& text, const char* subfolder);
    // text := path up to and including its last separator (the whole path when it has none).
    static void truncateToFolder(std::string& text, const char* path);
    // The file name of path becomes the program name when path ends in "." + extension (in any
    // case on Windows, whose file names ignore it).
    static void setProgramNameFromPath(PlugBase* plug, const char* path, const char* extension);
    // Depth first: the first submenu (at any depth) whose folder path equals folder, or null.
    static CPresetSubMenu* findSubmenuByFolder(COptionMenu* menu, const std::string& folder);
    // A choice of the preset menu or one of its submenus (tag kGUIPresetMenu).
    void presetMenuChosen(CControl* control, float value);
    // Drops the oldest snapshots that no editor entry of the plug-in object stands for any more
    // (an edit emptied its redo stack, or its undo stack forgot its oldest entries).
    void syncSnapshotStacks();
    // The process-wide browse folder (tests start from a known one).
    static void setPresetBrowseFolder(const std::string& folder);

    // ---- Seams
    // ----------------------------------------------------------------------------------- The size
    // (0, 0, W, H) of the monitor under the frame's window (its centre), else of the whole screen;
    // (0, 0, 0, 0) without a frame or window.
    virtual CRect getMonitorRect(CFrame* frame);
    // The settings store and MIDI map of the plug-in object (null when it has none).
    GlobalPreferences* preferences() const;
    MIDIMap* midiMap() const;
    PlugBase* getPlug() const { return plug; }
    const QorEdProduct& getProduct() const { return product; }
    // The tag "kGUIFrame" stands for in this product (-1 when it has none).
    std::int32_t guiFrameTag() const { return guiFrameTag_; }
    // Whether the value cache holds an unshown value of the tag (tests, benchmarks).
    bool isValueDirty(std::int32_t tag) const;

    // The registry value that switches the OpenGL frame off: "disabled" under this key.
    static constexpr const char* kOpenGLKey = "SOFTWARE\\Qorvane\\OpenGL";
    static constexpr const char* kOpenGLValue = "disabled";

protected:
    // The frame's view lock, held to the end of the caller's scope; nothing without a frame. The
    // idle cycle and input-driven edits touch the view tree only under it; it is recursive, so
    // callers that hold it already (idle, events) pass.
    static std::unique_lock<std::recursive_timed_mutex> lockViews(CFrame* frame);
    // Shows every dirty value of the cache (ascending tags), then every dirty preference.
    void flushValueCache();
    // The free resize of the grip (kGUIResize).
    void freeResize();
    // The zoom at most as large as keeps the window (help bar included) within the 16-bit
    // sizes the host is told.
    float fitZoom(float zoom) const;
    // The menu choice of the MIDI-learn context menu.
    void midiLearnMenuChosen(float value);
    // ---- Pieces of the full refresh that product editors share -----------------------------
    // The help bar follows "Mouseover Help" (and the tooltips switch with it); answers the
    // height it takes below the pages (0 while hidden).
    float refreshHelpBar();
    // Whether "Mouseover Help" shows the help bar.
    bool helpBarFromSettings() const;
    // The editor rectangle the layout pass will set for the settings and zoom as they are now.
    void expectLayoutSize();
    // A window of width x height layout units at the user's zoom: the OpenGL frame's zoom, the
    // size the next idle applies, the editor rectangle, the page frame (kGUIFrame) and the resize
    // grip, and the covers over the pages (the bypass overlay and the settings veil) from below
    // the 32-pixel title strip down to pagesBottom.
    void applyWindowSize(float width, float height, float pagesBottom);
    // The layout's preset menu, filled by the next idle when it is new; then onPresetChanged.
    void refreshPresetMenu();
    // Every control's default from the plug-in object, then every device value through the
    // value cache (the next flush shows them). Nothing without a plug-in object.
    void pushDefaultsAndDeviceValues();
    // A preference tag's setting position, or -1 when the tag is none.
    std::int32_t preferenceIndex(std::int32_t tag) const;
    // preferenceCount := the settings of the schema (at most kPreferenceCacheSize).
    void countPreferences();

    PlugBase* plug;
    QorEdProduct product;
    std::int32_t guiFrameTag_ = -1;

    std::int32_t learnMenuMode = 0;
    std::int32_t learnArmedTag = -1;
    std::int32_t menuTag = 0;
    COptionMenu* contextMenu = nullptr;
    std::vector<nCanMIDILearn*> learnControls;

    // The value cache: values are stored before their bit is set (release); the flush exchanges
    // each word (acquire) before it reads the values, so no value set meanwhile is lost.
    std::unique_ptr<std::atomic<float>[]> valueCache;
    std::unique_ptr<std::atomic<std::uint32_t>[]> valueDirty;
    std::unique_ptr<std::atomic<float>[]> preferenceCache;
    std::unique_ptr<std::atomic<std::uint32_t>[]> preferenceDirty;
    std::atomic<std::int32_t> preferenceCount{0};  // entries of the two preference arrays

    std::uint64_t lastIdleTick = 0;
    std::atomic<float> wheelSensitivity{1.0f};
    bool setupShown = false;
    std::atomic<bool> layoutDirty{false};
    std::atomic<bool> sizeDirty{false};
    bool helpBarShown = false;
    std::atomic<bool> hideMouse{false};
    // Written by the relayout on the GUI thread; read by writeUiState on the host's thread.
    std::atomic<std::int32_t> appliedUiMode{0};
    std::atomic<std::int32_t> uiMode{0};
    std::atomic<std::int32_t> zoomState{0};
    std::atomic<std::int32_t> freeWidth{1184};
    std::atomic<std::int32_t> freeHeight{828};
    std::uint32_t abSlotMask = 0;
    CPresetSubMenu* presetMenu = nullptr;
    CPresetSubMenu* currentPresetMenu = nullptr;
    nPage* setupPage = nullptr;
    nToolTips* toolTipsView = nullptr;
    MouseoverTooltip* mouseoverTooltip = nullptr;
    SliderTooltip* sliderTooltip = nullptr;
    bool programNameDirty = false;
    std::atomic<bool> closed{true};
    bool presetMenuDirty = false;
    std::atomic<bool> wheelDirty{false};
    std::atomic<bool> hideMouseDirty{false};
    std::atomic<bool> sliderTooltipsOn{false};
    std::int32_t currentPresetIndex = 0;
    std::string currentPresetFolder;
    bool openGLMode = true;
    float designWidth = 1184.0f;
    float designHeight = 828.0f;
    std::atomic<float> userZoom{1.0f};
    std::atomic<bool> applyingState{false};
    CControl* undoButton = nullptr;
    CControl* redoButton = nullptr;
    std::vector<StateSnapshot> undoSnapshots;
    std::vector<StateSnapshot> redoSnapshots;
    std::atomic<bool> editInProgress{false};
    nCanMouseoverTooltip* tooltipSource = nullptr;
    LineFader* trackedFader = nullptr;
    std::uint64_t tooltipStartTick = 0;
    float helpBarHeight = 48.0f;
    PrefControlListener preferenceListener;
    std::int32_t fixedPresetEntries = 4;
    // Presets: the folder, extension and type name once worked out.
    std::string presetFolder_;
    std::string presetExtension_;
    std::string presetTypeName_;
    // Replaces the state by a preset file's bytes as one undoable step: a snapshot of the current
    // state, the bytes applied, the name given, an editor entry on the plug-in object's stack.
    // Bytes that are no state document are refused (false) and nothing changes.
    // The program name: from namePath's file name when given, else programName.
    bool applyPresetBytes(std::vector<std::uint8_t>& bytes, bool snapshotIsPreset,
                          const char* namePath, const std::string& programName, bool notify);
    // The preset menu or its submenu of that folder path (null when none).
    CPresetSubMenu* presetMenuForFolder(const std::string& folder) const;
    StateSnapshot takeSnapshot(bool isPreset);
    std::string productName() const;

    // ---- Tooltips (QorEdTooltips.cpp) -----------------------------------------------------------
    // The view under a frame point, through tables to the cell under it (a point over a table's
    // bar strips gives the table); row: the table row holding that cell, else null.
    struct MouseTarget {
        CView* view = nullptr;
        nTableRow* row = nullptr;
    };
    MouseTarget viewUnderMouse(const CPoint& where) const;
    // The idle's mouseover box: shown once the mouse rested more than 1000 ms on a field that
    // wants it, hidden over a view without one and during edits.
    void idleMouseoverTooltip(const CPoint& where, std::uint64_t now);
    // The idle's fader box: above a horizontal line fader while the left button drags it.
    void idleSliderTooltip(const CPoint& where);
};
