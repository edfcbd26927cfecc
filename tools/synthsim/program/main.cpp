// synthsim: the simulated synthesizer (the rack or a keyboard model) as a program, for trying the
// editors by hand. It opens
// a JACK client, connects the ports it is told to, prints one line per message it handles and
// runs until interrupted.

#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tools/synthsim/SynthSim.h"

namespace {

const char kUsage[] =
    "usage: synthsim [options]\n"
    "  --name NAME        JACK client name (default \"synthsim\")\n"
    "  --model N          model byte: 0 the rack (default), 1 the Vexa61 or Tavik76\n"
    "                     keyboard, 2 the Vexa76 keyboard\n"
    "  --id N             SysEx device id, 0-127 (default 0)\n"
    "  --no-ack           do not acknowledge dumps, parameter messages and commands\n"
    "  --status-replies   acknowledge sound slot writes with the status message 47\n"
    "  --mode MODE        answer (default), nak, reject or silent\n"
    "  --delay MS         answer this many milliseconds late (default 0)\n"
    "  --connect PORT     connect a JACK port: an output to our input, an input to our output\n"
    "                     (may be given more than once)\n"
    "  --quiet            print nothing per message\n";

// The whole text must be one decimal number within low to high: "12x" fails because parsing stops
// before the end, and empty text fails as no number. A number out of range is still stored in
// value (200 for an id limit of 127), so callers must not use value after false.
bool parseNumber(std::string_view text, long low, long high, long& value) {
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && last == end && value >= low && value <= high;
}

// The match is exact and case-sensitive; on false, mode keeps what it held.
bool parseMode(std::string_view text, synthsim::ReplyMode& mode) {
    using synthsim::ReplyMode;
    const std::pair<std::string_view, ReplyMode> modes[] = {{"answer", ReplyMode::Answer},
                                                            {"nak", ReplyMode::Nak},
                                                            {"reject", ReplyMode::Reject},
                                                            {"silent", ReplyMode::Silent}};
    for (const auto& [name, value] : modes) {
        if (text == name) {
            mode = value;
            return true;
        }
    }
    return false;
}

// The first bytes of a message in hexadecimal, with its length when it is longer.
std::string describe(const SysexBytes& bytes) {
    constexpr std::size_t kShown = 16;
    std::string text;
    // Room for two hex digits, the space and the terminating zero.
    char hex[4];
    for (std::size_t i = 0; i < bytes.size() && i < kShown; ++i) {
        std::snprintf(hex, sizeof hex, "%02X ", static_cast<unsigned>(bytes[i]));
        text += hex;
    }
    // A message of exactly 16 bytes is shown whole without a suffix; one of 20 bytes shows 16 and
    // then "... (20 bytes)".
    if (bytes.size() > kShown) text += "... (" + std::to_string(bytes.size()) + " bytes)";
    return text;
}

// The numbers are long because parseNumber() writes through a long reference; main() narrows id
// and model only after their ranges have been checked.
struct Options {
    std::string name = "synthsim";
    long id = 0;
    long model = 0;
    bool ack = true;
    bool statusReplies = false;
    synthsim::ReplyMode mode = synthsim::ReplyMode::Answer;
    long delayMs = 0;
    std::vector<std::string> connections;
    bool quiet = false;
};

// Returns 0 when the arguments are good, else the exit code (after printing why).
int parseArguments(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // Only a look ahead: the branches that use the value step i past it themselves. An option
        // whose value is missing matches none of them and ends in the last else as a bad argument.
        const std::string_view value = hasValue ? argv[i + 1] : "";
        bool good = true;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            // Negative marks help as a wanted stop, which main() turns into exit code 0; returning
            // 0 here would let the program go on and open the client.
            return -1;
        } else if (arg == "--no-ack") {
            options.ack = false;
        } else if (arg == "--status-replies") {
            options.statusReplies = true;
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--name" && hasValue && !value.empty()) {
            options.name = value;
            ++i;
        } else if (arg == "--id" && hasValue) {
            good = parseNumber(value, 0, 127, options.id);
            ++i;
        } else if (arg == "--model" && hasValue) {
            good = parseNumber(value, 0, 2, options.model);
            ++i;
        } else if (arg == "--mode" && hasValue) {
            good = parseMode(value, options.mode);
            ++i;
        } else if (arg == "--delay" && hasValue) {
            good = parseNumber(value, 0, 600000, options.delayMs);
            ++i;
        } else if (arg == "--connect" && hasValue) {
            // Ports collect here in the order given, and main() connects them once the client is
            // open.
            options.connections.emplace_back(value);
            ++i;
        } else {
            good = false;
        }
        if (!good) {
            // Branches that read a value have already moved i, so "--id 200" reports "200", while
            // a lone "--id" at the end reports "--id".
            std::fprintf(stderr, "synthsim: bad argument \"%s\"\n%s", argv[i], kUsage);
            return 2;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int code = parseArguments(argc, argv, options); code != 0) return code < 0 ? 0 : code;

    // The signals that end the program are taken by sigwait below, never by a handler; every
    // thread started from here on inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The constructor opens the JACK client and starts the worker, so the signal mask has to be
    // set before this line. The casts lose nothing, as id is 0-127 and model 0-2 by now.
    synthsim::SynthSim sim(options.name, static_cast<std::uint8_t>(options.id),
                           static_cast<std::uint8_t>(options.model));
    if (!sim.ok()) {
        std::fprintf(stderr, "synthsim: %s\n", sim.error().c_str());
        return 1;
    }
    synthsim::SynthDevice& device = sim.device();
    device.setAck(options.ack);
    device.setStatusReplies(options.statusReplies);
    device.setReplyMode(options.mode);
    sim.setReplyDelay(std::chrono::milliseconds(options.delayMs));
    if (!options.quiet) {
        // Runs on the worker thread, not on main's, and captures nothing, so it depends on no
        // local of main().
        sim.setListener([](const SysexBytes& message, synthsim::Outcome outcome,
                           const std::vector<SysexBytes>& replies) {
            std::printf("<- %s: %s\n", describe(message).c_str(),
                        std::string(synthsim::outcomeName(outcome)).c_str());
            for (const SysexBytes& reply : replies) std::printf("-> %s\n", describe(reply).c_str());
            // Flushed per message so that the lines show up at once even when stdout is a pipe or
            // a file, where output is otherwise held in a buffer.
            std::fflush(stdout);
        });
    }
    // Connecting comes after the switches, the delay and the listener are set, so the first
    // message from a port named here already meets them. One failed connection ends the program,
    // and leaving main() closes the client again.
    for (const std::string& port : options.connections) {
        if (!sim.connect(port)) {
            std::fprintf(stderr, "synthsim: cannot connect %s\n", port.c_str());
            return 1;
        }
    }
    // The model name is a string_view, which need not end in a zero, so it is copied into a string
    // for %s.
    std::printf("synthsim: %s, model byte %ld, device id %ld on %s and %s\n",
                std::string(device.model().name).c_str(), options.model, options.id,
                sim.inPort().c_str(), sim.outPort().c_str());
    std::fflush(stdout);

    int signal = 0;
    // Blocks the main thread until SIGINT or SIGTERM is pending, while the JACK and worker threads
    // do the work. Returning then destroys sim, which closes the JACK client before it stops the
    // engine.
    sigwait(&stopSignals, &signal);
    return 0;
}
