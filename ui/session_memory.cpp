/*
 * Keeps one record of the session in the process and mirrors it to a JSON file. startFromMemory
 * has to run first: it reads the file, settles value by value whether the INI or the remembered
 * choice wins, fills the request and marks the session as started. Until then the remember
 * functions return at once; afterwards they update the record and rewrite the whole file. Reading
 * is tolerant, so an entry of the wrong shape falls back to empty or absent while the others are
 * still used.
 */
#include "session_memory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "dos/host_file.h"
#include "engine/state_folder.h"
#include "path_field.h"
#include "zapp/ztext.h"

namespace session {

namespace {

constexpr const char* fileName = "KORVEXW.state";
// A file of ours is a few kilobytes; anything far larger is not one.
constexpr long long largestFile = 1 << 20;

// The single record behind the public functions. started gates writing, so a file not yet read is
// not replaced by an empty record.
struct Session {
    bool started = false;
    std::optional<StartTexts> startTexts;  // until a dialog ends with OK
    Memory memory;
    bool openMaximized = true;  // the INI's (or the default) OPENMAXIMIZED
};
Session current;

QJsonArray flagsJson(const OptionFlags& flags)
{
    QJsonArray a;
    for (short f : flags) a.append(f);
    return a;
}

// An array of any other length is refused whole, since the flags are known only by position.
// Nonzero numbers become 1; an element that is not a number counts as 0.
std::optional<OptionFlags> flagsFrom(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    if (!v.isArray() || a.size() != int(OptionFlags().size())) return std::nullopt;
    OptionFlags flags{};
    for (std::size_t i = 0; i < flags.size(); ++i) flags[i] = a[qsizetype(i)].toInt() != 0 ? 1 : 0;
    return flags;
}

QStringList listFrom(const QJsonValue& v)
{
    QStringList list;
    for (const QJsonValue& item : v.toArray())
        if (item.isString() && list.size() < historyLength) list.append(item.toString());
    return list;
}

QByteArray toJson(const Memory& m)
{
    QJsonObject o;
    o["paths"] = QJsonArray::fromStringList(m.paths);
    o["searches"] = QJsonArray::fromStringList(m.searches);
    o["replacements"] = QJsonArray::fromStringList(m.replacements);
    if (m.options) o["options"] = flagsJson(*m.options);
    // The maximised state goes out only along with a window rectangle, and fromJson reads it back
    // under the same condition.
    if (m.window) {
        o["window"] = QJsonArray{m.window->x(), m.window->y(), m.window->width(), m.window->height()};
        o["maximized"] = m.maximized;
    }
    QJsonObject ini;
    if (m.iniPath) ini["path"] = *m.iniPath;
    if (m.iniOptions) ini["options"] = flagsJson(*m.iniOptions);
    if (m.iniMaximized) ini["maximized"] = *m.iniMaximized;
    o["ini"] = ini;
    return QJsonDocument(o).toJson();
}

Memory fromJson(const QByteArray& bytes)
{
    Memory m;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject()) return m;
    const QJsonObject o = doc.object();
    m.paths = listFrom(o["paths"]);
    m.searches = listFrom(o["searches"]);
    m.replacements = listFrom(o["replacements"]);
    m.options = flagsFrom(o["options"]);
    const QJsonArray w = o["window"].toArray();
    // toInt gives 0 for anything that is not a number, so a damaged width or height fails this
    // test too. x and y may be negative.
    if (w.size() == 4 && w[2].toInt() > 0 && w[3].toInt() > 0) {
        m.window = QRect(w[0].toInt(), w[1].toInt(), w[2].toInt(), w[3].toInt());
        m.maximized = o["maximized"].toBool();
    }
    const QJsonObject ini = o["ini"].toObject();
    if (ini["path"].isString()) m.iniPath = ini["path"].toString();
    m.iniOptions = flagsFrom(ini["options"]);
    if (ini["maximized"].isBool()) m.iniMaximized = ini["maximized"].toBool();
    return m;
}

// Removing the value before prepending moves a repeat to the front instead of listing it twice: a,
// b, c with c entered again becomes c, a, b.
void putFirst(QStringList& list, const QString& value)
{
    list.removeAll(value);
    list.prepend(value);
    while (list.size() > historyLength) list.removeLast();
}

void save()
{
    if (current.started) writeMemory(current.memory);
}

}  // namespace

// The order here is also the order in the file and must match the indexes in setOptionFlags;
// swapping two entries would give old files another meaning.
OptionFlags optionFlags(const engine::Options& o)
{
    return {o.ignorecase, o.deleting, o.y, o.testmode, o.recurse, o.names, o.regex};
}

void setOptionFlags(engine::Options& o, const OptionFlags& f)
{
    o.ignorecase = f[0];
    o.deleting = f[1];
    o.y = f[2];
    o.testmode = f[3];
    o.recurse = f[4];
    o.names = f[5];
    o.regex = f[6];
}

std::string memoryFile()
{
    const StateFolder& folder = stateFolder();
    return folder.path.empty() ? "" : folder.path + "/" + fileName;
}

