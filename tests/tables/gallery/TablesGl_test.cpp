// The bank manager's sound table and the rack's part table in a real host window, drawn by the
// OpenGL frame's render thread: the sound table (128 slots of a bank holding the device's own
// dumps) in its container with headings, scrolled so that a selected row passes under the
// heading band, with a multi-row selection and a drop line; beside it the part table with
// faders, menus, buttons and link marks. The picture is written for people to look at and
// checked by pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "TableTestEditor.h"
#include "device/Banks.h"
#include "editor/OGLFrame.h"
#include "editor/PngWriter.h"
#include "editor/TrueTypeFont.h"
#include "kit/gui/CFrame.h"
#include "platform/RunLoop.h"
#include "platform/Window.h"
#include "rack/Plug.h"
#include "rack/PlugTestModel.h"
#include "rack/PlugTestSupport.h"
#include "rack/RackBanks.h"
#include "rack/RackParamIds.h"
#include "support/GlFrameCapture.h"
#include "support/HostWindow.h"
#include "support/XTestSupport.h"
#include "tables/PatchTable.h"
#include "tables/TableProduct.h"
#include "tables/TobraceTable.h"
#include "tables/nTableContainer.h"
#include "tables/nTableRow.h"

namespace {

using namespace tobrace;

constexpr int kWidth = 1120;
constexpr int kHeight = 470;

// The sound table's container and, inside it, the table below a 25-point heading band.
const CRect kSoundBox(10, 10, 430, 450);
const CRect kSoundTable(0, 25, 420, 440);
// The part table's container (16 rows of pitch 24 and gap 2 fit below the band).
const CRect kPartBox(450, 10, 1110, 460);
const CRect kPartTable(0, 25, 660, 450);

// Colours as the pictures hold them (0xRRGGBB): the selection fill, the drop line (the
// selected text colour) and the heading band (the kit colour word 0xff402e16).
constexpr std::uint32_t kSelectionFill = 0x164813;
constexpr std::uint32_t kDropLine = 0xcccccc;
constexpr std::uint32_t kBand = 0x162e40;
constexpr std::uint32_t kBandWord = 0xff402e16u;

// The sound table's name column: one tag per row from here.
constexpr std::int32_t kNameTag = 5000;

// The table state editor showing what the rack's editor would: the slot names of the shown
// bank under the name tags, and the rack's parameter texts and values for the rack's tags.
class RackTextEditor : public tabletest::TableTestEditor {
public:
    RackTextEditor(PlugBase* testPlug, Plug& rack)
        : tabletest::TableTestEditor(testPlug, qoredtest::testProductDescription()), rack_(rack) {}

    void getParameterDisplayText(std::int32_t tag, char* text, std::size_t size,
                                 std::int32_t context, std::int32_t precision) override {
        if (!text || !size) return;
        if (tag >= kNameTag && tag < kNameTag + 128) {
            text[0] = 0;
            if (BankListPtr banks = bankListSnapshot(); banks && !banks->empty())
                std::snprintf(text, size, "%s",
                              banks->front().sounds[std::size_t(tag - kNameTag)].name.c_str());
            return;
        }
        if (tag >= qoredtest::kNumTestParams && tag < kNumParams) {
            text[0] = 0;
            rack_.getParameterDisplay(tag, text, size);
            return;
        }
        tabletest::TableTestEditor::getParameterDisplayText(tag, text, size, context, precision);
    }
    float getParameter(std::int32_t tag) override {
        if (tag >= qoredtest::kNumTestParams && tag < kNumParams) return rack_.getParameter(tag);
        return tabletest::TableTestEditor::getParameter(tag);
    }

private:
    Plug& rack_;
};

std::string logDir() {
    const char* dir = std::getenv("QV_LOG_DIR");
    return dir && *dir ? dir : ".";
}

TrueTypeFont* rackFont() {
    return const_cast<TrueTypeFont*>(getTrueTypeFont("Montserrat-Bold"));
}

// Pixels of [left, right) x [top, bottom) within 2 of rgb.
int pixelsNear(const CDIB& p, int left, int top, int right, int bottom, std::uint32_t rgb) {
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, p.getHeight()); ++y) {
        const std::uint8_t* row = p.getPixels() + std::size_t(y) * p.getWidth() * 4;
        for (int x = std::max(left, 0); x < std::min(right, p.getWidth()); ++x) {
            const std::uint8_t* px = row + std::size_t(x) * 4;  // blue, green, red
            const int want[3] = {int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int(rgb >> 16)};
            bool near = true;
            for (int c = 0; c < 3; ++c) near = near && std::abs(px[c] - want[c]) <= 2;
            n += near;
        }
    }
    return n;
}

