// How one step of a run ended, for the step above it to act on: from a
// record's editing through the file scan and the walk up to the run.
#pragma once

namespace engine {

// The run goes on; its walk stops (the run's closing lines still come); or the
// run stops at once.
enum class [[nodiscard]] StepOutcome{goOn, stopWalk, stopRun};

// Why a step stopped, kept beside its outcome.
enum class StopReason {
    none,
    cancelled,       // the user chose Cancel
    listRefused,     // the list refused a line: memory ran out, oom() has run
    noMatchingFile,  // no file matches the pattern in the folder searched
    invalidPath,     // the folder to walk could not be made current
    recordTooLong,   // a change would make a record longer than a record can be
    noWorkFile,      // no work file could be made
    folderLost,      // the walk could not change back to a folder it came from
    runStopped,      // the run was stopped already (engine::runStopped())
    userStopped,     // the user asked the run to stop (engine::stopByUser())
};

struct [[nodiscard]] Step {
    StepOutcome outcome = StepOutcome::goOn;
    StopReason reason = StopReason::none;

    static constexpr Step goOn() { return {}; }
    static constexpr Step stopWalk(StopReason why) { return {StepOutcome::stopWalk, why}; }
    static constexpr Step stopRun(StopReason why) { return {StepOutcome::stopRun, why}; }

    constexpr bool goesOn() const { return outcome == StepOutcome::goOn; }
    constexpr bool stopsRun() const { return outcome == StepOutcome::stopRun; }
};

}  // namespace engine
