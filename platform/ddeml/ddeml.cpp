// The DDE client calls. Instances, string handles and conversations live in
// tables of this process; handles are their keys. The one server is our
// Program Manager, one per conversation.
//
// A callback may call back into the library (end a conversation, even the
// instance), so no table entry is held across a call of a callback.
#include "ddeml/ddeml.h"

#include <strings.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "progman/menu_dirs.h"
#include "progman/program_manager.h"

namespace {

// Routes client calls through one set of static tables, where instance ids, string handles and
// conversations are looked up by number. DdeInitialize makes the id that the string and connection
// calls need. DdeConnect ties a new ProgramManager to that id, and DdeClientTransaction passes
// command text to it. Failures are mostly kept as the instance's last error, which DdeGetLastError
// hands out once. Notices to the client go through notify, which runs the callback inside the
// library call that caused them.
constexpr const char* kProgman = "PROGMAN";
constexpr std::size_t kMaxStringHandle = 255;

struct Instance {
    PFNCALLBACK callback = nullptr;
    DWORD flags = 0;
    UINT lastError = DMLERR_NO_ERROR;
};

struct StringHandle {
    DWORD instance = 0;
    std::string text;
};

struct Conversation {
    DWORD instance = 0;
    std::unique_ptr<kvw::progman::ProgramManager> server;
};

struct Tables {
    std::map<DWORD, Instance> instances;
    std::map<std::uintptr_t, StringHandle> strings;
    std::map<std::uintptr_t, Conversation> conversations;
    // The counters start at 1 because 0 is taken: it marks an unset instance id, and as a pointer
    // it is the null handle. They only count up, so a stale handle doesn't come to name a newer
    // entry.
    DWORD nextInstance = 1;
    std::uintptr_t nextString = 1;
    std::uintptr_t nextConversation = 1;
};

Tables& tables()
{
    static Tables t;
    return t;
}

Instance* findInstance(DWORD id)
{
    auto found = tables().instances.find(id);
    return found == tables().instances.end() ? nullptr : &found->second;
}

const StringHandle* findString(DWORD instance, HSZ hsz)
{
    auto found = tables().strings.find(reinterpret_cast<std::uintptr_t>(hsz));
    // A handle made by another instance counts as unknown, so one instance can't read or free
    // another's strings.
    if (found == tables().strings.end() || found->second.instance != instance) return nullptr;
    return &found->second;
}

void setError(DWORD instance, UINT error)
{
    if (Instance* inst = findInstance(instance)) inst->lastError = error;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first, so the length passed to strncasecmp stays inside both views,
    // which need not end in a NUL.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Names a conversation may ask for: the null handle stands for any name.
bool namesProgman(DWORD instance, HSZ hsz)
{
    if (hsz == nullptr) return true;
    const StringHandle* name = findString(instance, hsz);
    // A freed or foreign handle matches nothing, unlike the null handle. Since
    // DdeCreateStringHandle gives null for empty text, connecting with an empty name also means
    // any name.
    return name != nullptr && sameNameIgnoringCase(name->text, kProgman);
}

// Doesn't look for an equal text: the same name twice gives two handles, each freed on its own.
// May throw std::bad_alloc, which callers must catch before it reaches the client.
HSZ newString(DWORD instance, std::string text)
{
    std::uintptr_t id = tables().nextString++;
    tables().strings[id] = StringHandle{instance, std::move(text)};
    return reinterpret_cast<HSZ>(id);
}

// Calls an instance's callback unless its flags ask to skip that type.
void notify(DWORD instance, UINT type, HCONV conv, HSZ hsz1, HSZ hsz2, DWORD data1)
{
    const Instance* inst = findInstance(instance);
    if (inst == nullptr) return;
    // XTYP_ERROR has no skip flag, so it is delivered whatever the flags say.
    if ((type == XTYP_REGISTER && (inst->flags & CBF_SKIP_REGISTRATIONS)) ||
        (type == XTYP_UNREGISTER && (inst->flags & CBF_SKIP_UNREGISTRATIONS)) ||
        (type == XTYP_DISCONNECT && (inst->flags & CBF_SKIP_DISCONNECTS)))
        return;
    // Copied out first, because the callback may erase the instance that inst points to.
    PFNCALLBACK callback = inst->callback;
    callback(type, 0, conv, hsz1, hsz2, nullptr, data1, 0);
}

// XTYP_REGISTER or XTYP_UNREGISTER for our one service, with string handles
// that live for the length of the call.
void notifyService(DWORD instance, UINT type)
{
    HSZ service = newString(instance, kProgman);
    // For instance 1 this is "PROGMAN(1)".
    HSZ specific = newString(instance, std::string(kProgman) + "(" + std::to_string(instance) + ")");
    notify(instance, type, nullptr, service, specific, 0);
    // Erased by key, so nothing goes wrong if the callback has already freed these handles.
    tables().strings.erase(reinterpret_cast<std::uintptr_t>(service));
    tables().strings.erase(reinterpret_cast<std::uintptr_t>(specific));
}

void reportLowMemory(DWORD instance)
{
    // Set before the callback runs, so that a callback asking DdeGetLastError already finds it.
    setError(instance, DMLERR_LOW_MEMORY);
    notify(instance, XTYP_ERROR, nullptr, nullptr, nullptr, DMLERR_LOW_MEMORY);
}

}  // namespace

UINT DdeInitialize(LPDWORD instance, PFNCALLBACK callback, DWORD flags, DWORD)
{
    if (instance == nullptr || *instance != 0 || callback == nullptr) return DMLERR_INVALIDPARAMETER;
    DWORD id = tables().nextInstance++;
    try {
        tables().instances[id] = Instance{callback, flags, DMLERR_NO_ERROR};
        *instance = id;
        // The entry and *instance are both set by now, so the callback can already use the new id
        // in calls of its own.
        notifyService(id, XTYP_REGISTER);
        return DMLERR_NO_ERROR;
    } catch (const std::bad_alloc&) {
        tables().instances.erase(id);
        *instance = 0;
        return DMLERR_LOW_MEMORY;
    }
}

BOOL DdeUninitialize(DWORD instance)
{
    if (findInstance(instance) == nullptr) return FALSE;
    try {
        notifyService(instance, XTYP_UNREGISTER);
    } catch (const std::bad_alloc&) {
        // The instance ends all the same.
    }
    Tables& t = tables();
    // Erasing a conversation also destroys its ProgramManager, which the entry owns. No
    // XTYP_DISCONNECT is sent for these.
    std::erase_if(t.conversations, [&](const auto& entry) { return entry.second.instance == instance; });
    std::erase_if(t.strings, [&](const auto& entry) { return entry.second.instance == instance; });
    t.instances.erase(instance);
    return TRUE;
}

HSZ DdeCreateStringHandle(DWORD instance, LPCSTR text, int codePage)
{
    if (findInstance(instance) == nullptr) return nullptr;
    if (codePage != 0 && codePage != CP_WINANSI) {
        setError(instance, DMLERR_INVALIDPARAMETER);
        return nullptr;
    }
    if (text == nullptr || text[0] == '\0') return nullptr;
    // Counted in bytes without the NUL: 255 is accepted, 256 refused.
    if (std::strlen(text) > kMaxStringHandle) {
        setError(instance, DMLERR_INVALIDPARAMETER);
        return nullptr;
    }
    try {
        return newString(instance, text);
    } catch (const std::bad_alloc&) {
        reportLowMemory(instance);
        return nullptr;
    }
}

BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz)
{
    // Null is refused here too, as no entry has key 0.
    if (findString(instance, hsz) == nullptr) {
        setError(instance, DMLERR_INVALIDPARAMETER);
        return FALSE;
    }
    tables().strings.erase(reinterpret_cast<std::uintptr_t>(hsz));
    return TRUE;
}

