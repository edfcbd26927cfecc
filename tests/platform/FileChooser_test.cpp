/*
 * Exercises the native file dialogs, which run zenity or kdialog as child processes, without
 * showing a dialog. A fixture makes a temporary folder the whole PATH and writes shell scripts
 * there under those two names; a test builds a request, sends it through a fresh
 * SpawningFileChooser, then checks the outcome, the path, the arguments the script recorded and
 * usually that no child process is left. Fakes, answers and records share that folder, so tests
 * with several rounds must rewrite or delete files between them. The last tests need no child
 * process: they cover completing names, the scripted chooser and swapping the installed host.
 */
#include "platform/FileChooser.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ModalEnd.h"

namespace {

using platform::FileChooserMode;
using platform::FileChooserOutcome;
using platform::FileChooserRequest;
using platform::FileChooserType;
using Args = std::vector<std::string>;

// Extensions are given without a dot. The expected filters below show each one turned into a
// lower-case and an upper-case pattern, so "syx" becomes "*.syx *.SYX".
const FileChooserType kSysex{"MIDI SysEx", {"syx"}};
const FileChooserType kBank{"Vexa Sound Bank", {"sbk"}};

// True when the test process has no child left, running or unreaped.
bool noChildLeft() {
    // With WNOHANG, waitpid returns 0 while a child still runs and a pid when it has just reaped
    // one, so only -1 with ECHILD means there is no child at all. A leftover zombie is consumed by
    // this very call, which makes the check fail once and not again.
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// A temporary folder that is the whole PATH while the test runs, where the test writes fake
// `zenity` and `kdialog` scripts. Each fake records its arguments (zero-separated, since a
// kdialog filter holds line feeds) in <name>.args and then runs the body the test gives.
class FakeChooserTest : public ::testing::Test {
protected:
    // Holds no trailing slash. Tests that pass it as the initial path rely on this to show that
    // the chooser adds the slash for an existing folder.
    std::string dir;

    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/qv-chooser-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        // Copied before setenv below, because the pointer from getenv may no longer be valid once
        // the variable changes.
        if (const char* path = std::getenv("PATH")) savedPath_ = path;
        ::setenv("PATH", dir.c_str(), 1);
    }

    void TearDown() override {
        // An unset PATH and an empty one are different states, so the variable is removed again if
        // it did not exist before the test.
        if (savedPath_) {
            ::setenv("PATH", savedPath_->c_str(), 1);
        } else {
            ::unsetenv("PATH");
        }
        std::error_code ignored;
        // The overload with an error code does not report a failed removal by throwing, so
        // cleaning up cannot turn a finished test into a failure.
        std::filesystem::remove_all(dir, ignored);
    }

    std::string at(const std::string& name) const { return dir + "/" + name; }

    void writeFile(const std::string& name, const std::string& bytes) const {
        // Opening truncates, so a second write under the same name replaces the content, while the
        // permissions of an existing file stay as they were.
        std::ofstream out(at(name), std::ios::binary);
        out << bytes;
    }

    std::optional<std::string> readFile(const std::string& name) const {
        std::ifstream in(at(name), std::ios::binary);
        // A missing file gives nullopt and an empty one gives an empty string. The tests use the
        // difference to tell whether a fake ran or a command created a file.
        if (!in) return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void writeFake(const std::string& name, const std::string& body, mode_t mode = 0755) const {
        // The script sets its own PATH first, since it inherits the test's, where cat, sleep and
        // sed cannot be found. The quoted "$@" keeps each argument whole, and the redirection
        // truncates, so the record holds the latest run only.
        writeFile(name, "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s\\0' \"$@\" > '" +
                            at(name + ".args") + "'\n" + body + "\n");
        // A stream creates the file without execute permission, so the mode is set explicitly. A
        // failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_EQ(::chmod(at(name).c_str(), mode), 0);
    }

    // A fake that prints `answer` byte for byte and exits with `status`.
    void writeAnsweringFake(const std::string& name, const std::string& answer,
                            int status = 0) const {
        // The answer goes into a file of its own and through cat because zero bytes, quotes or a
        // missing final line feed would not survive being pasted into the script text.
        writeFile(name + ".answer", answer);
        writeFake(name, "cat '" + at(name + ".answer") + "'\nexit " + std::to_string(status));
    }

    // The arguments the fake got after its name; nullopt if it never ran.
    std::optional<Args> recordedArgs(const std::string& name) const {
        const auto bytes = readFile(name + ".args");
        if (!bytes) return std::nullopt;
        Args args;
        std::string::size_type begin = 0;
        // Every argument ends with a zero byte, so the bytes "--title", 0, "-t", 0 give two
        // entries and nothing remains after the last zero. An empty argument is kept as an empty
        // entry.
        for (auto end = bytes->find('\0'); end != std::string::npos;
             begin = end + 1, end = bytes->find('\0', begin)) {
            args.push_back(bytes->substr(begin, end - begin));
        }
        return args;
    }

    // A chooser program as the user drives it: a save dialog answers the names of `names.txt`,
    // one per dialog (cancelling once they are used up), and records where each dialog started
    // in `starts.txt`; an open dialog lists in `listed.txt` the files of its start folder that
    // its first filter offers (what the user sees) and answers the first. zenity's and
    // kdialog's arguments are both understood.
    void writeUserFake(const std::string& name) const {
        writeFake(name, R"SH(save=0; start=; filter=; want=
for a in "$@"; do
  case "$want" in
    start) start=$a; want=filter; continue ;;
    filter) filter=$a; want=; continue ;;
  esac
  case "$a" in
    --save|--getsavefilename) save=1 ;;
  esac
  case "$a" in
    --getsavefilename|--getopenfilename) want=start ;;
    --filename=*) start=${a#--filename=} ;;
    --file-filter=*) [ -n "$filter" ] || filter=${a#*| } ;;
  esac
done
# kdialog's filter: "Name (patterns)" per line.
case "$filter" in *"("*) filter=$(printf '%s\n' "$filter" | head -n 1 | sed 's/.*(\(.*\))/\1/') ;; esac
cd ')SH" + dir + R"SH(' || exit 2
if [ $save = 1 ]; then
  printf '%s\n' "$start" >> starts.txt
  n=$(( $(cat count 2>/dev/null || echo 0) + 1 )); echo $n > count
  line=$(sed -n "${n}p" names.txt)
  [ -n "$line" ] || exit 1
  printf '%s\n' "$line"; exit 0
