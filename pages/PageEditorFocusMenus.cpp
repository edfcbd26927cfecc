// The help bar's texts. The menus filled just before they pop up (layer select, insert-effect
// modulation destinations) are the page commands' (PageEditorPages.cpp); the focus parameters
// a touched control selects are the idle's (PageEditorIdle.cpp).

#include <algorithm>
#include <iterator>

#include "core/FrameworkTags.h"
#include "pages/PageEditor.h"
#include "widgets/nToolTips.h"

namespace {

struct TooltipText {
    std::int32_t tag;
    const char* text;
};

constexpr TooltipText kTooltipTexts[] = {
    {kGUISetup, "Click to show/hide the setup options page."},
    {kGUIResize, "Click and drag to resize the UI."},
    {kGUIUndo, "Undo last action."},
    {kGUIRedo, "Redo last undone action."},
    {kGUIDisableTooltips, "Click here to hide this tooltip bar. Re-enable it from Setup page."},
    {-1, "Click to soft-bypass the plugin."},  // the bypass overlay
};

}  // namespace

void PageEditor::getTooltipText(std::int32_t tag, std::int32_t /*tag2*/) {
    if (!toolTipsView || !helpBarShown) return;
    const auto* found = std::find_if(std::begin(kTooltipTexts), std::end(kTooltipTexts),
                                     [tag](const TooltipText& t) { return t.tag == tag; });
    toolTipsView->setText(found != std::end(kTooltipTexts) ? found->text : "");
}
