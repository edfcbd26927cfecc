#include "kit/gui/KitFileDialog.h"

#include "kit/gui/CFrame.h"
#include "kit/vst2/AEffect.h"
#include "platform/Files.h"
#include "platform/ModalEnd.h"
#include "platform/ScriptedWindow.h"
#include "platform/Window.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::FileChooserMode;
using platform::FileChooserOutcome;
using platform::FileChooserRequest;
using State = KitFileDialogModel::State;

// The dialog answers paths in the system's spelling (separators, "..") of the path the test
// names; the test compares them as paths.
std::string normal(const std::string& path) {
    return platform::utf8Path(platform::fsPath(path).lexically_normal());
}
#define EXPECT_SAME_PATH(a, b) EXPECT_EQ(normal(a), normal(b))

// A folder with files of two types, other files, hidden ones and sub-folders.
class KitFileDialogModelTest : public ::testing::Test {
protected:
    testsupport::TempDir dir;

    void SetUp() override {
        for (const char* name : {"b.syx", "A.SYX", "notes.txt", ".hidden.syx", "bank.sbk"})
            testsupport::writeFile(dir.file(name), "x");
        std::filesystem::create_directory(dir.file("sub"));
        std::filesystem::create_directory(dir.file(".git"));
        testsupport::writeFile(dir.file("sub/in.syx"), "x");
    }

    FileChooserRequest request(FileChooserMode mode, const std::string& initial,
                               std::vector<platform::FileChooserType> types = {
                                   {"MIDI SysEx", {"syx"}}, {"All files", {}}}) const {
        FileChooserRequest r;
        r.mode = mode;
        r.initialPath = initial;
        r.types = std::move(types);
        r.answerCapacity = 4096;
        return r;
    }

    static std::vector<std::string> names(const KitFileDialogModel& m) {
        std::vector<std::string> out;
        for (const auto& e : m.entries()) out.push_back(e.folder ? e.name + "/" : e.name);
        return out;
    }
};

TEST_F(KitFileDialogModelTest, ListsFoldersThenFilesOfTheOfferedTypes) {
    KitFileDialogModel sysex(request(FileChooserMode::Load, dir.path()));
    EXPECT_SAME_PATH(sysex.folder(), dir.path());
    EXPECT_EQ(names(sysex), (std::vector<std::string>{"../", "sub/", "A.SYX", "b.syx"}));

    KitFileDialogModel two(
        request(FileChooserMode::Load, dir.path() + "/", {{"S", {"syx"}}, {"B", {"SBK"}}}));
    EXPECT_EQ(names(two), (std::vector<std::string>{"../", "sub/", "A.SYX", "b.syx", "bank.sbk"}));

    KitFileDialogModel all(request(FileChooserMode::Load, dir.path(), {{"All files", {}}}));
    EXPECT_EQ(names(all),
              (std::vector<std::string>{"../", "sub/", "A.SYX", "b.syx", "bank.sbk", "notes.txt"}));

    KitFileDialogModel root(request(FileChooserMode::Load, "/"));
    ASSERT_FALSE(root.entries().empty());
    EXPECT_NE(root.entries()[0].name, "..");
}