fi
cd "$start" || exit 2
for f in $filter; do [ -f "$f" ] && printf '%s\n' "$PWD/$f"; done > ')SH" + dir + R"SH(/listed.txt'
head -n 1 ')SH" + dir + R"SH(/listed.txt')SH");
    }

    platform::FileChooserResult choose(const FileChooserRequest& request,
                                       const platform::FileChooserHost::KeepDrawing& draw = {}) {
        // A new chooser for every call, so nothing a previous dialog left in the object can
        // influence the next one.
        platform::SpawningFileChooser chooser;
        return chooser.choose(request, draw);
    }

private:
    // Stays nullopt when PATH was not set at all before the test.
    std::optional<std::string> savedPath_;
};

FileChooserRequest request(FileChooserMode mode, std::string title, std::string initialPath,
                           std::vector<FileChooserType> types, unsigned long owner) {
    FileChooserRequest r;
    r.mode = mode;
    r.title = std::move(title);
    r.initialPath = std::move(initialPath);
    r.types = std::move(types);
    r.owner = owner;
    // Large enough for the paths used here; tests about the length limit set their own value
    // afterwards. The capacity includes the terminating zero.
    r.answerCapacity = 1024;
    return r;
}

TEST_F(FakeChooserTest, ZenityGetsOneArgumentPerSettingAndItsAnswerIsTheChoice) {
    struct Case {
        FileChooserRequest request;
        Args expected;
    };
    // The owner window is passed on in decimal, 0x2a00007 becoming 44040199, and an owner of 0
    // leaves --attach out. An extension whose upper and lower case are equal, such as "1", yields
    // one pattern, and a type with no extensions yields "*".
    const std::vector<Case> cases = {
        {request(FileChooserMode::Load, "Load SysEx", "/data/bank.syx", {kSysex}, 0x2a00007),
         {"--file-selection", "--title=Load SysEx", "--filename=/data/bank.syx",
          "--file-filter=MIDI SysEx | *.syx *.SYX", "--attach=44040199"}},
        // An existing folder is handed on with a trailing slash, so zenity opens it.
        {request(FileChooserMode::Load, "Open", dir, {kSysex, kBank}, 0),
         {"--file-selection", "--title=Open", "--filename=" + dir + "/",
          "--file-filter=MIDI SysEx | *.syx *.SYX", "--file-filter=Vexa Sound Bank | *.sbk *.SBK"}},
        {request(FileChooserMode::Save, "Save", dir + "/", {kSysex}, 5),
         {"--file-selection", "--title=Save", "--filename=" + dir + "/",
          "--file-filter=MIDI SysEx | *.syx *.SYX", "--save", "--confirm-overwrite", "--attach=5"}},
        // No start: zenity's own; several extensions, one without case, none at all.
        {request(FileChooserMode::Load, "", "",
                 {{"MIDI", {"mid", "Midi"}}, {"Dump", {"1"}}, {"All", {}}}, 0),
         {"--file-selection", "--title=", "--file-filter=MIDI | *.mid *.MID *.midi *.MIDI",
          "--file-filter=Dump | *.1", "--file-filter=All | *"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.title);
        writeAnsweringFake("zenity", "/home/user/bank one.syx\n");
        const auto result = choose(c.request);
        EXPECT_EQ(result.outcome, FileChooserOutcome::Chosen);
        EXPECT_EQ(result.path, "/home/user/bank one.syx");
        EXPECT_EQ(recordedArgs("zenity"), c.expected);
        EXPECT_TRUE(noChildLeft());
    }
}

// Only kdialog is written into the folder, so the search for zenity has to fail first. The
// comparison is exact, so it fixes the order of the arguments as well as their text.
TEST_F(FakeChooserTest, KdialogGetsItsOwnArgumentsWhenItIsTheOnlyProgram) {
    struct Case {
        FileChooserRequest request;
        Args expected;
    };
    // All types travel in one argument, one per line, and an empty type list leaves that argument
    // out. A relative name starting with a dash gets "./" in front so that it cannot be read as an
    // option, and an empty start becomes ".".
    const std::vector<Case> cases = {
        {request(FileChooserMode::Load, "Load", "/data/bank.syx", {kSysex, kBank}, 77),
         {"--title", "Load", "--attach", "77", "--getopenfilename", "/data/bank.syx",
          "MIDI SysEx (*.syx *.SYX)\nVexa Sound Bank (*.sbk *.SBK)"}},
        {request(FileChooserMode::Save, "Save", dir, {kSysex}, 0),
         {"--title", "Save", "--getsavefilename", dir + "/", "MIDI SysEx (*.syx *.SYX)"}},
        {request(FileChooserMode::Load, "-t", "-odd.syx", {}, 0),
         {"--title", "-t", "--getopenfilename", "./-odd.syx"}},
        {request(FileChooserMode::Load, "Start", "", {}, 0),
         {"--title", "Start", "--getopenfilename", "."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.title);
        writeAnsweringFake("kdialog", "/home/user/x.syx\n");
        const auto result = choose(c.request);
        EXPECT_EQ(result.outcome, FileChooserOutcome::Chosen);
        EXPECT_EQ(result.path, "/home/user/x.syx");
        EXPECT_EQ(recordedArgs("kdialog"), c.expected);
        EXPECT_TRUE(noChildLeft());
    }
}

TEST_F(FakeChooserTest, TitleWithQuotesAndCommandTextArrivesVerbatim) {
    const std::string title =
        "Say \"hi\" & it's $(touch " + at("ran") + ") `touch " + at("ran") + "`;  two  spaces *";
    for (const std::string program : {"zenity", "kdialog"}) {
        SCOPED_TRACE(program);
        // In the second round this removes the zenity fake of the first, which would otherwise be
        // preferred to kdialog. In the first round there is nothing to remove and the call does no
        // harm.
        std::filesystem::remove(at("zenity"));
        writeAnsweringFake(program, "/x.syx\n");
        const auto result = choose(request(FileChooserMode::Load, title, "", {}, 0));
        EXPECT_EQ(result.outcome, FileChooserOutcome::Chosen);
        const auto args = recordedArgs(program);
        ASSERT_TRUE(args);
        const std::string expected = program == "zenity" ? "--title=" + title : title;
        // Index 1 fits both programs: zenity has --file-selection before its joined "--title=..."
        // argument, while kdialog has a bare --title before the title itself.
        EXPECT_EQ((*args)[1], expected);
        // Both touch commands in the title name this file, so its absence shows that neither took
        // effect.
        EXPECT_FALSE(readFile("ran"));
    }
}

TEST_F(FakeChooserTest, AnswersThatAreNotAUsablePathAreCancels) {
    struct Case {
        const char* what;
        std::string answer;
        int status;
        std::size_t capacity;
        FileChooserOutcome outcome;
        std::string path;
    };
    // A path is accepted only with exit status 0, after removing at most one final line feed.
    // "/a/bcd.syx" is ten bytes and needs eleven with the terminating zero, so a capacity of 10
    // refuses it rather than cutting it short. The explicit length 11 keeps the embedded zero, at
    // which a plain literal would end.
    const std::vector<Case> cases = {
        {"chosen", "/a/b.syx\n", 0, 64, FileChooserOutcome::Chosen, "/a/b.syx"},
        {"no line feed", "/a/b.syx", 0, 64, FileChooserOutcome::Chosen, "/a/b.syx"},
        {"cancel", "", 1, 64, FileChooserOutcome::Cancelled, ""},
        {"cancel with output", "/a/b.syx\n", 1, 64, FileChooserOutcome::Cancelled, ""},
        {"success without output", "", 0, 64, FileChooserOutcome::Cancelled, ""},
        {"only a line feed", "\n", 0, 64, FileChooserOutcome::Cancelled, ""},
        {"failure", "/a/b.syx\n", 2, 64, FileChooserOutcome::Cancelled, ""},
        // Nine bytes and the terminating zero fill a ten-byte buffer exactly.
        {"fits exactly", "/a/bc.syx\n", 0, 10, FileChooserOutcome::Chosen, "/a/bc.syx"},
        {"one byte too long", "/a/bcd.syx\n", 0, 10, FileChooserOutcome::Cancelled, ""},
        {"no buffer", "/a\n", 0, 0, FileChooserOutcome::Cancelled, ""},
        {"line feed inside", "/a/b\nc.syx\n", 0, 64, FileChooserOutcome::Cancelled, ""},
        {"two line feeds at the end", "/a/b.syx\n\n", 0, 64, FileChooserOutcome::Cancelled, ""},
        {"zero byte inside", std::string("/a/b\0c.syx\n", 11), 0, 64, FileChooserOutcome::Cancelled,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeAnsweringFake("zenity", c.answer, c.status);
        auto r = request(FileChooserMode::Load, "T", "", {kSysex}, 0);
        r.answerCapacity = c.capacity;
        const auto result = choose(r);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.path, c.path);
        EXPECT_TRUE(noChildLeft());
    }
}

TEST_F(FakeChooserTest, AFailedChildIsACancelWithOneLineOnStandardError) {
    // The two bodies cover both ways a child can fail: an ordinary exit with a non-zero status and
    // death by a signal. Each prints a valid path first, which must not be taken as the answer.
    for (const std::string body : {"exit 3", "kill -9 $$"}) {
        SCOPED_TRACE(body);
        writeFake("zenity", "printf '/a/b.syx\\n'\n" + body);
        testing::internal::CaptureStderr();
        const auto result = choose(request(FileChooserMode::Save, "T", "", {kSysex}, 0));
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result.outcome, FileChooserOutcome::Cancelled);
        // This check also guards the next one: with empty output, find gives npos and size() - 1
        // wraps round to the same value, so the line count alone would pass.
        EXPECT_NE(errors.find("zenity"), std::string::npos) << errors;
        // The first line feed being the last character means exactly one complete line was
        // written.
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
        EXPECT_TRUE(noChildLeft());
    }
}

TEST_F(FakeChooserTest, AnAnswerLargerThanThePipeBufferIsRefusedWithoutHanging) {
    // A reader that stopped at the buffer size would leave the child blocked on a full pipe.
    writeFake("zenity", "head -c 300000 /dev/zero | tr '\\0' a\necho");
    // The child writes 300000 bytes, far beyond the capacity of 1024, so the whole output has to
    // be drained even though it is already known to be refused.
    const auto result = choose(request(FileChooserMode::Load, "T", "", {kSysex}, 0));
    EXPECT_EQ(result.outcome, FileChooserOutcome::Cancelled);
    EXPECT_TRUE(noChildLeft());
}

TEST_F(FakeChooserTest, ZenityComesFirstThenKdialogThenNoProgramAtAll) {
    const auto r = request(FileChooserMode::Load, "T", "", {kSysex}, 0);

    writeAnsweringFake("zenity", "/z\n");
    writeAnsweringFake("kdialog", "/k\n");
    EXPECT_EQ(choose(r).path, "/z");
    // No record exists, so kdialog was not even started while zenity was available.
    EXPECT_FALSE(recordedArgs("kdialog"));

    // A file that is not executable is no program.
    ASSERT_EQ(::chmod(at("zenity").c_str(), 0644), 0);
    EXPECT_EQ(choose(r).path, "/k");

    std::filesystem::remove(at("kdialog"));
    // The zenity file is still in the folder but without execute permission, so this covers an
    // unusable file as well as a missing one.
    EXPECT_EQ(choose(r).outcome, FileChooserOutcome::NoChooserProgram);

    // Later folders of PATH are searched; empty entries are skipped.
    std::filesystem::create_directory(at("bin"));
    writeAnsweringFake("bin/kdialog", "/later\n");
    // The two leading colons make two empty entries, which a shell would read as the current
    // folder. The fixture's folder itself is no longer listed, only its `bin`, after a folder that
    // does not exist.
    const std::string path = "::" + dir + "/missing:" + dir + "/bin";
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(platform::findProgramOnPath("kdialog"), dir + "/bin/kdialog");
    EXPECT_EQ(choose(r).path, "/later");
    // The file exists below the fixture's folder, but a name containing a slash is not searched
    // for and gives an empty string.
    EXPECT_EQ(platform::findProgramOnPath("bin/kdialog"), "");
}

TEST_F(FakeChooserTest, TheCallerKeepsDrawingWhileTheDialogIsUp) {
    // The fake answers only once the caller has drawn, which it can only do while the child
    // runs; the fake gives up (failing the test) after about 30 s.
    writeFake("zenity", "i=0\nwhile [ ! -e '" + at("drawn") +
                            "' ]; do\n  i=$((i+1)); [ $i -gt 3000 ] && exit 3\n  sleep 0.01\n"
                            "done\nprintf '/drawn.syx\\n'");
    int draws = 0;
    const auto result = choose(request(FileChooserMode::Load, "T", "", {kSysex}, 0), [&] {
        // Only the first round creates the file, which is the signal the script polls for. A
        // chooser that waited without calling back would let the script run out and exit with 3,
        // which counts as a cancel.
        if (++draws == 1) writeFile("drawn", "");
    });
    EXPECT_EQ(result.outcome, FileChooserOutcome::Chosen);
    EXPECT_EQ(result.path, "/drawn.syx");
    EXPECT_GE(draws, 1);
    EXPECT_TRUE(noChildLeft());
}

TEST_F(FakeChooserTest, AHostThatIgnoresChildExitsStillGetsTheAnswer) {
    // With SIGCHLD ignored the system reaps the child itself and its exit status is lost.
    struct sigaction ignore {};
    // The disposition belongs to the whole process, so it is saved here and put back before the
    // expectations, for the tests that follow.
    struct sigaction saved {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &saved), 0);
    writeAnsweringFake("zenity", "/a.syx\n");
    const auto chosen = choose(request(FileChooserMode::Load, "T", "", {kSysex}, 0));
    // The status 1 cannot be seen by the parent here, so the empty output alone has to make this a
    // cancel, just as the path alone made the call above a choice.
    writeAnsweringFake("zenity", "", 1);
    const auto cancelled = choose(request(FileChooserMode::Load, "T", "", {kSysex}, 0));
    ::sigaction(SIGCHLD, &saved, nullptr);
    EXPECT_EQ(chosen.outcome, FileChooserOutcome::Chosen);
    EXPECT_EQ(chosen.path, "/a.syx");
    EXPECT_EQ(cancelled.outcome, FileChooserOutcome::Cancelled);
}

