// What a plug-in editor answers to the hosts' calls until a subclass takes them over.

#include "kit/vst2/AEffEditor.h"
#include "kit/vst2/iVSTFrameCallbackInterface.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records what reached open, so the platform-flag entry can be seen to go through it.
class OpenRecorder : public AEffEditor {
public:
    bool open(void* ptr) override {
        opened.push_back(ptr);
        return AEffEditor::open(ptr) && openAnswer;
    }
    std::vector<void*> opened;
    bool openAnswer = true;
};

struct Callback : iVSTFrameCallbackInterface {
    int onFrameEvent(int, int) override { return 0; }
};

TEST(AEffEditor, BaseUsesNoKeyOrWheelAndHasNoZoomOrControls) {
    AEffEditor editor;
    VstKeyCode key{'a', VKEY_RETURN, MODIFIER_SHIFT};
    EXPECT_FALSE(editor.onKeyDown(key));
    EXPECT_FALSE(editor.onKeyUp(key));
    EXPECT_FALSE(editor.onWheel(1.0f));
    EXPECT_FALSE(editor.onWheel(-1.0f));

    EXPECT_EQ(editor.getZoom(), 1.0f);
    editor.setZoom(2.0f);
    EXPECT_EQ(editor.getZoom(), 1.0f);

    int tag = 7;
    editor.findParameter(10, 10, tag);
    EXPECT_EQ(tag, -1);
}

TEST(AEffEditor, OpenWithPlatformFlagOpensThroughOpenWhateverTheFlag) {
    int parentA = 0, parentB = 0;
    OpenRecorder editor;
    AEffEditor& host = editor;
    EXPECT_TRUE(host.openWithPlatformFlag(&parentA, false));
    EXPECT_TRUE(host.isOpen());
    host.close();
    EXPECT_FALSE(host.isOpen());
    editor.openAnswer = false;  // a failed open is reported as such
    EXPECT_FALSE(host.openWithPlatformFlag(&parentB, true));
    EXPECT_EQ(editor.opened, (std::vector<void*>{&parentA, &parentB}));
}

TEST(AEffEditor, KeepsTheFrameCallbackUntilReplacedOrCleared) {
    AEffEditor editor;
    EXPECT_EQ(editor.getFrameCallback(), nullptr);
    Callback first, second;
    editor.setFrameCallback(&first);
    EXPECT_EQ(editor.getFrameCallback(), &first);
    editor.setFrameCallback(&second);
    EXPECT_EQ(editor.getFrameCallback(), &second);
    editor.setFrameCallback(nullptr);
    EXPECT_EQ(editor.getFrameCallback(), nullptr);
}

}  // namespace
