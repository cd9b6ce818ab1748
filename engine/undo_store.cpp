#include "engine/undo_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zstd.h>

#include <cerrno>
#include <map>
#include <string_view>
#include <utility>

#include "dos/error.h"
#include "engine/state_folder.h"

using undo_format::FieldReader;
using undo_format::Tag;

namespace undo_store {

namespace {

constexpr long long twoGigabytes = 2LL << 30;
long long storeLimit = twoGigabytes;

// How long a process waits for another that is writing the store.
constexpr int busyMilliseconds = 10000;

constexpr const char* schema = R"(
CREATE TABLE IF NOT EXISTS runs(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    time INTEGER NOT NULL,
    path BLOB NOT NULL,
    search BLOB NOT NULL,
    replacement BLOB NOT NULL,
    deleting INTEGER NOT NULL,
    folder BLOB NOT NULL,
    hash_kind INTEGER NOT NULL,
    moved_over INTEGER NOT NULL,
    ended INTEGER NOT NULL DEFAULT 0,
    too_large INTEGER NOT NULL DEFAULT 0,
    broken INTEGER NOT NULL DEFAULT 0,
    taken_back INTEGER NOT NULL DEFAULT 0,
    synced INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS files(
    run INTEGER NOT NULL REFERENCES runs(id) ON DELETE CASCADE,
    number INTEGER NOT NULL,
    host BLOB NOT NULL,
    shown BLOB NOT NULL,
    device INTEGER NOT NULL,
    inode INTEGER NOT NULL,
    born INTEGER,
    before_size INTEGER NOT NULL DEFAULT 0,
    before_hash INTEGER NOT NULL DEFAULT 0,
    after_size INTEGER NOT NULL DEFAULT 0,
    after_hash INTEGER NOT NULL DEFAULT 0,
    changes INTEGER NOT NULL DEFAULT 0,
    replaced INTEGER NOT NULL DEFAULT 0,
    bytes INTEGER NOT NULL DEFAULT 0,
    ready INTEGER NOT NULL DEFAULT 0,
    dropped INTEGER NOT NULL DEFAULT 0,
    restored INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY(run, number)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS changes(
    run INTEGER NOT NULL,
    file INTEGER NOT NULL,
    seq INTEGER NOT NULL,
    place INTEGER NOT NULL,
    line INTEGER NOT NULL,
    old BLOB NOT NULL,
    new BLOB NOT NULL,
    packed INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY(run, file, seq),
    FOREIGN KEY(run, file) REFERENCES files(run, number) ON DELETE CASCADE) WITHOUT ROWID;
)";

// The open store of this process.
struct Store {
    std::string path;  // the database's
    pid_t pid = 0;     // the process that opened it: a forked child opens its own
    sqlite3* db = nullptr;
    bool refused = false;     // not private, or not to be opened: left alone
    bool notPrivate = false;  // a file of it is not private to the user (named once)
    dos::HostFile locks;      // undo.lock, to look at runs' locks (never locks anything itself)
    std::map<const char*, sqlite3_stmt*> prepared;  // by their SQL text
};
Store store;

std::string lockPath(const std::string& database)
{
    return database.substr(0, database.size() - std::string("undo.db").size()) + "undo.lock";
}

// Records a failure of the store in the DOS error, for the message that names it.
bool failed(int code)
{
    dos::setDoserrno(code == SQLITE_FULL ? dos::Error::diskFull : dos::Error::writeFault);
    return false;
}

void closeStore()
{
    if (store.pid == ::getpid()) {
        for (auto& [sql, statement] : store.prepared) sqlite3_finalize(statement);
        if (store.db) sqlite3_close(store.db);
    }
    // A forked child leaves its parent's connection alone: it is not its own to use or close.
    store = Store{};
}

// Whether a file of the store may be used: absent, or a plain file of the
// user's that nobody else may read or write. Another's is named once.
bool privateOrAbsent(const std::string& path)
{
    dos::HostFile file;
    const dos::OwnFile found = dos::openOwnFile(path, dos::HostFile::Mode::read, file);
    if (found == dos::OwnFile::absent) return true;
    dos::HostFacts facts;
    if (found == dos::OwnFile::opened && file.facts(&facts) == 0 && (facts.mode & 077) == 0) return true;
    if (found != dos::OwnFile::failed) {
        ignoredAsNotPrivate(path);
        store.notPrivate = true;
    }
    return false;
}

// privateOrAbsent for a file SQLite has open, looked at without opening it.
bool privateByName(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0) return true;
    ignoredAsNotPrivate(path);
    store.notPrivate = true;
    return false;
}

// Opens, or makes, a private file of the store, without following a link.
dos::OwnFile openPrivate(const std::string& path, dos::HostFile& file, bool& made)
{
    made = false;
    for (int tries = 0; tries < 3; ++tries) {
        const dos::OwnFile found = dos::openOwnFile(path, dos::HostFile::Mode::readWrite, file);
        if (found != dos::OwnFile::absent) return found;
        // Another process may make it at the same moment: it is opened then.
        if (dos::openOwnFile(path, dos::HostFile::Mode::createPrivate, file) == dos::OwnFile::opened) {
            made = true;
            return dos::OwnFile::opened;
        }
    }
    return dos::OwnFile::failed;
}

// Puts the folder's names on the disk. The store's own step, outside the
// barriers of the copy back.
bool syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

bool execute(const char* sql)
{
    return sqlite3_exec(store.db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The layout of the tables this program reads and writes.
constexpr int layout = 1;

// Brings a store an earlier build made up to this layout, inside the
// transaction that makes the tables: its changes got a column for packed
// texts (none of theirs is packed).
bool upToDate()
{
    sqlite3_stmt* statement = nullptr;
    int version = 0;
    if (sqlite3_prepare_v2(store.db, "PRAGMA user_version", -1, &statement, nullptr) != SQLITE_OK)
        return false;
    if (sqlite3_step(statement) == SQLITE_ROW) version = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    if (version >= layout) return true;
    // Without the column, a statement naming it does not prepare.
    const bool hasPacked =
        sqlite3_prepare_v2(store.db, "SELECT packed FROM changes", -1, &statement, nullptr) == SQLITE_OK;
    sqlite3_finalize(statement);
    if (!hasPacked && !execute("ALTER TABLE changes ADD COLUMN packed INTEGER NOT NULL DEFAULT 0"))
        return false;
    return execute(("PRAGMA user_version = " + std::to_string(layout)).c_str());
}

// Puts the database in WAL mode, which lasts in the file. A process making
// the store at the same moment may hold it a little: the change is tried
// again for as long as a busy store is waited for.
bool walMode()
{
    for (int waited = 0; waited <= busyMilliseconds; waited += 50) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(store.db, "PRAGMA journal_mode=WAL", -1, &statement, nullptr) != SQLITE_OK)
            return false;
        const bool wal =
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0) != nullptr &&
            std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) == "wal";
        sqlite3_finalize(statement);
        if (wal) return true;
        sqlite3_sleep(50);
    }
    return false;
}