TEST_F(FakeChooserTest, AnExceptionFromDrawingEndsAndReapsTheChild) {
    writeFake("zenity", "i=0\nwhile [ $i -lt 3000 ]; do i=$((i+1)); sleep 0.01; done");
    // The exception has to reach the caller unchanged, but only after the child is gone. The
    // script would run for about 30 s, so a child that was merely abandoned is still there for the
    // check below.
    EXPECT_THROW(choose(request(FileChooserMode::Load, "T", "", {kSysex}, 0),
                        [] { throw std::runtime_error("window gone"); }),
                 std::runtime_error);
    EXPECT_TRUE(noChildLeft());
}

// A program that has to end (a signal came while the chooser was up) does not wait for the user:
// the chooser is ended and reaped, and the dialog counts as cancelled.
TEST_F(FakeChooserTest, AProgramThatHasToEndEndsTheChooserAsCancelled) {
    // The fake would wait about 30 s, then answer (failing the test).
    writeFake("zenity",
              "i=0\nwhile [ $i -lt 3000 ]; do i=$((i+1)); sleep 0.01; done\n"
              "printf '/late.syx\\n'");
    int draws = 0;
    bool ending = false;
    // The check refers to a local variable, so it has to be cleared before this test returns;
    // otherwise a later dialog would call it with a dangling reference.
    platform::setModalEndCheck([&] { return ending; });
    const auto started = std::chrono::steady_clock::now();
    const auto result = choose(request(FileChooserMode::Load, "T", "", {kSysex}, 0), [&] {
        if (++draws == 2) ending = true;  // the chooser is up by the second round
    });
    const auto took = std::chrono::steady_clock::now() - started;
    platform::setModalEndCheck({});
    EXPECT_EQ(result.outcome, FileChooserOutcome::Cancelled);
    EXPECT_TRUE(result.path.empty());
    // The limit lies below the roughly 30 s the script needs by itself, so staying under it shows
    // that the child was ended early.
    EXPECT_LT(took, std::chrono::seconds(20)) << "the chooser's own end was awaited";
    EXPECT_TRUE(noChildLeft());
}

