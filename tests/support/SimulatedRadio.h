#pragma once

#include "rig/RigLinkSettings.h"
#include "tests/support/CatsimControl.h"
#include "tests/support/Files.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarvex::test {

// The simulated FT-991 (catsim) behind a real rigctld on a free port, started through tarvex-simradio
// for one test and stopped with it; nothing is left running even when the test process dies.
class SimulatedRadio {
public:
    struct Options {
        std::string radio; // catsim's radio ("ic7300", ...), behind rigctld with its model; "": FT-991
        bool vfoArguments = false; // rigctld --vfo
        // More rigctld options, after the launcher's own (a later -C wins): "-C", "timeout=2000".
        std::vector<std::string> rigctldOptions;
        // rigctld with the model's own timeout, retries and cache, as operators run it; otherwise it waits
        // 0.5 s for the radio without retries and caches nothing.
        bool rigctldDefaults = false;
    };

    // Starts both; raises std::runtime_error when they do not come up.
    SimulatedRadio() : SimulatedRadio(Options{}) {}
    explicit SimulatedRadio(Options options);
    ~SimulatedRadio();
    SimulatedRadio(const SimulatedRadio&) = delete;
    SimulatedRadio& operator=(const SimulatedRadio&) = delete;

    int Port() const { return port_; }
    // Where the pty link, control socket and trace live; removed when the radio stops.
    const std::string& Directory() const { return dir_; }
    // Settings that point the rig link at this radio.
    RigLinkSettings LinkSettings(int pollMs = 100) const;

    // Operator actions at the radio. Each raises std::runtime_error unless catsim answers "ok".
    void Dial(char vfo, int hz);       // vfo 'A' or 'B'
    void SelectVfo(char vfo);          // the receiving VFO
    void SetMode(char vfo, char mode); // the radio's mode code, as in MD0: '2' USB, 'C' DATA-USB
    void SetSplit(bool on);
    void SetPower(int watts);
    void SetSilent(bool silent);          // stop answering CAT commands
    void SetReplyDelay(int milliseconds); // answer slowly
    // Gaps: answer a CAT command ("FT", as in the trace without its terminator) as the radio answers one it
    // cannot carry out, or not at all. Each adds to its list; "none" clears it.
    void Refuse(const std::string& command);
    void Ignore(const std::string& command);
    // "freqA=14074000 freqB=14074000 vfo=A txvfo=A split=off modeA=2 modeB=2 power=050"
    std::string State();
    // One value of State(): StateValue("freqB") -> "14074000".
    std::string StateValue(const std::string& key);

    // The CAT commands catsim received so far, in order, each with its ';'; bytes outside printable ASCII
    // appear as \xNN.
    std::vector<std::string> TraceCommands() const;

    void KillRigctld();
    void StartRigctld();
    // The radio switched off and on: a new catsim with its starting state, on a new terminal behind the
    // same link path; its trace goes on in the same file.
    void KillRadio();
    void StartRadio();

private:
    void Launch(const Options& options);
    void Shutdown();
    std::string Control(const std::string& line);
    void ControlOk(const std::string& line);
    std::string LauncherCommand(const std::string& line);
    std::string ReadLauncherLine(int timeoutMs);

    int port_ = 0;
    std::optional<TemporaryFolder> folder_;
    std::string dir_;
    pid_t launcher_ = -1;
    int launcherInput_ = -1;
    int launcherOutput_ = -1;
    std::string pendingOutput_;
    std::optional<CatsimControl> control_;
};

} // namespace tarvex::test