// Makes a new store at path whole, in WAL mode and with its tables, under a
// name of its own, and links it into place: a process opening the store
// never finds it empty, half made or in another mode. One another process
// linked first is taken as it is. false when none is there.
bool makeStore(const std::string& path)
{
    const std::string made = path + ".new-" + std::to_string(::getpid());
    const auto removeMade = [&made] {
        for (const char* end : {"", "-journal", "-wal", "-shm"}) dos::removeHostFile(made + end);
    };
    removeMade();  // what a killed process of this number left
    dos::HostFile file;
    if (dos::openOwnFile(made, dos::HostFile::Mode::createPrivate, file) != dos::OwnFile::opened)
        return false;
    sqlite3* db = nullptr;
    const auto run = [&db](const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    bool whole = sqlite3_open_v2(made.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) ==
                     SQLITE_OK &&
                 run("BEGIN") && run(schema) &&
                 run(("PRAGMA user_version = " + std::to_string(layout)).c_str()) && run("COMMIT") &&
                 run("PRAGMA journal_mode=WAL");
    // Closed, it holds everything in its one file.
    whole = sqlite3_close(db) == SQLITE_OK && whole && file.sync() == 0;
    const bool linked = whole && (::link(made.c_str(), path.c_str()) == 0 || errno == EEXIST);
    removeMade();
    return linked;
}

// Opens the store of the state folder's database at path; false when it is
// not to be used.
bool openStore(const std::string& path)
{
    const std::string folder = path.substr(0, path.rfind('/'));
    for (const std::string& name : {path, path + "-wal", path + "-shm", lockPath(path)})
        if (!privateOrAbsent(name)) return false;
    dos::HostFile database;
    bool madeDatabase = false, madeLocks = false;
    dos::OwnFile found = dos::openOwnFile(path, dos::HostFile::Mode::readWrite, database);
    if (found == dos::OwnFile::absent) {
        if (!makeStore(path)) return false;
        madeDatabase = true;
        found = dos::openOwnFile(path, dos::HostFile::Mode::readWrite, database);
    }
    if (found != dos::OwnFile::opened ||
        openPrivate(lockPath(path), store.locks, madeLocks) != dos::OwnFile::opened)
        return false;
    dos::FileId opened, named;
    if (database.id(&opened) != 0) return false;
    // Closed before SQLite opens the file: closing a descriptor of it later
    // would take away the locks SQLite holds on it in this process.
    database = dos::HostFile();
    // The new names must last a crash as well as what goes into them.
    if ((madeDatabase || madeLocks) && !syncFolder(folder)) return false;
    // The folder is the user's own and private: nobody else can put another
    // file under the name between the look above and this open.
    if (sqlite3_open_v2(path.c_str(), &store.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) !=
            SQLITE_OK ||
        dos::hostFileId(path, &named) != 0 || named != opened)
        return false;
    sqlite3_busy_timeout(store.db, busyMilliseconds);
    if (!walMode() || !execute("PRAGMA synchronous=NORMAL") || !execute("PRAGMA foreign_keys=ON") ||
        !execute("BEGIN IMMEDIATE"))
        return false;
    if (!execute(schema) || !upToDate() || !execute("COMMIT")) {
        execute("ROLLBACK");
        return false;
    }
    // SQLite makes them with the database's permissions; checked all the
    // same, by their names only: a descriptor of ours closed would take away
    // SQLite's locks on them.
    return privateByName(path + "-wal") && privateByName(path + "-shm");
}

sqlite3* database()
{
    const std::string path = databasePath();
    if (store.pid == ::getpid() && store.path == path && !path.empty())
        return store.refused ? nullptr : store.db;
    closeStore();
    store.path = path;
    store.pid = ::getpid();
    if (path.empty() || !openStore(path)) {
        if (store.db) sqlite3_close(store.db);
        store.db = nullptr;
        store.refused = true;
        return nullptr;
    }
    return store.db;
}

// One prepared statement of the store, kept for the next use; reset when done with.
class Query {
public:
    explicit Query(const char* sql)
    {
        sqlite3* db = database();
        if (!db) return;
        sqlite3_stmt*& kept = store.prepared[sql];
        if (!kept &&
            sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &kept, nullptr) != SQLITE_OK) {
            kept = nullptr;
            return;
        }
        statement_ = kept;
    }
    ~Query()
    {
        if (!statement_) return;
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& bind(int at, long long value)
    {
        if (statement_) ok_ = ok_ && sqlite3_bind_int64(statement_, at, value) == SQLITE_OK;
        return *this;
    }
    Query& bind(int at, std::string_view bytes)
    {
        if (statement_)
            ok_ = ok_ && sqlite3_bind_blob64(statement_, at, bytes.data(), bytes.size(), SQLITE_TRANSIENT) ==
                             SQLITE_OK;
        return *this;
    }
    // The next row; false at the end or on a failure (then failedStep()).
    bool row()
    {
        if (!statement_ || !ok_) return false;
        const int code = sqlite3_step(statement_);
        if (code == SQLITE_ROW) return true;
        if (code != SQLITE_DONE) {
            ok_ = false;
            failed(code);
        }
        return false;
    }
    // Runs a statement that gives no rows; false when it failed.
    bool run()
    {
        row();
        return ok();
    }
    bool ok() const { return statement_ && ok_; }
    long long integer(int column) const { return sqlite3_column_int64(statement_, column); }
    std::string bytes(int column) const
    {
        const void* data = sqlite3_column_blob(statement_, column);
        const int size = sqlite3_column_bytes(statement_, column);
        return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
                    : std::string();
    }
    bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

private:
    sqlite3_stmt* statement_ = nullptr;
    bool ok_ = true;
};

// A write transaction; rolled back unless committed. A durable one is on the
// disk when commit() returns.
class Transaction {
public:
    explicit Transaction(bool durable) : durable_(durable)
    {
        if (!database()) return;
        if (durable_ && !execute("PRAGMA synchronous=FULL")) return;
        begun_ = execute("BEGIN IMMEDIATE");
    }
    ~Transaction()
    {
        if (begun_) execute("ROLLBACK");
        if (durable_ && store.db) execute("PRAGMA synchronous=NORMAL");
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool begun() const { return begun_; }
    bool commit()
    {
        if (!begun_) return false;
        const int code = sqlite3_exec(store.db, "COMMIT", nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) return failed(code);
        begun_ = false;
        return true;
    }

private:
    bool durable_;
    bool begun_ = false;
};

long long asStored(std::uint64_t value)
{
    return static_cast<long long>(value);
}

// Which texts of a change are kept as zstd frames.
constexpr long long oldPacked = 1, newPacked = 2;

// A record's text as it is kept: a zstd frame where that is smaller (long
// records; a short line gains nothing), else the text itself. bit goes into
// packed for a frame.
std::string packed(const std::string& text, long long bit, long long& packs)
{
    constexpr std::size_t worthTrying = 64;
    if (text.size() < worthTrying) return text;
    std::string frame(ZSTD_compressBound(text.size()), '\0');
    const std::size_t size = ZSTD_compress(frame.data(), frame.size(), text.data(), text.size(), 3);
    if (ZSTD_isError(size) || size >= text.size()) return text;
    frame.resize(size);
    packs |= bit;
    return frame;
}

// The text of a kept frame; false for one that does not give back a whole record.
bool unpacked(std::string& kept)
{
    const unsigned long long size = ZSTD_getFrameContentSize(kept.data(), kept.size());
    if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN || size > undo_format::maxPayload)
        return false;
    std::string text(static_cast<std::size_t>(size), '\0');
    const std::size_t got = ZSTD_decompress(text.data(), text.size(), kept.data(), kept.size());
    if (ZSTD_isError(got) || got != text.size()) return false;
    kept = std::move(text);
    return true;
}

// One entry applied to the run, as the record file's reader applies it:
// false for one that does not fit (its fields short, its file unknown).
bool apply(long long run, const Entry& entry)
{
    FieldReader fields(entry.payload);
    switch (entry.tag) {
    case Tag::file: {
        const std::uint32_t number = fields.u32();
        const std::string host = fields.text(), shown = fields.text();
        const std::uint64_t device = fields.u64(), inode = fields.u64();
        const std::uint64_t born = fields.more() ? fields.u64() : undo_format::unknownTime;
        if (!fields.ok()) return false;
        Query insert("INSERT INTO files(run, number, host, shown, device, inode, born) "
                     "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        insert.bind(1, run).bind(2, number).bind(3, host).bind(4, shown);
        insert.bind(5, asStored(device)).bind(6, asStored(inode));
        if (born != undo_format::unknownTime) insert.bind(7, asStored(born));
        return insert.run();
    }
    case Tag::change: {
        const std::uint32_t number = fields.u32();
        const std::uint64_t place = fields.u64(), line = fields.u64();
        const std::string oldText = fields.text(), newText = fields.text();
        if (!fields.ok()) return false;
        long long packs = 0;
        const std::string oldBytes = packed(oldText, oldPacked, packs),
                          newBytes = packed(newText, newPacked, packs);
        // Its place among the file's changes is the count so far; a file
        // whose changes are complete takes no more.
        Query insert("INSERT INTO changes(run, file, seq, place, line, old, new, packed) "
                     "SELECT run, number, changes, ?3, ?4, ?5, ?6, ?7 FROM files "
                     "WHERE run = ?1 AND number = ?2 AND ready = 0");
        insert.bind(1, run).bind(2, number).bind(3, asStored(place)).bind(4, asStored(line));
        if (!insert.bind(5, oldBytes).bind(6, newBytes).bind(7, packs).run() ||
            sqlite3_changes(store.db) != 1)
            return false;
        Query count(
            "UPDATE files SET changes = changes + 1, bytes = bytes + ?3 WHERE run = ?1 AND number = ?2");
        return count.bind(1, run).bind(2, number).bind(3, asStored(oldBytes.size() + newBytes.size())).run();
    }
    case Tag::ready: {
        const std::uint32_t number = fields.u32();
        const std::uint64_t beforeSize = fields.u64(), beforeHash = fields.u64();
        const std::uint64_t afterSize = fields.u64(), afterHash = fields.u64();
        const std::uint64_t changes = fields.u64();
        const std::uint64_t replaced = fields.more() ? fields.u64() : 0;
        if (!fields.ok()) return false;
        // Complete only with every change it counts: a record cut short is not.
        Query update("UPDATE files SET before_size = ?3, before_hash = ?4, after_size = ?5, after_hash = ?6, "
                     "replaced = ?7, ready = (changes = ?8) WHERE run = ?1 AND number = ?2");
        update.bind(1, run).bind(2, number).bind(3, asStored(beforeSize)).bind(4, asStored(beforeHash));
        update.bind(5, asStored(afterSize)).bind(6, asStored(afterHash)).bind(7, asStored(replaced));
        return update.bind(8, asStored(changes)).run() && sqlite3_changes(store.db) == 1;
    }
    case Tag::dropped:
    case Tag::restored: {
        const std::uint32_t number = fields.u32();
        if (!fields.ok()) return false;
        Query update(entry.tag == Tag::dropped
                         ? "UPDATE files SET dropped = 1 WHERE run = ?1 AND number = ?2"
                         : "UPDATE files SET restored = 1 WHERE run = ?1 AND number = ?2");
        return update.bind(1, run).bind(2, number).run() && sqlite3_changes(store.db) == 1;
    }
    case Tag::tooLarge: return Query("UPDATE runs SET too_large = 1 WHERE id = ?1").bind(1, run).run();
    case Tag::broken: return Query("UPDATE runs SET broken = 1 WHERE id = ?1").bind(1, run).run();
    case Tag::ended: return Query("UPDATE runs SET ended = 1 WHERE id = ?1").bind(1, run).run();
    case Tag::takenBack: return Query("UPDATE runs SET taken_back = 1 WHERE id = ?1").bind(1, run).run();
    default: return false;
    }
}

HashKind kindOf(long long stored)
{
    return stored == static_cast<long long>(HashKind::fnv) ? HashKind::fnv : HashKind::xxh3;
}

FileFingerprint printOf(const Query& q, int column, HashKind kind)
{
    FileFingerprint print;
    print.kind = kind;
    print.size = q.integer(column);
    print.hash = static_cast<std::uint64_t>(q.integer(column + 1));
    return print;
}

// The run's files into run.
bool readFiles(long long number, UndoRunRecord& run)
{
    Query files("SELECT number, host, shown, device, inode, born, before_size, before_hash, after_size, "
                "after_hash, changes, replaced, ready, dropped, restored FROM files WHERE run = ?1 "
                "ORDER BY number");
    files.bind(1, number);
    while (files.row()) {
        UndoFileRecord file;
        file.number = static_cast<std::uint32_t>(files.integer(0));
        file.host = files.bytes(1);
        file.shown = files.bytes(2);
        file.id.device = static_cast<std::uint64_t>(files.integer(3));
        file.id.inode = static_cast<std::uint64_t>(files.integer(4));
        file.bornAt = files.isNull(5) ? -1 : files.integer(5);
        file.before = printOf(files, 6, run.hashKind);
        file.after = printOf(files, 8, run.hashKind);
        file.changes = static_cast<long>(files.integer(10));
        file.replaced = static_cast<long>(files.integer(11));
        file.ready = files.integer(12) != 0;
        file.dropped = files.integer(13) != 0;
        file.restored = files.integer(14) != 0;
        run.files.push_back(std::move(file));
    }
    return files.ok();
}

// A fresh look at undo.lock of this process, for the locks of runs.
dos::HostFile* lockFile()
{
    return database() && store.locks.isOpen() ? &store.locks : nullptr;
}

// The store's looks for files that are not there (SQLite's, for its
// journals) leave errno set: what a caller reads of errno afterwards is its
// own failure's.
class ErrnoKept {
public:
    ErrnoKept() : saved_(errno) {}
    ~ErrnoKept() { errno = saved_; }
    ErrnoKept(const ErrnoKept&) = delete;
    ErrnoKept& operator=(const ErrnoKept&) = delete;

private:
    int saved_;
};

}  // namespace

std::string databasePath()
{
    const std::string& state = stateFolder().path;
    return state.empty() ? std::string() : state + "/undo.db";
}

bool usable()
{
    const ErrnoKept errnoKept;
    return database() != nullptr;
}

bool leftAsNotPrivate()
{
    const ErrnoKept errnoKept;
    return !usable() && store.notPrivate;
}

long long addRun(const UndoRunInfo& info, HashKind kind, bool movedOver, dos::HostFile& lock)
{
    const ErrnoKept errnoKept;
    Transaction t(false);
    if (!t.begun()) return 0;
    Query insert("INSERT INTO runs(time, path, search, replacement, deleting, folder, hash_kind, moved_over) "
                 "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    insert.bind(1, info.time).bind(2, info.path).bind(3, info.search).bind(4, info.replacement);
    insert.bind(5, info.deleting ? 1 : 0).bind(6, info.folder).bind(7, static_cast<long long>(kind));
    if (!insert.bind(8, movedOver ? 1 : 0).run()) return 0;
    const long long number = sqlite3_last_insert_rowid(store.db);
    // Taken before the run is there for others to see: no prune can take it for a killed run's.
    lock = dos::HostFile();
    if (dos::openOwnFile(lockPath(store.path), dos::HostFile::Mode::readWrite, lock) !=
            dos::OwnFile::opened ||
        !lock.tryLockByte(number) || !t.commit()) {
        lock = dos::HostFile();
        return 0;
    }
    return number;
}

int storeEntries(long long run, const std::vector<Entry>& entries, bool durable)
{
    const ErrnoKept errnoKept;
    Transaction t(durable);
    if (!t.begun()) return -1;
    for (const Entry& entry : entries)
        if (!apply(run, entry)) return -1;
    return t.commit() ? 0 : -1;
}

int makeDurable(long long run)
{
    const ErrnoKept errnoKept;
    Transaction t(true);
    // A write of its own: an empty transaction would put nothing on the disk.
    if (!t.begun() || !Query("UPDATE runs SET synced = synced + 1 WHERE id = ?1").bind(1, run).run())
        return -1;
    return t.commit() ? 0 : -1;
}

bool openLogForSync(dos::HostFile& log)
{
    const ErrnoKept errnoKept;
    log = dos::HostFile();
    // A sync of any descriptor of the log puts down what SQLite wrote through its own.
    return database() &&
           dos::openOwnFile(store.path + "-wal", dos::HostFile::Mode::read, log) == dos::OwnFile::opened;
}

std::string storeFolder()
{
    const std::string path = databasePath();
    return path.empty() ? path : path.substr(0, path.rfind('/'));
}

int forgetFiles(long long run)
{
    const ErrnoKept errnoKept;
    Transaction t(false);
    if (!t.begun() || !Query("DELETE FROM files WHERE run = ?1").bind(1, run).run()) return -1;
    return t.commit() ? 0 : -1;
}

int removeRun(long long run)
{
    const ErrnoKept errnoKept;
    Transaction t(false);
    if (!t.begun() || !Query("DELETE FROM runs WHERE id = ?1").bind(1, run).run()) return -1;
    return t.commit() ? 0 : -1;
}

std::vector<long long> storedRuns()
{
    const ErrnoKept errnoKept;
    std::vector<long long> numbers;
    Query runs("SELECT id FROM runs ORDER BY id DESC");
    while (runs.row()) numbers.push_back(runs.integer(0));
    return numbers;
}

bool readRun(long long number, UndoRunRecord& run)
{
    const ErrnoKept errnoKept;
    Query q("SELECT time, path, search, replacement, deleting, folder, hash_kind, moved_over, ended, "
            "too_large, broken, taken_back FROM runs WHERE id = ?1");
    if (!q.bind(1, number).row()) return false;
    run = UndoRunRecord();
    run.sequence = number;
    run.info.time = q.integer(0);
    run.info.path = q.bytes(1);
    run.info.search = q.bytes(2);
    run.info.replacement = q.bytes(3);
    run.info.deleting = q.integer(4) != 0;
    run.info.folder = q.bytes(5);
    run.hashKind = kindOf(q.integer(6));
    run.movedOver = q.integer(7) != 0;
    run.ended = q.integer(8) != 0;
    run.tooLarge = q.integer(9) != 0;
    run.broken = q.integer(10) != 0;
    run.takenBack = q.integer(11) != 0;
    return readFiles(number, run);
}

bool forEachRun(const std::function<bool(UndoRunRecord&)>& each)
{
    const ErrnoKept errnoKept;
    if (!database()) return false;
    for (const long long number : storedRuns()) {
        UndoRunRecord run;
        if (!readRun(number, run)) continue;  // removed meanwhile
        run.busy = runBusy(number);
        if (each(run)) break;
    }
    return true;
}

bool runBusy(long long number)
{
    const ErrnoKept errnoKept;
    dos::HostFile* locks = lockFile();
    return locks && locks->byteLocked(number);
}

bool lockRun(long long number, dos::HostFile& lock)
{
    const ErrnoKept errnoKept;
    lock = dos::HostFile();
    if (!database() ||
        dos::openOwnFile(lockPath(store.path), dos::HostFile::Mode::readWrite, lock) !=
            dos::OwnFile::opened ||
        !lock.tryLockByte(number)) {
        lock = dos::HostFile();
        return false;
    }
    return true;
}

struct Changes::Query : undo_store::Query {
    using undo_store::Query::Query;
};

Changes::Changes(long long run, std::uint32_t file) : query_(nullptr)
{
    const ErrnoKept errnoKept;
    query_ =
        new Query("SELECT place, old, new, packed FROM changes WHERE run = ?1 AND file = ?2 ORDER BY seq");
    query_->bind(1, run).bind(2, file);
}

Changes::~Changes()
{
    delete query_;
}

bool Changes::next(long long& place, std::string& oldBytes, std::string& newBytes)
{
    const ErrnoKept errnoKept;
    if (!query_->row()) return false;
    place = query_->integer(0);
    oldBytes = query_->bytes(1);
    newBytes = query_->bytes(2);
    const long long packs = query_->integer(3);
    return ((packs & oldPacked) == 0 || unpacked(oldBytes)) &&
           ((packs & newPacked) == 0 || unpacked(newBytes));
}

long long runBytes(long long run)
{
    const ErrnoKept errnoKept;
    Query q("SELECT COALESCE(SUM(bytes), 0) FROM files WHERE run = ?1");
    return q.bind(1, run).row() ? q.integer(0) : 0;
}

void prune(long keep, long long limit)
{
    const ErrnoKept errnoKept;
    sqlite3* db = database();
    if (!db) return;
    // Runs going on are neither counted nor removed.
    sqlite3_create_function(
        db, "run_busy", 1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* context, int, sqlite3_value** values) {
            sqlite3_result_int(context, runBusy(sqlite3_value_int64(values[0])) ? 1 : 0);
        },
        nullptr, nullptr);
    Transaction t(false);
    if (!t.begun()) return;
    // A run holds a change when a file of it got ready, or when it could not
    // record what it changed; the newest such runs are kept while they are
    // within keep and their changes within the limit (the newest always).
    Query remove(R"(
        DELETE FROM runs WHERE id IN (
            SELECT id FROM (
                SELECT id, holds,
                    SUM(holds) OVER newest AS place,
                    SUM(CASE WHEN holds THEN bytes ELSE 0 END) OVER newest AS total
                FROM (SELECT r.id AS id,
                          (r.too_large OR r.broken OR
                           EXISTS(SELECT 1 FROM files f WHERE f.run = r.id AND f.ready)) AS holds,
                          (SELECT COALESCE(SUM(f.bytes), 0) FROM files f WHERE f.run = r.id) AS bytes
                      FROM runs r WHERE NOT run_busy(r.id))
                WINDOW newest AS (ORDER BY id DESC ROWS UNBOUNDED PRECEDING))
            WHERE NOT holds OR place > ?1 OR (place > 1 AND total > ?2)))");
    if (remove.bind(1, keep).bind(2, limit).run()) t.commit();
}

long long sizeLimit()
{
    return storeLimit;
}

void setSizeLimit(long long bytes)
{
    storeLimit = bytes;
}

}  // namespace undo_store
