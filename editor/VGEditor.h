#pragma once
// The bottom layer of every editor: opens a frame on the host's window, builds the view tree from
// the XML layout resource, keeps an index from control tag to the controls that carry it, draws
// per-tag highlight frames, and forwards parameter queries to the plug-in object.
//
// The tag index: the registered controls in the order of the tree walk, and for each tag the
// positions of its controls in that order. A view added to or removed from the frame's tree after
// the build (a page or menu made again at run time) makes the next look-up walk the tree again,
// so the index never hands out a control that is gone and finds one that came.
//
// One editor lives as long as its plug-in object; the frame exists only while it is open.
// Internal uses of the operations below go through the virtual call, so an override changes
// every caller.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "editor/EditorGlobals.h"
#include "kit/gui/AEffGUIEditor.h"
#include "kit/gui/CControl.h"
#include "kit/vst2/iVSTFrameCallbackInterface.h"

class CFrame;
class CView;
class CViewContainer;
class CBitmap;
class ParamNameRegistry;
struct CCView;
struct XmlNode;
class iControl;
class iControlWrapper;

class VGEditor : public AEffGUIEditor, public CControlListener, public iVSTFrameCallbackInterface {
public:
    // `names` resolves the layout's symbolic tags; null: the process-wide default registry.
    explicit VGEditor(AudioEffect* effect, const ParamNameRegistry* names = nullptr);
    ~VGEditor() override;

    // ---- The kit editor's operations ---------------------------------------------------------
    bool getRect(ERect** rect) override;  // currentRect
    void close() override;
    void idle() override;
    // Tab is left to the host; every other key goes to the frame as the kit does.
    bool onKeyDown(VstKeyCode& keyCode) override;
    bool onKeyUp(VstKeyCode& keyCode) override;
    // Every registered control of the tag takes the value and is redrawn; nothing while closed.
    void setParameter(VstInt32 tag, float value) override;

    // ---- CControlListener ----------------------------------------------------------------------
    // The control's value to the plug-in object as an automated change of its tag.
    void valueChanged(CControl* control) override;
    std::int32_t controlModifierClicked(CControl* control, std::int32_t buttons) override;

    // ---- iVSTFrameCallbackInterface ------------------------------------------------------------
    // The tag of the deepest control at (x, y); tag unchanged when there is none.
    void findParameter(int x, int y, int& tag) override;
    // To the attached host view when there is one; else kind 1 asks the plug-in object to size
    // its window to the designed size times getZoom().
    int onFrameEvent(int kind, int value) override;

    // ---- The editor's own operations
    // -------------------------------------------------------------
    virtual bool openLayout(void* parent, const char* resourceName);
    bool openWithPlatformFlag(void* parent, bool flag) override;
    virtual void setTagHighlight(std::int32_t tag, bool on, std::int32_t group);
    virtual void setTagStrongHighlight(std::int32_t tag, bool on, std::int32_t kind);
    void setZoom(float zoom) override;  // nothing here
    float getZoom() override;           // 1.0 here
    virtual void applyFrameSize();
    virtual void reapplyHighlights();
    // The plug-in object's display text of the tag; the two integers are for product editors.
    virtual void getParameterDisplayText(std::int32_t tag, char* text, std::size_t size,
                                         std::int32_t context, std::int32_t precision);
    virtual void getParameterDisplay(std::int32_t tag, char* text, std::size_t size);
    virtual float getParameter(std::int32_t tag);
    virtual void getParameterName(std::int32_t tag, char* text, std::size_t size);
    // The text read as a decimal number (C locale; not a number, or out of range, reads 0).
    virtual void setParameterFromText(std::int32_t tag, const char* text);
    virtual void getParameterLabel(std::int32_t tag, char* text, std::size_t size);
    virtual std::int32_t unnamedHook() { return 0; }
    // A page of every parameter without a layout (name, dial and value, 12 per row).
    virtual void openGenericEditor(void* parent, std::int32_t fontBitmapId);

    // ---- Layout building (VGEditorBuilder.cpp)
    // --------------------------------------------------- Builds the layout resource (name, type
    // "xml") of the module; nothing when there is none.
    virtual void loadLayoutResource(const char* name);
    // Parses the text and builds its root's children into the frame, then afterBuild and
    // finishBuild. Nothing for null text or length 0.
    virtual void buildFromXmlText(const char* text, std::size_t length);