Memory readMemory()
{
    const std::string path = memoryFile();
    if (path.empty()) return {};
    dos::HostFile file;
    const dos::OwnFile found = dos::openOwnFile(path, dos::HostFile::Mode::read, file);
    if (found == dos::OwnFile::notPrivate) ignoredAsNotPrivate(path);
    if (found != dos::OwnFile::opened) return {};
    // The mask keeps the group and other bits: 0600 gives 0 and passes, 0640 leaves 040 and is
    // refused.
    dos::HostFacts facts;
    // Nobody else may even read it: it holds what the user searched for.
    if (file.facts(&facts) != 0 || (facts.mode & 077) != 0) {
        ignoredAsNotPrivate(path);
        return {};
    }
    std::string bytes;
    // The size is tested first, so an oversized file is never loaded.
    if (file.size() > largestFile || !file.readAll(bytes)) return {};
    return fromJson(QByteArray::fromStdString(bytes));
}

bool writeMemory(const Memory& memory)
{
    const std::string path = memoryFile();
    if (path.empty()) return false;
    // The temporary file sits beside the real one because rename cannot cross file systems; the
    // process id keeps two running sessions from sharing it.
    const std::string temporary = path + ".new-" + std::to_string(::getpid());
    ::unlink(temporary.c_str());  // one a killed session of this process id left
    {
        dos::HostFile file(temporary, dos::HostFile::Mode::createPrivate);
        if (!file.isOpen() || file.append(toJson(memory).toStdString(), true) != 0) {
            ::unlink(temporary.c_str());
            return false;
        }
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The new name on the disk too.
    const int folder = ::open(stateFolder().path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The rename has already taken effect, so failing to open or sync the folder does not turn the
    // result into false.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void startFromMemory(engine::RunRequest& request, bool openMaximized)
{
    Memory m = readMemory();
    const bool dosNames = request.options.dosnames != 0;
    const QString iniPath = ztext::fromBytes(pathfield::openingText(request.params));
    // Taken before setOptionFlags changes the request, because these must be the INI's own values
    // when they are stored below.
    const OptionFlags iniOptions = optionFlags(request.options);

    // Each value: the INI's when it changed since (or was never seen), else the remembered one.
    if (!m.paths.isEmpty() && m.iniPath == iniPath)
        pathfield::storeTyped(ztext::toBytes(m.paths.first()), request.params, dosNames);
    else
        pathfield::storeTyped(ztext::toBytes(iniPath), request.params, dosNames);
    // The last search and replacement wait for the dialog (startTexts):
    // a run that rewrites files is never started from them unseen. The list
    // keeps an emptied replacement too, so that the next session starts empty.
    if (!m.searches.isEmpty()) current.startTexts = StartTexts{m.searches.first(), m.replacements.value(0)};
    // Decided flag by flag. If the INI gave 0 last time and gives 0 now, a remembered 1 wins; if
    // it went from 0 to 1, the 1 stands whatever was remembered. With no earlier INI flags on
    // record, the INI's are all kept.
    if (m.options) {
        OptionFlags flags = iniOptions;
        for (std::size_t i = 0; i < flags.size(); ++i)
            if (m.iniOptions && (*m.iniOptions)[i] == iniOptions[i]) flags[i] = (*m.options)[i];
        setOptionFlags(request.options, flags);
    }
    // An absent iniMaximized compares unequal to either bool, so a first session takes the INI's
    // choice.
    if (m.iniMaximized != openMaximized) m.maximized = openMaximized;  // the INI's choice again

    // The INI's present values become the baseline for the next session's comparison. They reach
    // the file with the next save, not here.
    m.iniPath = iniPath;
    m.iniOptions = iniOptions;
    m.iniMaximized = openMaximized;
    current.started = true;
    current.openMaximized = openMaximized;
    current.memory = m;
}

const std::optional<StartTexts>& startTexts()
{
    return current.startTexts;
}

bool remembering()
{
    return current.started;
}

const Memory& memory()
{
    return current.memory;
}

void rememberParameters(const QString& path, const QString& search, const QString& replacement,
                        const engine::Options& options)
{
    if (!current.started) return;
    current.startTexts.reset();  // the record holds the user's own now
    putFirst(current.memory.paths, path);
    putFirst(current.memory.searches, search);
    putFirst(current.memory.replacements, replacement);
    current.memory.options = optionFlags(options);
    save();
}

// An invalid rectangle leaves the last good place and size in the record while the maximised state
// is still updated.
void rememberWindow(const QRect& normal, bool maximized)
{
    if (!current.started) return;
    if (normal.isValid()) current.memory.window = normal;
    current.memory.maximized = maximized;
    save();
}

// Without a remembered window the INI's choice decides, even if maximized has been set in the
// record.
bool opensMaximized()
{
    return current.memory.window ? current.memory.maximized : current.openMaximized;
}

// Clears started as well, so the remember functions do nothing until startFromMemory runs again.
// The file on disk stays.
void forgetMemory()
{
    current = {};
}

}  // namespace session
