#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvex {

// The reads a radio cannot do: what the rig server refuses (rigctld's RPRT -n, flrig's fault) or leaves
// unanswered, by read. Such a read is that value's failure, never the link's. A read unanswered once, or
// refused twice within RestMs, rests: it is asked again only after RestMs, so that an unsupported command
// costs neither CAT time nor a stream of errors (rigctld retries a refused command at the radio and waits the
// radio's timeout for each try of an unanswered one, and every other client waits with it). An answer
// between two refusals does not clear them: right after a refusal rigctld may answer the same read from its
// cache, with the value from before.
// Times are in ms on one steady clock.
class ReadGaps {
public:
    static constexpr int RestMs = 60000;

    // Whether the read may be asked at nowMs.
    bool MayAsk(const std::string& read, std::int64_t nowMs) const;
    // Whether the read's last answer was a failure: its value is not known.
    bool Failing(const std::string& read) const;
    // Whether the radio refused or left unanswered a read that it has, at its last answer, or one is
    // suspected.
    bool Any() const;

    void Answered(const std::string& read);
    // The server says the radio has no such read at all (rigctld's "not available" or "not implemented",
    // as for the VFO in use on CI-V radios): it costs no CAT, so it is a fact of the radio, not a gap to
    // show.
    void Unavailable(const std::string& read, std::int64_t nowMs);
    void Refused(const std::string& read, std::string reason, std::int64_t nowMs);
    void Unanswered(const std::string& read, std::string reason, std::int64_t nowMs);

    // What the radio does not tell, one reason per failing read; nothing when all reads work.
    std::optional<std::string> Describe() const;

    // Another radio, perhaps: everything is asked again.
    void Forget() { gaps_.clear(); }
    // The whole radio stopped answering: what it left unanswered meanwhile says nothing of single reads.
    void ForgetUnanswered();
    // The read was waiting for the radio when the link went: it may be one the radio leaves unanswered, or
    // the radio may have gone. It is asked again as a read that failed, without resting.
    void Suspect(const std::string& read) { gaps_[read].suspect = true; }
    // Whether the read failed at its last answer or is suspected.
    bool Doubtful(const std::string& read) const;

private:
    struct Gap {
        std::string reason;
        bool failing = false;
        bool unavailable = false;
        bool unanswered = false;
        bool suspect = false;
        std::vector<std::int64_t> refusedAtMs; // within the last RestMs
        std::optional<std::int64_t> restingUntilMs;
    };

    Gap& Fail(const std::string& read, std::string reason, bool unavailable);

    std::map<std::string, Gap, std::less<>> gaps_;
};

} // namespace tarvex