// Row `row` of `table` in frame coordinates (the table is a child of a container at `box`).
CRect rowInFrame(nTable& table, const CRect& box, std::int32_t row) {
    std::lock_guard<PlugBaseMutex> guard(table);
    CRect area = table.getRowObject(row)->getMouseableArea();
    const CRect& at = table.CView::getViewSize();
    area.offset(box.left + at.left, box.top + at.top);
    return area;
}

class TablesGl : public plugtest::PlugTest {
protected:
    void SetUp() override {
        PlugTest::SetUp();
        if (HasFatalFailure()) return;
        plug = plugtest::makeTestPlug();
        product = std::make_unique<qoredtest::TestProduct>();
        // In place of the product's editor, as the table rig does (the object owns it).
        editor = new RackTextEditor(product->plug.get(), *plug);
        if (product->plug->getEditor() != editor) product->plug->setEditor(editor);
        product->editor = editor;
        store = std::make_unique<Banks>(kBankProduct);
        plug->buildSoundDump(soundDump);
        ASSERT_GT(soundDump.size(), 8u);
        // Bank 3: every slot named, the first 40 holding the device's dump, the rest empty.
        static const char* const names[] = {"Warm Pad",  "Glass Bell", "Fat Bass", "Soft Str",
                                            "Brass Hit", "Choir Ahh",  "Saw Lead", "E Piano"};
        list = tabletest::makeBankList({3});
        Bank& bank = list->front();
        for (int k = 0; k < 128; ++k) {
            BankSound& s = bank.sounds[std::size_t(k)];
            s.bank = std::uint8_t(bank.number);
            s.prog = std::uint8_t(k);
            s.name = std::string(names[k % 8]) + " " + std::to_string(k / 8 + 1);
            s.layers = 1;
            if (k < 40) s.data = soundDump;
        }
        editor->setBankList(list);
        editor->store = store.get();
        editor->selectedBank = 0;
        // Parts 1..3 in link group 1, part 2's volume linked, a spread of volumes and pans.
        for (int part = 0; part < kNumParts; ++part) {
            const std::int32_t base = 50 * part;
            setPlain(kPart1Vol + base, float(40 + 5 * part));
            setPlain(kPart1Pan + base, float(part * 8 % 127));
            setPlain(kPart1Enable + base, part < 10 ? 1.0f : 0.0f);
        }
        for (int part = 0; part < 3; ++part) plug->setParameter(kPart1LinkGrp + part, 1.0f);
        plug->setParamLinked(kPart1Vol + 50, true);
    }
    void TearDown() override {
        product.reset();
        store.reset();
        plug.reset();
        PlugTest::TearDown();
    }
    void setPlain(std::int32_t id, float plain) {
        plug->setParameter(id, plug->plainToNormalized(id, plain));
    }