TEST_F(KitFileDialogModelTest, LoadingTakesAnExistingFileAndOpensFolders) {
    KitFileDialogModel m(request(FileChooserMode::Load, dir.file("b.syx")));
    EXPECT_SAME_PATH(m.folder(), dir.path());
    EXPECT_EQ(m.name(), "b.syx");
    EXPECT_EQ(m.entries()[std::size_t(m.selected())].name, "b.syx");

    // A folder named in the field opens and the field empties.
    m.backspace();
    m.backspace();
    m.backspace();
    m.backspace();
    m.backspace();
    m.type("sub");
    m.accept();
    EXPECT_SAME_PATH(m.folder(), dir.file("sub"));
    EXPECT_EQ(m.name(), "");
    EXPECT_EQ(m.state(), State::Open);

    // ".." goes up; a double click on a folder opens it.
    m.activate(0);
    EXPECT_SAME_PATH(m.folder(), dir.path());
    m.activate(1);
    EXPECT_SAME_PATH(m.folder(), dir.file("sub"));

    // No such file: the dialog stays with a reason.
    m.type("missing.syx");
    m.accept();
    EXPECT_EQ(m.state(), State::Open);
    EXPECT_NE(m.status().find("No such file"), std::string::npos);

    // Keys move the selection; Return on a file takes it.
    KitFileDialogModel keys(request(FileChooserMode::Load, dir.path()));
    keys.moveSelection(1);
    EXPECT_EQ(keys.selected(), 0);
    keys.moveSelection(10);
    EXPECT_EQ(keys.entries()[std::size_t(keys.selected())].name, "b.syx");
    EXPECT_EQ(keys.name(), "b.syx");
    keys.accept();
    EXPECT_EQ(keys.state(), State::Chosen);
    EXPECT_SAME_PATH(keys.answer(), dir.file("b.syx"));
}

TEST_F(KitFileDialogModelTest, SavingTakesATypedNameAndReplacesOnlyAfterASecondOk) {
    KitFileDialogModel fresh(request(FileChooserMode::Save, dir.file("Init.syx")));
    EXPECT_EQ(fresh.name(), "Init.syx");
    fresh.accept();
    EXPECT_EQ(fresh.state(), State::Chosen);
    EXPECT_SAME_PATH(fresh.answer(), dir.file("Init.syx"));

    KitFileDialogModel replace(request(FileChooserMode::Save, dir.path()));
    replace.type("b.syx");
    replace.accept();
    EXPECT_EQ(replace.state(), State::Open);
    EXPECT_NE(replace.status().find("exists"), std::string::npos);
    replace.accept();
    EXPECT_EQ(replace.state(), State::Chosen);
    EXPECT_SAME_PATH(replace.answer(), dir.file("b.syx"));

    // Editing the name asks again.
    KitFileDialogModel edited(request(FileChooserMode::Save, dir.path()));
    edited.type("b.syx");
    edited.accept();
    edited.backspace();
    edited.type("x");
    edited.backspace();
    edited.type("x");
    edited.accept();
    EXPECT_EQ(edited.state(), State::Open);  // the same name again, but typed anew
    edited.accept();
    EXPECT_EQ(edited.state(), State::Chosen);
    // The typed name stays across folders; a folder that is not there is refused.
    KitFileDialogModel moved(request(FileChooserMode::Save, dir.path()));
    moved.type("new.syx");
    moved.activate(1);  // sub/
    EXPECT_EQ(moved.name(), "new.syx");
    moved.accept();
    EXPECT_SAME_PATH(moved.answer(), dir.file("sub/new.syx"));

    KitFileDialogModel missing(request(FileChooserMode::Save, dir.path()));
    missing.type("nowhere/x.syx");
    missing.accept();
    EXPECT_EQ(missing.state(), State::Open);
    EXPECT_NE(missing.status().find("No such folder"), std::string::npos);

    KitFileDialogModel empty(request(FileChooserMode::Save, dir.path()));
    empty.accept();
    EXPECT_EQ(empty.state(), State::Open);
    empty.cancel();
    EXPECT_EQ(empty.state(), State::Cancelled);
}

