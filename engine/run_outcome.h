// Whether a run did all it was asked to, for the console's exit status: a run
// that found nothing may say so only when it looked at everything.
#pragma once

// Whether the last run, or the recovery before it, left something undone that
// its list names: a folder not searched, a file not opened or not read to its
// end, a file not updated, a line too long to be a record, a record the search
// pattern gave up on, an update recovery could not complete
// (engine::recoveryFailed()).
bool runIncomplete();
