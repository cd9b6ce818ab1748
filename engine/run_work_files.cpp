#include "engine/run_work_files.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <set>
#include <vector>

#include "dos/host_file.h"
#include "dos/paths.h"
#include "engine/rewrite_journal.h"
#include "utils/filename.h"

namespace {

// The run's work files still there, by identity. The walk lists a folder as
// it is when it gets there, before it makes a work file in it, but a link can
// lead into such a folder again: the run's own work file is never searched
// (nor counted), let alone rewritten.
std::set<dos::FileId> workFilesLeft;
// The host paths of those the run has removed or moved away: a folder
// listed again may have been listed while one was still there.
std::set<std::string> workFilesGone;
// The DOS names its work files hold, spares too.
std::set<std::string> namesHeld;

struct Spare {
    dos::File* file = nullptr;
    RunWorkFile work;
};
// The newest last. A batch of rewrites needs about as many as it has files;
// more would only leave more of them about while the run goes on.
std::vector<Spare> spares;
constexpr std::size_t sparesKept = 8;

// The spare for the work file spec of folder: one of that name (it stays as
// it is), else one there already (it need not leave the folder), else the
// oldest (its emptying the likeliest done).
std::vector<Spare>::iterator spareFor(const char* spec, const char* folder)
{
    auto best = spares.begin();
    for (auto s = spares.begin(); s != spares.end(); ++s) {
        if (s->work.spec == spec) return s;
        if (s->work.folder == folder && best->work.folder != folder) best = s;
    }
    return best;
}

// The spare goes for good: closed and removed.
void dropSpare(std::vector<Spare>::iterator s)
{
    // Removed while open: its lock marks it as the run's as long as it is there.
    if (removeWorkFile(s->work)) journalDone(s->work.host);
    dos::fclose(s->file);
    forgetWorkFile(s->work.id);
    spares.erase(s);
}

// Work files kept as their files' only complete copies, held open (and so
// locked) until the run ends, the oldest first. Past keptOpenAtMost the
// oldest is closed: a run on a disk that fails every copy would otherwise
// run out of descriptors.
std::deque<dos::File*> keptOpen;
constexpr std::size_t keptOpenAtMost = 64;

void closeKeptWorkFiles()
{
    for (dos::File* file : keptOpen) dos::fclose(file);
    keptOpen.clear();
}

}  // namespace

std::string workFileHostPath(const char* folder, const char* spec)
{
    // The journal learns the real one, links resolved, once the file is there.
    std::string host;
    if (dos::toHostPath(folder, host) != 0 || host.empty()) return "";
    const char* name = std::strrchr(spec, '\\');
    if (host.back() != '/') host += '/';
    return host + (name ? name + 1 : spec);
}

void resetRunWorkFiles()
{
    workFilesLeft.clear();
    workFilesGone.clear();
    namesHeld.clear();
    for (const Spare& s : spares) dos::fclose(s.file);
    spares.clear();
    closeKeptWorkFiles();
    dos::endEmptying();
}

void workFileMade(const dos::FileId& id)
{
    workFilesLeft.insert(id);
}

bool removeWorkFile(const RunWorkFile& work)
{
    dos::FileId id;
    if (dos::fileId(work.spec.c_str(), &id) != 0 || id != work.id || dos::remove(work.spec.c_str()) != 0)
        return false;
    workFilesLeft.erase(work.id);
    workFilesGone.insert(work.host);
    namesHeld.erase(work.spec);
    return true;
}

void workFileNamed(const char* spec)
{
    namesHeld.insert(spec);
}

void workFileNameFreed(const char* spec)
{
    namesHeld.erase(spec);
}

bool nameHeldByRun(const char* spec)
{
    return namesHeld.count(spec) != 0 &&
           std::none_of(spares.begin(), spares.end(), [spec](const Spare& s) { return s.work.spec == spec; });
}

void forgetWorkFile(const dos::FileId& id)
{
    workFilesLeft.erase(id);
}

bool namedLikeWorkFile(const char* name)
{
    constexpr char prefix[] = "KORVEXW.";
    return ::strncasecmp(name, prefix, sizeof prefix - 1) == 0;
}