TEST_F(KitFileDialogModelTest, ANameSavedWithoutExtensionGetsTheTypesExtensionFirst) {
    const struct {
        const char* typed;
        const char* saved;
    } cases[] = {
        {"My Wine Sound", "My Wine Sound.syx"},
        {"My.Wine Sound", "My.Wine Sound.syx"},  // what follows the dot is no extension
        {"readme.txt", "readme.txt"},             // another extension is the user's choice
        {"Bank.SYX", "Bank.SYX"},
        {"sub/Pad", "sub/Pad.syx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        KitFileDialogModel model(request(FileChooserMode::Save, dir.path()));
        model.type(c.typed);
        model.accept();
        ASSERT_EQ(model.state(), State::Chosen) << model.status();
        EXPECT_SAME_PATH(model.answer(), dir.file(c.saved));
    }

    // Completed to the name of a file that is there: the name field shows it, and the second OK
    // replaces it, as for a name typed whole.
    KitFileDialogModel taken(request(FileChooserMode::Save, dir.path()));
    taken.type("b");
    taken.accept();
    EXPECT_EQ(taken.state(), State::Open);
    EXPECT_EQ(taken.name(), "b.syx");
    EXPECT_NE(taken.status().find("exists"), std::string::npos);
    taken.accept();
    EXPECT_EQ(taken.state(), State::Chosen);
    EXPECT_SAME_PATH(taken.answer(), dir.file("b.syx"));

    // A folder's name still opens the folder; a type without extensions adds none.
    KitFileDialogModel folder(request(FileChooserMode::Save, dir.path()));
    folder.type("sub");
    folder.accept();
    EXPECT_EQ(folder.state(), State::Open);
    EXPECT_SAME_PATH(folder.folder(), dir.file("sub"));
    KitFileDialogModel any(request(FileChooserMode::Save, dir.path(), {{"All files", {}}}));
    any.type("plain");
    any.accept();
    EXPECT_SAME_PATH(any.answer(), dir.file("plain"));
}

TEST_F(KitFileDialogModelTest, NameFieldEditsWholeCharactersAndDropsControlBytes) {
    KitFileDialogModel m(request(FileChooserMode::Save, dir.path()));
    m.type("a\x01\t\x7F\xC3\xA9");
    EXPECT_EQ(m.name(), "a\xC3\xA9");
    m.backspace();
    EXPECT_EQ(m.name(), "a");
    m.backspace();
    m.backspace();
    EXPECT_EQ(m.name(), "");
}

// ---- the window dialog on a scripted window system ----------------------------------------------

class KitFileDialogWindowTest : public KitFileDialogModelTest {
protected:
    platform::ScriptedConnection* last = nullptr;

    void SetUp() override {
        KitFileDialogModelTest::SetUp();
        platform::setConnectionFactory([this]() -> std::unique_ptr<platform::WindowConnection> {
            auto c = std::make_unique<platform::ScriptedConnection>();
            last = c.get();
            if (onConnection) onConnection(*c);
            return c;
        });
    }
    void TearDown() override { platform::setConnectionFactory({}); }

    // Scripts the dialog on the next connection: each step posts events to the dialog's window
    // while it waits; past the last step a Close ends it and marks the script overrun.
    std::function<void(platform::ScriptedConnection&)> onConnection;
    bool overran = false;
    // The dialog's window as the script last saw it (outlives the connection).
    std::shared_ptr<platform::ScriptedWindowRecord> dialogRecord;
    void script(std::vector<std::vector<platform::WindowEvent>> steps) {
        onConnection = [this, steps](platform::ScriptedConnection& c) { attach(c, steps); };
    }
    void attach(platform::ScriptedConnection& c,
                std::vector<std::vector<platform::WindowEvent>> steps) {
        auto next = std::make_shared<std::size_t>(0);
        c.whenWaiting = [this, &c, steps, next](int) {
            dialogRecord = c.windows().back();
            const unsigned long dialog = dialogRecord->id;
            if (*next < steps.size()) {
                for (const auto& e : steps[(*next)++]) c.post(dialog, e);
                return;
            }
            overran = true;
            platform::WindowEvent close;
            close.type = platform::WindowEventType::Close;
            c.post(dialog, close);
        };
    }

    static platform::WindowEvent key(int virtualKey, std::string text = {}) {
        platform::WindowEvent e;
        e.type = platform::WindowEventType::KeyDown;
        e.virtualKey = virtualKey;
        e.text = std::move(text);
        return e;
    }
    static std::vector<platform::WindowEvent> typing(const std::string& text) {
        std::vector<platform::WindowEvent> events;
        for (char c : text) events.push_back(key(0, std::string(1, c)));
        return events;
    }
    static platform::WindowEvent click(int x, int y, bool twice = false) {
        platform::WindowEvent e;
        e.type = platform::WindowEventType::ButtonDown;
        e.x = x;
        e.y = y;
        e.buttons = kLButton | (twice ? kDoubleClick : 0);
        return e;
    }
    static platform::WindowEvent release(int x, int y) {
        platform::WindowEvent e = click(x, y);
        e.type = platform::WindowEventType::ButtonUp;
        return e;
    }
    // The centre of list row i (0 at the top).
    static int rowY(int i) {
        return KitFileDialog::kMargin + 26 + 1 + i * KitFileDialog::kRowHeight +
               KitFileDialog::kRowHeight / 2;
    }
};

TEST_F(KitFileDialogWindowTest, TypedNameAndReturnAnswerThePathInTheFolder) {
    script({typing("new.syx"), {key(VKEY_RETURN)}});
    KitFileDialog dialog;
    auto r = request(FileChooserMode::Save, dir.path());
    r.title = "Choose destination filename";
    const auto result = dialog.choose(r, nullptr);
    EXPECT_FALSE(overran);
    EXPECT_EQ(result.outcome, FileChooserOutcome::Chosen);
    EXPECT_SAME_PATH(result.path, dir.file("new.syx"));
    ASSERT_NE(dialogRecord, nullptr);
    EXPECT_EQ(dialogRecord->options.title, "Choose destination filename");
    EXPECT_TRUE(dialogRecord->destroyed);
}

TEST_F(KitFileDialogWindowTest, ANameSavedWithoutExtensionIsOfferedByTheImportDialog) {
    script({typing("My Wine Sound"), {key(VKEY_RETURN)}});
    const auto saved = KitFileDialog().choose(request(FileChooserMode::Save, dir.path()), nullptr);
    ASSERT_EQ(saved.outcome, FileChooserOutcome::Chosen);
    EXPECT_SAME_PATH(saved.path, dir.file("My Wine Sound.syx"));
    testsupport::writeFile(saved.path, "sound");

    // The import dialog, filtered to the type, lists it; a double click on it takes it (rows:
    // "..", "sub", "A.SYX", "b.syx", "My Wine Sound.syx" in byte order: "M" before "b").
    KitFileDialogModel import(request(FileChooserMode::Load, dir.path()));
    const auto listed = names(import);
    const auto row = std::find(listed.begin(), listed.end(), "My Wine Sound.syx");
    ASSERT_NE(row, listed.end()) << "the saved file is not in the import list";
    const int y = rowY(int(row - listed.begin()));
    script({{click(100, y), release(100, y), click(100, y, true), release(100, y)}});
    const auto loaded = KitFileDialog().choose(request(FileChooserMode::Load, dir.path()), nullptr);
    EXPECT_FALSE(overran);
    ASSERT_EQ(loaded.outcome, FileChooserOutcome::Chosen);
    EXPECT_SAME_PATH(loaded.path, saved.path);
}

TEST_F(KitFileDialogWindowTest, MouseOpensFoldersAndTakesFiles) {
    const int x = 100;
    // Rows: "..", "sub", "A.SYX", "b.syx". A click on sub selects it, a second (double) click
    // opens it; there, rows are "..", "in.syx": a double click on the file takes it.
    script(
        {{click(x, rowY(1)), release(x, rowY(1)), click(x, rowY(1), true), release(x, rowY(1))},
         {click(x, rowY(1)), release(x, rowY(1)), click(x, rowY(1), true), release(x, rowY(1))}});
    const auto result = KitFileDialog().choose(request(FileChooserMode::Load, dir.path()), nullptr);
    EXPECT_FALSE(overran);
    EXPECT_EQ(result.outcome, FileChooserOutcome::Chosen);
    EXPECT_SAME_PATH(result.path, dir.file("sub/in.syx"));
}

TEST_F(KitFileDialogWindowTest, EscapeCancelAndTooLongAnswersAreCancels) {
    const int okX = KitFileDialog::kWidth - KitFileDialog::kMargin - 40;
    const int cancelX = KitFileDialog::kWidth - KitFileDialog::kMargin - 130;
    const int buttonY = KitFileDialog::kHeight - 24;
    struct Case {
        const char* name;
        std::vector<std::vector<platform::WindowEvent>> steps;
        std::size_t capacity;
    };
    const Case cases[] = {
        {"Escape", {typing("x.syx"), {key(VKEY_ESCAPE)}}, 4096},
        {"Cancel", {typing("x.syx"), {click(cancelX, buttonY), release(cancelX, buttonY)}}, 4096},
        // OK takes the name, but the path does not fit the caller's buffer.
        {"too long", {typing("x.syx"), {click(okX, buttonY), release(okX, buttonY)}}, 8},
    };
    for (const Case& c : cases) {
        overran = false;
        script(c.steps);
        auto r = request(FileChooserMode::Save, dir.path());
        r.answerCapacity = c.capacity;
        const auto result = KitFileDialog().choose(r, nullptr);
        EXPECT_FALSE(overran) << c.name;
        EXPECT_EQ(result.outcome, FileChooserOutcome::Cancelled) << c.name;
    }
}

// A program that has to end (a signal came while the dialog was up) does not wait for the user:
// the dialog ends at its next round as a cancel, whatever was typed.
TEST_F(KitFileDialogWindowTest, AProgramThatHasToEndEndsTheDialogAsACancel) {
    bool ending = false;
    onConnection = [this, &ending](platform::ScriptedConnection& c) {
        auto rounds = std::make_shared<int>(0);
        c.whenWaiting = [this, &c, &ending, rounds](int) {
            const unsigned long dialog = c.windows().back()->id;
            if (++*rounds == 1) {
                for (const auto& e : typing("kept.syx")) c.post(dialog, e);
                ending = true;
                return;
            }
            // Still up long after: the test fails, and the dialog is closed by hand.
            if (*rounds < 300) return;
            overran = true;
            platform::WindowEvent close;
            close.type = platform::WindowEventType::Close;
            c.post(dialog, close);
        };
    };
    platform::setModalEndCheck([&ending] { return ending; });
    const auto result = KitFileDialog().choose(request(FileChooserMode::Save, dir.path()), nullptr);
    platform::setModalEndCheck({});
    EXPECT_FALSE(overran);
    EXPECT_EQ(result.outcome, FileChooserOutcome::Cancelled);
    EXPECT_TRUE(result.path.empty());
}

TEST_F(KitFileDialogWindowTest, OnAFrameTheDialogIsTransientForItsWindow) {
    platform::WindowParent parent;
    CFrame frame(CRect(0, 0, 300, 200), &parent, nullptr);
    ASSERT_TRUE(frame.isOpen());
    ASSERT_NE(last, nullptr);
    attach(*last, {{key(VKEY_DOWN), key(VKEY_DOWN), key(VKEY_DOWN), key(VKEY_RETURN)}});
    const auto result = KitFileDialog().choose(request(FileChooserMode::Load, dir.path()), &frame);
    EXPECT_FALSE(overran);
    EXPECT_EQ(result.outcome, FileChooserOutcome::Chosen);
    EXPECT_SAME_PATH(result.path, dir.file("A.SYX"));
    const auto& dialog = last->windows().back();
    EXPECT_EQ(dialog->options.transientFor, frame.getSystemWindow());
    EXPECT_TRUE(dialog->destroyed);
    EXPECT_EQ(last->windows().size(), 2u);  // the frame's and the dialog's
}

TEST_F(KitFileDialogWindowTest, NoDisplayIsACancel) {
    platform::setConnectionFactory(
        []() -> std::unique_ptr<platform::WindowConnection> { return nullptr; });
    testing::internal::CaptureStderr();
    const auto result = KitFileDialog().choose(request(FileChooserMode::Load, dir.path()), nullptr);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(result.outcome, FileChooserOutcome::Cancelled);
}

}  // namespace