DWORD DdeQueryString(DWORD instance, HSZ hsz, LPSTR buffer, DWORD size, int)
{
    const StringHandle* name = findString(instance, hsz);
    if (name == nullptr) return 0;
    DWORD length = static_cast<DWORD>(name->text.size());
    // A size of 0 must not get further: size - 1 would wrap round to a huge unsigned count.
    if (buffer != nullptr && size > 0) {
        // One byte is kept for the NUL. "PROGMAN" with size 4 copies 3 bytes, giving "PRO", yet 7
        // is returned, so the caller can tell that it was cut.
        DWORD copied = length < size - 1 ? length : size - 1;
        std::memcpy(buffer, name->text.data(), copied);
        buffer[copied] = '\0';
    }
    return length;
}

HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, const CONVCONTEXT*)
{
    if (findInstance(instance) == nullptr) return nullptr;
    try {
        // Program Manager answers only when it can keep the menu it is asked for.
        std::optional<kvw::progman::MenuDirs> dirs = kvw::progman::menuDirsFromEnvironment();
        // The order matters: dirs is dereferenced only once known to hold a value, and
        // prepareMenuDirs runs only for a matching name, so a wrong name prepares no folders.
        if (!namesProgman(instance, service) || !namesProgman(instance, topic) || !dirs ||
            !kvw::progman::prepareMenuDirs(*dirs)) {
            setError(instance, DMLERR_NO_CONV_ESTABLISHED);
            return nullptr;
        }
        std::uintptr_t id = tables().nextConversation++;
        // The right side is evaluated first, so if building the server throws, no entry without a
        // server is left behind.
        tables().conversations[id] = Conversation{instance, std::make_unique<kvw::progman::ProgramManager>(
                                                                *dirs, kvw::progman::dosHostPathResolver())};
        return reinterpret_cast<HCONV>(id);
    } catch (const std::bad_alloc&) {
        reportLowMemory(instance);
        return nullptr;
    }
}