bool ownWorkFile(const dos::ffblk* found, const char* name, const char* dosDir)
{
    if (!namedLikeWorkFile(name)) return false;
    dos::FileId id;
    if (dos::fileIdFound(found, &id) == 0 && workFilesLeft.count(id) != 0) return true;
    if (workFilesGone.empty()) return false;
    std::string folder;
    if (dos::toHostPath(dosDir, folder) != 0) return false;
    const std::string listed = dos::realHostPath(folder) + "/" + name;
    return workFilesGone.count(listed) != 0 && ::access(listed.c_str(), F_OK) != 0;
}

WorkFileLook lookAtWorkFileName(const dos::ffblk* found, const char* name, const char* dosDir)
{
    if (!namedLikeWorkFile(name)) return WorkFileLook::notWorkFile;
    dos::File* file = dos::fopenfound(found, "rb");
    if (!file) {
        FileName listed;
        std::snprintf(listed.path, sizeof listed.path, "%s", dosDir);
        std::snprintf(listed.name, sizeof listed.name, "%s", name);
        listed.combine();
        file = dos::fopen(listed.spec, "rb");
    }
    if (!file) return WorkFileLook::notWorkFile;  // the walk's own open says why
    // A run makes a work file, then locks it, and writes into it only then;
    // it removes it before the lock goes. So what was empty before the lock
    // was looked at may be one just made, and one whose name is gone after
    // it may be one whose lock has just gone; a file that was not empty, with
    // no lock on it and its name still there, is no live run's work file.
    const bool empty = dos::fseek(file, 0, SEEK_END) == 0 && dos::ftell(file) == 0;
    const bool locked = dos::lockedElsewhere(file);
    std::string host;
    const bool gone = dos::hostPathOf(file, host) != 0;
    dos::fclose(file);
    if (locked || gone) return WorkFileLook::anotherRunsFile;
    return empty ? WorkFileLook::empty : WorkFileLook::notWorkFile;
}

void spareWorkFile(dos::File* file, const RunWorkFile& work)
{
    // From here on the journal knows it as a work file that holds nothing
    // anybody needs: a start after a kill removes it, and says nothing. One
    // the journal cannot be told of goes at once.
    if (journalWorkFile(work.host, work.id) != 0) {
        dos::fclose(file);
        if (removeWorkFile(work)) journalDone(work.host);
        forgetWorkFile(work.id);
        return;
    }
    // Its bytes go at once, on a thread of their own: a disk told of each
    // block freed makes a cut wait for it, which this way the walk does not
    // (its next text is written into an empty file, and cutting that frees
    // nothing). A spare that could not be emptied is cut when it is reused.
    dos::emptyLater(file);
    spares.push_back(Spare{file, work});
    if (spares.size() > sparesKept) dropSpare(spares.begin());
}

dos::File* reuseSpareWorkFile(const char* spec, const char* folder, std::string& host)
{
    if (spares.empty()) return nullptr;
    const auto s = spareFor(spec, folder);
    dos::File* file = s->file;
    dos::finishEmptying(file);
    if (s->work.spec == spec) {
        host = s->work.host;  // its own name, the first free one again
    } else {
        // The journal names it under its new name before the move, by its
        // identity: a kill just after the move leaves nothing unknown, and
        // whatever another file of that name is stays untouched, for it is not
        // the one named. (No work file of the run holds the name: openwork
        // passes those by.)
        const std::string named = workFileHostPath(folder, spec);
        if (named.empty() || journalWorkFile(named, s->work.id) != 0) return nullptr;
        if (dos::renameOpen(file, spec) != 0) {
            journalDone(named);
            if (dos::access(spec, 0) == 0) return nullptr;  // taken: the next name
            dropSpare(s);
            return nullptr;
        }
        if (dos::hostPathOf(file, host) != 0) host = named;
        if (host != named) {
            journalWorkFile(host, s->work.id);
            journalDone(named);
        }
        journalDone(s->work.host);
        workFilesGone.insert(s->work.host);
        namesHeld.erase(s->work.spec);
    }
    spares.erase(s);
    dos::rewind(file);
    return file;
}

void keepWorkFile(dos::File* file)
{
    keptOpen.push_back(file);
    if (keptOpen.size() <= keptOpenAtMost) return;
    dos::fclose(keptOpen.front());
    keptOpen.pop_front();
}

void removeSpareWorkFiles()
{
    while (!spares.empty()) dropSpare(spares.end() - 1);
    closeKeptWorkFiles();
    dos::endEmptying();
}
