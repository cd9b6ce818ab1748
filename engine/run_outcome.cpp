/*
 * Folds the stored recovery flag and five of the counters into one verdict.
 */
#include "engine/run_outcome.h"

#include "engine/run_state.h"

bool runIncomplete()
{
    const engine::RunCounters& c = engine::counters();
    return engine::recoveryFailed() || c.skippeddirs > 0 || c.unreadfiles > 0 || c.notupdated > 0 ||
           c.cutshort > 0 || c.gaveupfiles > 0;
}