    virtual void finishBuild();
    // Appends every control of the container (depth first through iCGinterface containers, but
    // not below one whose children are private) to the tag index; iControl views get a wrapper
    // the editor owns.
    virtual void registerViews(CCView* firstChild);
    virtual void resetControlIndex();
    // Registered control `index`; out of range: the frame's direct child at that position when
    // it is a control, else null. Null when there is no frame or index is negative.
    virtual CControl* getControl(std::int32_t index);
    virtual std::int32_t getControlTag(std::int32_t index);
    virtual std::int32_t findNextControlIndex(std::int32_t tag, std::int32_t after);
    virtual float getTagValue(std::int32_t tag);
    virtual std::int32_t getControlCount();
    virtual void rebuildTagIndex();
    virtual CFrame* createFrame(const CRect& rect, void* parent);
    virtual void afterBuild() {}
    // Elements the builder does not know; null here.
    virtual CView* createControl(const char* name, const CRect& rect, CControlListener* listener,
                                 std::int32_t tag, CFrame* frame, const CPoint& offset,
                                 const CPoint& handleOffset, char** attributes);

    // Attribute readers over a node's attribute list (see the layout builder). Names compare
    // without regard to case.
    virtual const char* getAttribute(char** attributes, const char* name);
    virtual const char* getAttributeText(char** attributes, const char* name);
    virtual const char* getNodeAttribute(const XmlNode* node, const char* name);
    virtual std::int32_t getIntAttribute(char** attributes, const char* name);
    virtual std::int32_t getNodeIntAttribute(const XmlNode* node, const char* name);
    virtual std::int32_t getHexAttribute(char** attributes, const char* name);
    virtual std::int32_t getNodeHexAttribute(const XmlNode* node, const char* name);
    virtual bool getBoolAttribute(char** attributes, const char* name);
    virtual bool getNodeBoolAttribute(const XmlNode* node, const char* name);
    // Builds `first` and its following siblings into `parent`.
    virtual void buildViews(const XmlNode* first, CFrame* frame, CViewContainer* parent,
                            CControlListener* listener);
    virtual CBitmap* getBitmapAttribute(char** attributes, const char* name);
    virtual CBitmap* getNodeBitmapAttribute(const XmlNode* node, const char* name);

    // ---- State the framework reads --------------------------------------------------------------
    bool isLayoutOpen() const { return layoutOpen; }
    const ERect& getDesignRect() const { return rect; }
    const ERect& getCurrentRect() const { return currentRect; }
    iVSTFrameCallbackInterface* getFrameEventDelegate() const { return frameCallback; }
    // The identifier a symbolic tag name stands for; -1 when unknown.
    std::int32_t tagForName(const char* name) const;

    // Live editors in the process.
    static std::int32_t liveEditorCount();

protected:
    std::uint64_t lastTicks = 0;
    ERect currentRect{};
    // Group per highlighted tag, kept whole so a rebuild shows the colour that was asked for.
    std::map<std::int32_t, std::int32_t> highlightGroups;
    std::vector<CControl*> controls;
    std::vector<std::int32_t> controlTags;
    std::vector<std::unique_ptr<iControlWrapper>> ownedWrappers;
    bool platformFlag = false;
    bool layoutOpen = false;
    const ParamNameRegistry* tagNames;

private:
    // Walks the tree again when views were added to or removed from the frame since the index
    // was made (by finishBuild or an earlier refresh); nothing while no index is kept for the
    // frame.
    void refreshControlIndex();
    // Appends a control to the index.
    void registerControl(CControl* control, std::int32_t tag);

    // Tag -> positions of its controls in `controls`, ascending.
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> tagPositions;
    // The frame the index was made for, and its tree generation then.
    const CFrame* indexedFrame = nullptr;
    std::uint64_t indexedGeneration = 0;
    // While the tree is walked again: the wrappers of the last walk, so a view that stays keeps
    // its wrapper (a caller may hold it).
    std::unordered_map<const iControl*, std::unique_ptr<iControlWrapper>> reusableWrappers;
};