TEST_F(FakeChooserTest, TheChildGetsNoneOfTheCallersDescriptors) {
    // Stands for the host's X connection: left open in the child it would outlive the host.
    const int inherited = ::open("/dev/null", O_RDONLY);
    // Opened without O_CLOEXEC, so the descriptor would pass through exec into the child unless
    // the chooser closes it.
    ASSERT_GE(inherited, 0);
    // The script looks up the same descriptor number in its own /proc entry and exits with 4 if it
    // is open. It then exits with 5 if a line can be read from standard input, which therefore has
    // to be at its end. Either status would turn the expected choice into a cancel.
    writeFake("zenity", "[ -e /proc/$$/fd/" + std::to_string(inherited) +
                            " ] && exit 4\nread line && exit 5\nprintf '/x\\n'");
    const auto result = choose(request(FileChooserMode::Load, "T", "", {kSysex}, 0));
    ::close(inherited);
    EXPECT_EQ(result.outcome, FileChooserOutcome::Chosen);
}

TEST_F(FakeChooserTest, ANameSavedWithoutExtensionGetsTheDefaultOneAndTheImportOffersIt) {
    for (const std::string program : {"zenity", "kdialog"}) {
        SCOPED_TRACE(program);
        std::filesystem::remove(at("zenity"));
        const std::string folder = at("sounds-" + program);
        std::filesystem::create_directory(folder);
        writeFile("names.txt", folder + "/My Wine Sound\n");
        std::filesystem::remove(at("count"));
        writeUserFake(program);
        // The type without extensions comes second, so the default comes from the first, and the
        // fake lists only what that first filter matches.
        const std::vector<FileChooserType> types{kSysex, {"All files", {}}};

        const auto saved = choose(request(FileChooserMode::Save, "Save", folder, types, 0));
        ASSERT_EQ(saved.outcome, FileChooserOutcome::Chosen);
        // The user's answer had no extension. The completed name does not exist yet, so one dialog
        // is enough.
        EXPECT_EQ(saved.path, folder + "/My Wine Sound.syx");
        // Choosing only returns a path, so the test writes the sound itself, plus a text file that
        // the import filter must leave out.
        writeFile("sounds-" + program + "/My Wine Sound.syx", "sound");
        writeFile("sounds-" + program + "/notes.txt", "text");

        const auto loaded = choose(request(FileChooserMode::Load, "Import", folder, types, 0));
        EXPECT_EQ(readFile("listed.txt"), folder + "/My Wine Sound.syx\n");
        ASSERT_EQ(loaded.outcome, FileChooserOutcome::Chosen);
        EXPECT_EQ(loaded.path, saved.path);
        EXPECT_TRUE(noChildLeft());
    }
}

