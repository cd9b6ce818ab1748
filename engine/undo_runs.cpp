#include "engine/undo_runs.h"

#include <algorithm>

#include "engine/state_folder.h"
#include "engine/undo_store.h"

using undo_format::FieldReader;
using undo_format::Tag;

namespace {

constexpr const char* recordPrefix = "run-";
constexpr const char* recordSuffix = ".kvu";

// The number of a record file's name, or -1 for any other name.
long long recordNumber(const std::string& name)
{
    const std::string prefix = recordPrefix, suffix = recordSuffix;
    // Sizes are compared with <= so that at least one character is left between prefix and suffix:
    // "run-.kvu" is refused here, while "run-00000012.kvu" goes on and gives 12.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    long long n = 0;
    for (std::size_t i = prefix.size(); i < name.size() - suffix.size(); ++i) {
        // The limit is tested before the multiplication, so n never passes 1000000000000009 and
        // cannot overflow, however many digits the name has.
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
    // The file added last is tried first, which spares a search through all files for each change
    // entry of a run that records one file after another.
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

namespace {

// A record file that is passed by, named for the list of kept runs.
void unusableRecord(std::vector<std::string>* unusable, const std::string& path, const char* why)
{
    if (unusable) unusable->push_back(" The record " + path + " " + why);
}

// The entries of the record after its run, up to its last whole one.
std::vector<undo_store::Entry> entriesAfterRun(const dos::HostFile& file, const UndoRunRecord& run)
{
    std::vector<undo_store::Entry> entries;
    undo_format::EntryReader reader(file, run.hashKind);
    undo_store::Entry entry;
    bool first = true;
    while (reader.position() < run.end && reader.next(entry.tag, entry.payload)) {
        if (!first) entries.push_back(entry);
        first = false;
    }
    return entries;
}

// Moves one record file into the store: stored whole and on the disk before
// the file goes. A run killed before it changed a file takes no slot: its
// record just goes.
void moveOver(const NumberedRecord& record, std::vector<std::string>* unusable)
{
    dos::HostFile file;
    const dos::OwnFile found = dos::openOwnFile(record.path, dos::HostFile::Mode::read, file);
    if (found == dos::OwnFile::notPrivate) ignoredAsNotPrivate(record.path);
    if (found == dos::OwnFile::failed) unusableRecord(unusable, record.path, "cannot be read");
    // A record still locked is written by a run of an earlier program going on now.
    if (found != dos::OwnFile::opened || !file.tryLock()) return;
    UndoRunRecord run;
    if (!readUndoRun(file, run)) {
        unusableRecord(unusable, record.path, file.size() == 0 ? "is empty" : "cannot be read");
        return;
    }
    if (!run.canBeUndone() || run.filesChanged() > 0) {
        dos::HostFile lock;
        const long long number = undo_store::addRun(run.info, run.hashKind, true, lock);
        if (number == 0) return;
        if (undo_store::storeEntries(number, entriesAfterRun(file, run), true) != 0) {
            undo_store::removeRun(number);
            return;
        }
    }
    dos::removeHostFile(record.path);
}

// The record files of earlier programs moved into the store, oldest first,
// so that the store numbers them in their order; those left are named newest
// first, as the runs are listed.
void moveOldRecords(std::vector<std::string>* unusable)
{
    if (!undo_store::usable()) return;
    std::vector<NumberedRecord> records = numberedRecords();
    std::vector<std::string> left;
    for (auto record = records.rbegin(); record != records.rend(); ++record) moveOver(*record, &left);
    if (unusable) unusable->insert(unusable->end(), left.rbegin(), left.rend());
}

}  // namespace

std::vector<UndoRunRecord> keptUndoRuns(const std::function<bool(const UndoRunRecord&)>& enough,
                                        std::vector<std::string>* unusable)
{
    moveOldRecords(unusable);
    std::vector<UndoRunRecord> runs;
    const bool read = undo_store::forEachRun([&runs, &enough](UndoRunRecord& run) {
        // A run killed before it changed a file has nothing to take back (the next prune removes it).
        if (!run.busy && run.canBeUndone() && run.filesChanged() == 0) return false;
        runs.push_back(std::move(run));
        return enough && enough(runs.back());
    });
    if (!read && unusable && !undo_store::databasePath().empty() && !undo_store::leftAsNotPrivate())
        unusableRecord(unusable, undo_store::databasePath(), "cannot be read");
    return runs;
}

void pruneUndoRuns(long keep)
{
    moveOldRecords(nullptr);
    undo_store::prune(keep, undo_store::sizeLimit());
}