BOOL DdeDisconnect(HCONV conv)
{
    // Ends the server with its entry and doesn't call the callback, since the client itself asked.
    // A second call finds nothing and gives FALSE.
    return tables().conversations.erase(reinterpret_cast<std::uintptr_t>(conv)) > 0 ? TRUE : FALSE;
}

HDDEDATA DdeClientTransaction(LPBYTE data, DWORD length, HCONV conv, HSZ, UINT format, UINT type,
                              DWORD timeout, LPDWORD result)
{
    using kvw::progman::ProgramManager;
    if (result != nullptr) *result = 0;
    auto found = tables().conversations.find(reinterpret_cast<std::uintptr_t>(conv));
    // No error is recorded, because without the conversation its instance isn't known.
    if (found == tables().conversations.end()) return nullptr;
    // Copied because the entry may be erased below while the instance is still needed for the
    // notice.
    DWORD instance = found->second.instance;
    if (type != XTYP_EXECUTE || timeout == TIMEOUT_ASYNC || data == nullptr || length == 0) {
        setError(instance, DMLERR_INVALIDPARAMETER);
        return nullptr;
    }
    if (format != CF_TEXT) {
        setError(instance, DMLERR_NOTPROCESSED);
        return nullptr;
    }
    ProgramManager::Result outcome;
    try {
        const char* text = reinterpret_cast<const char*>(data);
        // strnlen stops at length, so data needs no NUL. With length 10 and a NUL at offset 4,
        // only 4 characters are passed on.
        std::string commands(text, strnlen(text, length));
        outcome = found->second.server->execute(commands);
    } catch (const std::bad_alloc&) {
        reportLowMemory(instance);
        return nullptr;
    }
    if (outcome == ProgramManager::Result::Done) {
        if (result != nullptr) *result = DDE_FACK;
        // Only a non-null mark of success; it points to nothing and must not be dereferenced.
        return reinterpret_cast<HDDEDATA>(std::uintptr_t{1});
    }
    setError(instance, DMLERR_NOTPROCESSED);
    if (outcome == ProgramManager::Result::WriteFailed) {
        // A Program Manager that cannot write the menu drops the conversation,
        // so the loss of the commands does not go unnoticed.
        tables().conversations.erase(found);
        // Sent after the erase, so the callback finds the conversation already closed:
        // DdeDisconnect on conv gives FALSE there.
        notify(instance, XTYP_DISCONNECT, conv, nullptr, nullptr, 0);
    }
    return nullptr;
}

UINT DdeGetLastError(DWORD instance)
{
    Instance* inst = findInstance(instance);
    if (inst == nullptr) return DMLERR_DLL_NOT_INITIALIZED;
    UINT error = inst->lastError;
    // Cleared on reading, so a second call in a row gives DMLERR_NO_ERROR. Successful calls don't
    // clear it, so an older error can still be waiting here.
    inst->lastError = DMLERR_NO_ERROR;
    return error;
}
