#include "engine/undo_runs.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/state_folder.h"

using undo_format::FieldReader;
using undo_format::Tag;

namespace {

constexpr const char* recordPrefix = "run-";
constexpr const char* recordSuffix = ".kvu";

// The number of a record file's name, or -1 for any other name.
long long recordNumber(const std::string& name)
{
    const std::string prefix = recordPrefix, suffix = recordSuffix;
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    long long n = 0;
    for (std::size_t i = prefix.size(); i < name.size() - suffix.size(); ++i) {
        if (name[i] < '0' || name[i] > '9' || n > 100000000000000LL) return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

struct NumberedRecord {
    long long number;
    std::string path;
};

// Every record file of the folder, newest first; none while the folder is not private to the user.
std::vector<NumberedRecord> numberedRecords()
{
    std::vector<NumberedRecord> records;
    const std::string folder = undoFolder();
    if (folder.empty()) return records;
    if (const dos::FolderState state = dos::privateFolderState(folder);
        state != dos::FolderState::privateFolder) {
        if (state == dos::FolderState::notPrivate) ignoredAsNotPrivate(folder);
        return records;
    }
    for (const std::string& name : dos::folderNames(folder))
        if (const long long n = recordNumber(name); n >= 0) records.push_back({n, folder + "/" + name});
    std::sort(records.begin(), records.end(),
              [](const NumberedRecord& a, const NumberedRecord& b) { return a.number > b.number; });
    return records;
}

FileFingerprint readPrint(FieldReader& fields, HashKind kind)
{
    FileFingerprint print;
    print.kind = kind;
    print.size = static_cast<long long>(fields.u64());
    print.hash = fields.u64();
    return print;
}

// The file entry numbered so, or nullptr.
UndoFileRecord* fileNumbered(UndoRunRecord& run, std::uint32_t number)
{
    if (run.files.empty() || run.files.back().number != number) {
        for (UndoFileRecord& file : run.files)
            if (file.number == number) return &file;
        return nullptr;
    }
    return &run.files.back();
}

// Applies one entry to what is known of the run; false for an entry that
// does not fit, which then changes nothing (the record is taken to end
// before it). Its fields are read whole before any of them is used.
bool apply(UndoRunRecord& run, Tag tag, const std::string& payload, long long at)
{
    FieldReader fields(payload);
    switch (tag) {
    case Tag::run: {
        UndoRunInfo info;
        info.time = static_cast<long long>(fields.u64());
        info.path = fields.text();
        info.search = fields.text();
        info.replacement = fields.text();
        info.deleting = fields.u32() != 0;
        if (fields.more()) info.folder = fields.text();
        if (fields.ok()) run.info = std::move(info);
        break;
    }
    case Tag::file: {
        UndoFileRecord file;
        file.number = fields.u32();
        file.host = fields.text();
        file.shown = fields.text();
        file.id.device = fields.u64();
        file.id.inode = fields.u64();
        if (fields.more()) {
            const std::uint64_t born = fields.u64();
            file.bornAt = born == undo_format::unknownTime ? -1 : static_cast<long long>(born);
        }
        if (fields.ok()) run.files.push_back(std::move(file));
        break;
    }
    case Tag::change: {
        const std::uint32_t number = fields.u32();
        UndoFileRecord* file = fields.ok() ? fileNumbered(run, number) : nullptr;
        if (!file || file->ready) return false;
        if (file->changes++ == 0) file->changesAt = at;
        break;
    }
    case Tag::ready: {
        const std::uint32_t number = fields.u32();
        const FileFingerprint before = readPrint(fields, run.hashKind);
        const FileFingerprint after = readPrint(fields, run.hashKind);
        const std::uint64_t changes = fields.u64();
        UndoFileRecord* file = fields.ok() ? fileNumbered(run, number) : nullptr;
        if (!file) return false;
        file->before = before;
        file->after = after;
        file->ready = changes == static_cast<std::uint64_t>(file->changes);
        break;
    }
    case Tag::dropped:
    case Tag::restored: {
        const std::uint32_t number = fields.u32();
        UndoFileRecord* file = fields.ok() ? fileNumbered(run, number) : nullptr;
        if (!file) return false;
        (tag == Tag::dropped ? file->dropped : file->restored) = true;
        break;
    }
    case Tag::tooLarge: run.tooLarge = true; break;
    case Tag::broken: run.broken = true; break;
    case Tag::ended: run.ended = true; break;
    case Tag::takenBack: run.takenBack = true; break;
    default: return false;
    }
    return fields.ok();
}

}  // namespace

long UndoRunRecord::filesChanged() const
{
    return static_cast<long>(std::count_if(files.begin(), files.end(),
                                           [](const UndoFileRecord& f) { return f.ready && !f.dropped; }));
}

long UndoRunRecord::changes() const
{
    long n = 0;
    for (const UndoFileRecord& f : files)
        if (f.ready && !f.dropped) n += f.changes;
    return n;
}

long UndoRunRecord::filesToRestore() const
{
    return static_cast<long>(
        std::count_if(files.begin(), files.end(), [](const UndoFileRecord& f) { return f.toRestore(); }));
}

std::string undoFolder()
{
    const std::string& state = stateFolder().path;
    return state.empty() ? std::string() : state + "/undo";
}

bool readUndoRun(const dos::HostFile& file, UndoRunRecord& run)
{
    if (!undo_format::opensRecord(file, &run.hashKind)) return false;
    undo_format::EntryReader entries(file, run.hashKind);
    Tag tag;
    std::string payload;
    bool first = true;
    for (long long at = entries.position(); entries.next(tag, payload); at = entries.position()) {
        // A record begins with its run; anything else is no record of ours.
        if (first && tag != Tag::run) return false;
        if (!apply(run, tag, payload, at)) {
            run.end = at;
            return !first;  // a run that does not read is no record either
        }
        first = false;
        run.end = entries.position();
    }
    return !first;
}

bool recordHoldsAChange(const dos::HostFile& file)
{
    HashKind kind;
    if (!undo_format::opensRecord(file, &kind)) return false;
    undo_format::EntryReader entries(file, kind);
    Tag tag;
    std::string payload;
    // A file's copy back begins only after its ready entry; a run that could
    // not record its changes may have made some.
    while (entries.next(tag, payload))
        if (tag == Tag::ready || tag == Tag::tooLarge || tag == Tag::broken) return true;
    return false;
}

namespace {

// A record file that is passed by, named for the list of kept runs.
void unusableRecord(std::vector<std::string>* unusable, const std::string& path, const char* why)
{
    if (unusable) unusable->push_back(" The record " + path + " " + why);
}

// Records read before, by path: a record only grows at its end or is cut
// back, so one of the same size and time of change reads the same. Opening
// the menu asks for the last run every time; a large record is read once.
struct ReadRecord {
    long long size = -1;
    long long changedAt = -1;
    UndoRunRecord run;
};
std::map<std::string, ReadRecord> readBefore;

}  // namespace

std::vector<UndoRunRecord> keptUndoRuns(const std::function<bool(const UndoRunRecord&)>& enough,
                                        std::vector<std::string>* unusable)
{
    std::vector<UndoRunRecord> runs;
    for (const NumberedRecord& record : numberedRecords()) {
        dos::HostFile file;
        const dos::OwnFile found = dos::openOwnFile(record.path, dos::HostFile::Mode::read, file);
        if (found == dos::OwnFile::notPrivate) ignoredAsNotPrivate(record.path);
        if (found == dos::OwnFile::failed) unusableRecord(unusable, record.path, "cannot be read");
        if (found != dos::OwnFile::opened) continue;
        ReadRecord& known = readBefore[record.path];
        const long long size = file.size(), changedAt = file.changedAt();
        if (known.size != size || known.changedAt != changedAt || changedAt < 0) {
            known = ReadRecord();
            if (!readUndoRun(file, known.run)) {
                readBefore.erase(record.path);
                unusableRecord(unusable, record.path, size == 0 ? "is empty" : "cannot be read");
                continue;
            }
            known.size = size;
            known.changedAt = changedAt;
        }
        UndoRunRecord run = known.run;
        run.recordPath = record.path;
        run.sequence = record.number;
        run.busy = !file.tryLock();
        // A run killed before it changed a file has nothing to take back (the next prune removes its record).
        if (!run.busy && run.canBeUndone() && run.filesChanged() == 0) continue;
        runs.push_back(std::move(run));
        if (enough && enough(runs.back())) break;
    }
    return runs;
}

int createUndoRecord(std::string& path, dos::HostFile& file, const std::string& start)
{
    const std::string folder = undoFolder();
    if (folder.empty() || dos::makePrivateFolder(folder) != 0) return -1;
    const std::vector<NumberedRecord> records = numberedRecords();
    long long number = records.empty() ? 1 : records.front().number + 1;
    // Another process may take the same number at the same moment: the next is tried then.
    for (int tries = 0; tries < 100; ++tries, ++number) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%08lld%s", recordPrefix, number, recordSuffix);
        path = folder + "/" + name;
        file = dos::HostFile(path, dos::HostFile::Mode::createPrivate);
        if (!file.isOpen()) continue;
        if (file.tryLock() && file.append(start, false) == 0) return 0;
        // An empty record would only be named as such: it goes.
        file = dos::HostFile();
        dos::removeHostFile(path);
        return -1;
    }
    return -1;
}

void pruneUndoRuns(long keep)
{
    long kept = 0;
    for (const NumberedRecord& record : numberedRecords()) {
        dos::HostFile file;
        // A record still locked belongs to a run (or an undo) going on now;
        // one that is not a record of ours is not ours to remove.
        if (dos::openOwnFile(record.path, dos::HostFile::Mode::read, file) != dos::OwnFile::opened ||
            !file.tryLock() || !undo_format::opensRecord(file))
            continue;
        if (kept < keep && recordHoldsAChange(file)) {
            ++kept;
            continue;
        }
        dos::removeHostFile(record.path);
    }
}

int appendUndoEntry(dos::HostFile& file, HashKind kind, Tag tag, const std::string& payload, bool sync)
{
    return file.append(undo_format::entry(tag, payload, kind), sync);
}