    void build(qoredtest::TestEditor& ed, CFrame& f) {
        f.setSize(kWidth, kHeight);
        const TableProduct& rack = tableProduct();
        const std::uint32_t grey = 0xff808080u;
        const std::uint32_t name = 0xffccccccu;

        soundBox =
            new nTableContainer(kSoundBox, &f, 3530, &ed, rackFont(), 25.0f, 4.0f, kBandWord);
        sound = new PatchTable(kSoundTable, &f, rack.soundTableTag, &ed, &ed, rackFont(), 128,
                               plug.get());
        soundBox->addView(sound);
        soundBox->setTable(sound);
        soundBox->addRowNumberColumn("Prog", 0, 0, 48, false, -1, grey, 0, true);
        soundBox->addNameTextColumn("Name", 1, 48, 200, kNameTag, true, false, -1, name, 0, true);
        f.addView(soundBox);
        sound->setRowCount(128);

        partBox = new nTableContainer(kPartBox, &f, kGUIPartTableContainer, &ed, rackFont(), 25.0f,
                                      4.0f, kBandWord);
        part = new TobraceTable(kPartTable, &f, kGUIPartTable, &ed, &ed, rackFont(), kNumParts, 1,
                                50, kGUISelectedPart, plug.get());
        partBox->addView(part);
        partBox->setTable(part);
        struct Column {
            const char* title;
            float width;
            std::int32_t tag;  // -1: the part number
        };
        const Column columns[] = {
            {"Part", 34, -1},           {"On", 26, kPart1Enable},   {"M", 26, kPart1Mute},
            {"S", 26, kPart1Solo},      {"Lnk", 34, kPart1LinkGrp}, {"Sound", 150, kPart1PatchName},
            {"Ch", 36, kPart1MIDIChan}, {"Volume", 100, kPart1Vol}, {"Pan", 100, kPart1Pan},
            {"FX", 48, kPart1FXBus},    {"PL", 30, kPart1ParamLink}};
        float left = 0.0f;
        std::int32_t at = 0;
        for (const Column& c : columns) {
            if (c.tag < 0)
                partBox->addRowNumberColumn(c.title, at, left, c.width, false, -1, grey, 1, false);
            else
                partBox->addValueTextColumn(c.title, at, left, c.width, c.tag, false, false, -1,
                                            grey, 0xff4ca0dfu, 1, false);
            left += c.width;
            ++at;
        }
        f.addView(partBox);
        part->setRowCount(kNumParts);
    }

    std::unique_ptr<Plug> plug;
    // The framework editor over the test product; the tables' cells read the rack's plug-in
    // object and their texts come through the editor.
    std::unique_ptr<qoredtest::TestProduct> product;
    RackTextEditor* editor = nullptr;  // owned by the product's plug-in object
    std::unique_ptr<Banks> store;
    BankListPtr list;
    std::vector<unsigned char> soundDump;
    nTableContainer* soundBox = nullptr;
    PatchTable* sound = nullptr;
    nTableContainer* partBox = nullptr;
    TobraceTable* part = nullptr;
};