TEST_F(FakeChooserTest, ACompletedNameThatIsTakenIsAskedForAgainBeforeItIsReplaced) {
    writeUserFake("zenity");
    const std::string taken = dir + "/Pad.syx";
    writeFile("Pad.syx", "the user's pad");
    // The type's extension turns the answer "Pad" into "Pad.syx", the file that already exists.
    // The dialog's own question about replacing covers only the name it was given, hence the
    // second dialog.
    const auto save = request(FileChooserMode::Save, "Save", dir, {kSysex}, 0);

    // The user confirms the completed name in the second dialog (zenity asks about replacing).
    writeFile("names.txt", dir + "/Pad\n" + taken + "\n");
    const auto replaced = choose(save);
    ASSERT_EQ(replaced.outcome, FileChooserOutcome::Chosen);
    EXPECT_EQ(replaced.path, taken);
    // The first dialog starts in the folder and the second on the completed name, so the user
    // confirms exactly the file that would be replaced.
    EXPECT_EQ(readFile("starts.txt"), dir + "/\n" + taken + "\n");

    // Or cancels it: nothing is chosen.
    std::filesystem::remove(at("count"));
    // The fake appends to this file, so the starts of the previous round would otherwise be
    // compared too.
    std::filesystem::remove(at("starts.txt"));
    writeFile("names.txt", dir + "/Pad\n");
    EXPECT_EQ(choose(save).outcome, FileChooserOutcome::Cancelled);
    EXPECT_EQ(readFile("starts.txt"), dir + "/\n" + taken + "\n");

    // A program that answers the bare name for ever is given up on.
    std::filesystem::remove(at("count"));
    std::string bare;
    // Repeating the bare name keeps the fake answering, where the single line above made it cancel
    // at the second dialog.
    for (int i = 0; i < 20; ++i) bare += dir + "/Pad\n";
    writeFile("names.txt", bare);
    EXPECT_EQ(choose(save).outcome, FileChooserOutcome::Cancelled);
    EXPECT_EQ(readFile("Pad.syx"), "the user's pad");
    EXPECT_TRUE(noChildLeft());
}

