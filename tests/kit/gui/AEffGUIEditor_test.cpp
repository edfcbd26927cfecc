// The host's keys and wheel steps reach a kit editor's frame through the plug-in editor's entry
// points, and an unused key comes back as not used (so the host keeps it).

#include "kit/gui/AEffGUIEditor.h"
#include "kit/gui/CFrame.h"
#include "kit/gui/CView.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes the focus; answers keys with `keyResult` and records what reached it.
class KeyWheelView : public CView {
public:
    explicit KeyWheelView(const CRect& r) : CView(r) { setWantsFocus(true); }
    std::int32_t onKeyDown(VstKeyCode& keyCode) override {
        downs.push_back(keyCode.character);
        return keyResult;
    }
    std::int32_t onKeyUp(VstKeyCode& keyCode) override {
        ups.push_back(keyCode.character);
        return keyResult;
    }
    bool onWheel(const CPoint&, const CMouseWheelAxis& axis, const float& distance,
                 const std::int32_t&) override {
        wheels.push_back(distance);
        lastAxis = axis;
        return true;
    }

    std::int32_t keyResult = 1;
    std::vector<VstInt32> downs, ups;
    std::vector<float> wheels;
    CMouseWheelAxis lastAxis = kMouseWheelAxisX;
};

// An editor whose frame has no window: the test puts views in it directly.
class WindowlessEditor : public AEffGUIEditor {
public:
    WindowlessEditor() : AEffGUIEditor(nullptr) {}
    ~WindowlessEditor() override { dropFrame(); }
    void makeFrame() { frame = new CFrame(CRect(0, 0, 200, 100), nullptr, this); }
    void dropFrame() {
        delete frame;
        frame = nullptr;
    }
};

TEST(AEffGUIEditor, HostKeysGoToTheFrameAndAnUnusedKeyIsNotHandled) {
    WindowlessEditor editor;
    AEffEditor& host = editor;  // the host knows only the plug-in editor
    VstKeyCode key{'a', 0, 0};
    EXPECT_FALSE(host.onKeyDown(key));  // no frame yet
    EXPECT_FALSE(host.onKeyUp(key));

    editor.makeFrame();
    auto* view = new KeyWheelView(CRect(0, 0, 200, 100));
    editor.getFrame()->addView(view);
    // Nothing has the focus and the editor takes no key back from its own frame: not handled,
    // and the key must not loop between the editor and the frame.
    EXPECT_FALSE(host.onKeyDown(key));
    EXPECT_FALSE(host.onKeyUp(key));
    EXPECT_TRUE(view->downs.empty());

    editor.getFrame()->setFocusView(view);
    EXPECT_TRUE(host.onKeyDown(key));
    EXPECT_TRUE(host.onKeyUp(key));
    view->keyResult = -1;
    key.character = 'b';
    EXPECT_FALSE(host.onKeyDown(key));
    EXPECT_FALSE(host.onKeyUp(key));
    EXPECT_EQ(view->downs, (std::vector<VstInt32>{'a', 'b'}));
    EXPECT_EQ(view->ups, (std::vector<VstInt32>{'a', 'b'}));
}

TEST(AEffGUIEditor, HostWheelStepsGoToTheViewUnderThePointerOnTheVerticalAxis) {
    WindowlessEditor editor;
    AEffEditor& host = editor;
    EXPECT_FALSE(host.onWheel(1.0f));  // no frame yet

    editor.makeFrame();
    EXPECT_FALSE(host.onWheel(1.0f));  // nothing under the pointer
    auto* view = new KeyWheelView(CRect(0, 0, 200, 100));
    editor.getFrame()->addView(view);
    EXPECT_TRUE(host.onWheel(-2.0f));
    EXPECT_EQ(view->wheels, (std::vector<float>{-2.0f}));
    EXPECT_EQ(view->lastAxis, kMouseWheelAxisY);
}

}  // namespace