TEST_F(TablesGl, SoundAndPartTablesDrawnByTheRenderThread) {
    if (const std::string why = xtest::skipReason(false); !why.empty()) GTEST_SKIP() << why;
    platform::setConnectionFactory(nullptr);
    xtest::HostWindow opened = xtest::openHostWindow({20, 20, kWidth, kHeight}, "Tables host");
    auto& host = opened.connection;
    ASSERT_NE(opened.window, nullptr);
    platform::EventLoop loop;
    platform::WindowParent parent;
    parent.window = opened.window->id();
    parent.loop = &loop;

    testsupport::GlFrameCapture capture;
    editor->buildViews = [this](qoredtest::TestEditor& ed, CFrame& f) { build(ed, f); };
    ASSERT_TRUE(editor->open(&parent));
    CFrame* frame = editor->getFrame();
    const bool gl = dynamic_cast<OGLFrame*>(frame) != nullptr;
    const auto pump = [&] {
        loop.runOnce(20);
        host->dispatch();
        product->idleCycle();
    };
    // Waits until the render thread has drawn what changed.
    const auto settled = [&] {
        auto* gl = static_cast<OGLFrame*>(frame);
        return xtest::waitUntil(testsupport::renderSettled(*gl->getRenderView()), pump);
    };
    const auto changing = [&](const std::function<void()>& change) {
        std::lock_guard<std::recursive_timed_mutex> guard(frame->getViewLock());
        change();
        frame->invalid();
    };

    std::unique_ptr<CDIB> shot;
    CRect straddling, below, unselected, dropRow, partRow;
    if (gl) {
        ASSERT_TRUE(xtest::waitUntil([&] { return !editor->layoutDirty.load(); }, pump));
        changing([&] {
            sound->invalidateRows(false, true);
            part->invalidateRows(false, true);
            part->refreshFromModel();
        });
        ASSERT_TRUE(settled());
        // Scroll so that row 20 is cut in half by the table's top edge.
        float hidden = 0.0f;
        changing(
            [&] { hidden = sound->getContentHeight() - sound->CView::getViewSize().getHeight(); });
        ASSERT_GT(hidden, 24.0f * 21);
        changing([&] { sound->setScrollPositionY((2.0f + 24.0f * 20 + 12.0f) / hidden); });
        ASSERT_TRUE(settled());
        // Rows 20..22 selected, a drop line at the top of row 26; part 2 selected.
        changing([&] {
            sound->selectRow(20);
            sound->setRowSelected(21, true);
            sound->setRowSelected(22, true);
            std::lock_guard<PlugBaseMutex> guard(*sound);
            sound->getRowObject(26)->setDropIndicator(1);
        });
        changing([&] { part->selectRow(1); });
        ASSERT_TRUE(settled());
        straddling = rowInFrame(*sound, kSoundBox, 20);
        below = rowInFrame(*sound, kSoundBox, 21);
        unselected = rowInFrame(*sound, kSoundBox, 24);
        dropRow = rowInFrame(*sound, kSoundBox, 26);
        partRow = rowInFrame(*part, kPartBox, 1);
        ASSERT_TRUE(settled());
        shot = capture.picture();
    }
    // The render thread calls into the editor until the frame is gone.
    editor->close();
    if (!gl) GTEST_SKIP() << "no OpenGL frame on this display (GLX 1.3 and GL 2 needed)";
    ASSERT_NE(shot, nullptr);
    const std::string path = logDir() + "/tables-gl.png";
    EXPECT_TRUE(writePng(*shot, path)) << path;
    std::printf("tables (OpenGL): %s\n", path.c_str());

    const CDIB& p = *shot;
    const int tableTop = int(kSoundBox.top + kSoundTable.top);
    // Row 20 runs from above the table's top edge into it.
    ASSERT_LT(straddling.top, tableTop);
    ASSERT_GT(straddling.bottom, tableTop + 4);
    const int rowsLeft = int(kSoundBox.left + 8);
    const int rowsRight = int(kSoundBox.right - 8 - 13);  // the vertical bar shows
    const int rowWidth = rowsRight - rowsLeft;

    // The heading band above the scrolled rows: its colour fills most of it, and no part of
    // the selected row scrolled under it shows there.
    EXPECT_GT(pixelsNear(p, int(kSoundBox.left) + 1, int(kSoundBox.top) + 1,
                         int(kSoundBox.right) - 1, tableTop - 1, kBand),
              int(kSoundBox.getWidth() - 2) * 23 * 2 / 3);
    EXPECT_EQ(pixelsNear(p, 0, 0, kWidth, tableTop, kSelectionFill), 0)
        << "the selection shows above the table";

    // The selection fill: the visible part of row 20 and the whole of row 21 are filled (bar
    // the text of their cells); row 24 is not.
    EXPECT_GT(
        pixelsNear(p, rowsLeft, tableTop, rowsRight, int(straddling.bottom) - 1, kSelectionFill),
        rowWidth * (int(straddling.bottom) - 1 - tableTop) / 2);
    EXPECT_GT(pixelsNear(p, rowsLeft, int(below.top) + 1, rowsRight, int(below.bottom) - 1,
                         kSelectionFill),
              rowWidth * int(below.getHeight() - 2) / 2);
    EXPECT_EQ(pixelsNear(p, rowsLeft, int(unselected.top), rowsRight, int(unselected.bottom),
                         kSelectionFill),
              0);
    EXPECT_EQ(pixelsNear(p, rowsRight + 1, tableTop, int(kPartBox.left), kHeight, kSelectionFill),
              0)
        << "the fill passes the vertical bar";

    // The drop line: a band across row 26's top edge; none across row 24's.
    EXPECT_GE(
        pixelsNear(p, rowsLeft, int(dropRow.top) - 2, rowsRight, int(dropRow.top) + 3, kDropLine),
        rowWidth * 2 * 9 / 10);
    EXPECT_LT(pixelsNear(p, rowsLeft, int(unselected.top) - 2, rowsRight, int(unselected.top) + 3,
                         kDropLine),
              rowWidth / 2);

    // The part table selects by the part number: part 2's fill covers its number column only.
    const int partLeft = int(partRow.left);
    EXPECT_GT(pixelsNear(p, partLeft, int(partRow.top) + 1, partLeft + 34, int(partRow.bottom) - 1,
                         kSelectionFill),
              34 * int(partRow.getHeight() - 2) / 2);
    EXPECT_EQ(pixelsNear(p, partLeft + 35, int(kPartBox.top), int(kPartBox.right), kHeight,
                         kSelectionFill),
              0);
}

}  // namespace
