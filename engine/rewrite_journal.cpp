#include "engine/rewrite_journal.h"

#include <chrono>
#include <ctime>
#include <set>
#include <unistd.h>

#include "dos/error.h"
#include "dos/host_file.h"
#include "engine/journal_lines.h"
#include "engine/state_folder.h"

namespace {

// Recovery finds journals by this ending alone, so journalOpen must go on giving it to the names
// it makes.
constexpr char journalSuffix[] = ".journal";

// This process's journal, made at its first rewrite.
struct OpenJournal {
    dos::HostFile file;
    std::string path;
    bool tried = false;
    bool problemSaid = false;
    std::set<std::string> pending;  // the work files named and not yet done
    std::string failure;            // why it could not be written last
};
OpenJournal journal;

// This process's journal, made when first needed; false when there can be none.
bool journalOpen()
{
    if (journal.file.isOpen()) return true;
    if (journal.tried) return false;
    journal.tried = true;
    const StateFolder& folder = stateFolder();
    if (folder.path.empty()) {
        journal.failure = folder.problem;
        return false;
    }
    const long long stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    journal.path =
        folder.path + "/rewrite-" + std::to_string(::getpid()) + "-" + std::to_string(stamp) + journalSuffix;
    journal.file = dos::HostFile(journal.path, dos::HostFile::Mode::createPrivate);
    if (!journal.file.isOpen() || !journal.file.tryLock()) {
        journal.failure = dos::errorText(dos::doserrno());
        journal.file = dos::HostFile();
        journal.path.clear();
        return false;
    }
    return true;
}

// Adds a line to the journal; 0, or -1 with the failure kept.
int write(const std::string& line)
{
    if (!journalOpen()) return -1;
    if (journal.file.append(line, false) == 0) return 0;
    journal.failure = dos::errorText(dos::doserrno());
    return -1;
}

// Now, as the file systems stamp a file they make: their clock runs up to a
// tick behind the precise one, and a file made after this moment must never
// seem made before it.
long long coarseNow()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

}  // namespace

int journalNewWorkFile(const std::string& work)
{
    if (write(journal_lines::newWorkFileLine(work, coarseNow())) != 0) return -1;
    journal.pending.insert(work);
    return 0;
}

int journalWorkFile(const std::string& work, const dos::FileId& id)
{
    if (write(journal_lines::workFileLine(work, id)) != 0) return -1;
    journal.pending.insert(work);
    return 0;
}

int journalCopyBack(const CopyBackEntry& e)
{
    return write(journal_lines::copyBackLine(e));
}

std::string journalFailure()
{
    return journal.failure.empty() ? dos::errorText(dos::doserrno()) : journal.failure;
}

void addJournalTo(dos::SyncBarrier& barrier)
{
    if (!journal.file.isOpen()) return;
    barrier.add(journal.file);
    // Its own name as well: a journal lost from its folder in a crash would
    // leave the interrupted copies back unknown at the next start.
    barrier.addFolder(stateFolder().path);
}

void journalDone(const std::string& work)
{
    if (!journal.file.isOpen()) return;
    if (journal.file.append(journal_lines::doneLine(work), false) == 0) journal.pending.erase(work);
}

void endJournal()
{
    if (!journal.file.isOpen()) {
        // One that could not be made is tried again by the next run.
        journal.tried = false;
        return;
    }
    if (!journal.pending.empty()) return;
    dos::removeHostFile(journal.path);
    journal.file = dos::HostFile();
    journal.path.clear();
    journal.tried = false;
}

void abandonJournal()
{
    journal.file = dos::HostFile();
    journal.path.clear();
    journal.tried = false;
    journal.pending.clear();
    journal.failure.clear();
    journal.problemSaid = false;
}

const std::string& ownJournalPath()
{
    return journal.path;
}

std::string journalProblemOnce()
{
    if (journal.problemSaid) return "";
    const StateFolder& folder = stateFolder();
    // Without a folder nothing is rewritten, and each file says why.
    if (folder.path.empty()) return "";
    journal.problemSaid = true;
    if (!folder.problem.empty())
        return "The journal of updates is kept in " + folder.path + " (" + folder.problem +
               "): it does not outlast " + folder.lasts;
    return "";
}
