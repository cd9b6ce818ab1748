#include "engine/run_outcome.h"

#include "engine/file_scan.h"
#include "engine/search_run.h"

std::int16_t recoveryfailed = 0;

bool runIncomplete()
{
    return recoveryfailed || skippeddirs > 0 || unreadfiles > 0 || notupdated > 0 || cutshort > 0 ||
           gaveupfiles > 0;
}
