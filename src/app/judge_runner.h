#pragma once

#include "perform/timed_events.h"
#include "state/form1.h"
#include "state/window_host.h"

#include <cstdint>
#include <string>
#include <vector>

namespace scorvia {

/// What a headless run ended with.
struct JudgeOutcome {
    bool runFinished = false; ///< the run ended by itself
    std::int32_t endMs = 0;   ///< simulated time when the simulation stopped
};

/// Runs a whole practice run on a simulated clock: the run starts at 0, the run timer ticks at its
/// own intervals between events, each event reaches `ProcessNotes` at its time, and after the last
/// event the ticks go on until the run stops or ten simulated seconds have passed.
JudgeOutcome RunJudge(Form1& f, WindowHost& host, std::vector<TimedNote> events);

/// The judgement of the last run as one JSON object.
std::string JudgeJson(const Form1& f, const JudgeOutcome& outcome);

} // namespace scorvia