TEST(DefaultExtension, ASavedNameWithoutOneGetsTheFirstTypesExtension) {
    // The first type has no extensions, so the default comes from the next one that has some.
    auto save = request(FileChooserMode::Save, "Save", "", {{"All", {}}, kSysex, kBank}, 0);
    EXPECT_EQ(platform::defaultExtension(save), "syx");
    const struct {
        const char* path;
        const char* completed;
    } cases[] = {
        {"/a/My Wine Sound", "/a/My Wine Sound.syx"},
        {"/a/My.Wine Sound", "/a/My.Wine Sound.syx"},  // a space after the dot: no extension
        {"/a/Sound.", "/a/Sound..syx"},
        {"/a.b/Sound", "/a.b/Sound.syx"},  // the folder's dot is not the name's
        {"/a/Sound.SYX", "/a/Sound.SYX"},
        {"/a/notes.txt", "/a/notes.txt"},
        {"/a/My Wine.syx", "/a/My Wine.syx"},
        {"/a/folder/", "/a/folder/"},
        {"", ""},
    };
    // A final dot does not count as an extension, so "Sound." gains a second dot. An extension of
    // any type or case is left alone, and an empty path or one ending in a slash has no name to
    // complete.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::withDefaultExtension(c.path, save), c.completed);
    }
    // Loading names an existing file; a type list without extensions has no default.
    auto load = save;
    load.mode = FileChooserMode::Load;
    EXPECT_EQ(platform::withDefaultExtension("/a/Sound", load), "/a/Sound");
    save.types = {{"All", {}}};
    EXPECT_EQ(platform::withDefaultExtension("/a/Sound", save), "/a/Sound");
}

