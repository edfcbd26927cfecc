/*
 * Brings a JACK client up in a fixed order and takes it down in reverse. open() stores the name
 * first because the guards' messages use it, then opens, registers ports, installs the callback
 * and activates; a failure after the client exists goes through close(). The client pointer is the
 * shared state: null makes close() do nothing and connect() fail.
 */
#include "tools/synthsim/JackMidiClient.h"

#include "tools/synthsim/JackGuards.h"

namespace synthsim {

bool JackMidiClient::open(const std::string& name, JackProcessCallback process, void* arg,
                          std::string& error) {
    name_ = name;
    jack_status_t status{};
    {
        JackCallGuard guard(jackCallName("jack_client_open()", name_));
        client = jack_client_open(name.c_str(),
                                  static_cast<jack_options_t>(JackNoStartServer | JackUseExactName),
                                  &status);
    }
    // The status is a set of bit flags printed as one decimal number: 17 is JackFailure (1) plus
    // JackServerFailed (16).
    if (client == nullptr) {
        error = "cannot open JACK client " + name + " (status " +
                std::to_string(static_cast<int>(status)) + ")";
        return false;
    }
    {
        JackCallGuard guard(jackCallName("jack_port_register()", name_));
        in = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        out = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    }
    bool ready =
        in != nullptr && out != nullptr && jack_set_process_callback(client, process, arg) == 0;
    if (ready) {
        JackCallGuard guard(jackCallName("jack_activate()", name_));
        ready = jack_activate(client) == 0;
    }
    if (!ready) {
        error = "cannot set up the ports of JACK client " + name;
        close();
        return false;
    }
    error.clear();
    return true;
}

void JackMidiClient::close() {
    if (client == nullptr) return;
    {
        JackCallGuard guard(jackCallName("jack_deactivate()", name_));
        jack_deactivate(client);
    }
    {
        JackCallGuard guard(jackCallName("jack_client_close()", name_));
        jack_client_close(client);
    }
    // The ports went with the client, so their pointers are cleared too; a second close() then
    // returns at once.
    client = nullptr;
    in = out = nullptr;
}

bool JackMidiClient::connect(const std::string& otherPort) {
    if (client == nullptr) return false;
    jack_port_t* other = jack_port_by_name(client, otherPort.c_str());
    if (other == nullptr) return false;
    // jack_connect() wants the source first, so the other port's direction decides both our port
    // and the argument order.
    const bool sends = (jack_port_flags(other) & JackPortIsOutput) != 0;
    const char* own = jack_port_name(sends ? in : out);
    JackCallGuard guard(jackCallName("jack_connect()", name_));
    // JACK returns nonzero for a pair that is already connected, so repeating a connection gives
    // false.
    return (sends ? jack_connect(client, otherPort.c_str(), own)
                  : jack_connect(client, own, otherPort.c_str())) == 0;
}

}  // namespace synthsim