TEST(ScriptedFileChooser, RecordsRequestsAndAnswersInOrderUnderTheSameRules) {
    platform::ScriptedFileChooser chooser;
    chooser.answerPath("/a.syx");
    chooser.answerPath("/much/too/long.syx");
    chooser.answerNoChooserProgram();
    chooser.answerCancel();

    auto r = request(FileChooserMode::Save, "Save", "/start/", {kSysex, kBank}, 9);
    // "/a.syx" takes seven bytes with its terminating zero and fits, while the longer path is
    // refused as a cancel, the same rule the spawning chooser follows.
    r.answerCapacity = 8;
    int draws = 0;
    const auto draw = [&] { ++draws; };
    const auto first = chooser.choose(r, draw);
    EXPECT_EQ(first.outcome, FileChooserOutcome::Chosen);
    EXPECT_EQ(first.path, "/a.syx");
    EXPECT_EQ(chooser.choose(r, draw).outcome, FileChooserOutcome::Cancelled);
    EXPECT_EQ(chooser.choose(r, draw).outcome, FileChooserOutcome::NoChooserProgram);
    EXPECT_EQ(chooser.choose(r, draw).outcome, FileChooserOutcome::Cancelled);
    EXPECT_EQ(chooser.choose(r, {}).outcome, FileChooserOutcome::Cancelled);  // queue empty
    // Four calls passed this callback and the one without a program did not draw; the fifth call
    // passed an empty callback, which is accepted.
    EXPECT_EQ(draws, 3);  // every dialog shown; none when there was no program

    const auto requests = chooser.requests();
    // Every call is recorded, including the refused answer, the missing program and the call with
    // no answers left.
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].mode, FileChooserMode::Save);
    EXPECT_EQ(requests[0].title, "Save");
    EXPECT_EQ(requests[0].initialPath, "/start/");
    ASSERT_EQ(requests[0].types.size(), 2u);
    EXPECT_EQ(requests[0].types[1].name, "Vexa Sound Bank");
    EXPECT_EQ(requests[0].types[1].extensions, Args{"sbk"});
    EXPECT_EQ(requests[0].owner, 9u);
    EXPECT_EQ(requests[0].answerCapacity, 8u);
}

TEST(FileChooserHost, InstalledHostIsUsedAndNullRestoresTheSpawningOne) {
    platform::ScriptedFileChooser scripted;
    platform::setFileChooserHost(&scripted);
    EXPECT_EQ(&platform::fileChooserHost(), &scripted);
    // The installed host is a local object held by address, so it has to be replaced before the
    // test returns.
    platform::setFileChooserHost(nullptr);
    EXPECT_NE(dynamic_cast<platform::SpawningFileChooser*>(&platform::fileChooserHost()), nullptr);
}

}  // namespace
