// The DDE client calls, with Program Manager writing into a temporary menu
// tree and drive C: mapped to a temporary directory.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "ddeml/ddeml.h"
#include "desktop_file_reader.h"
#include "dos/drives.h"
#include "failing_allocator.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace {

// One call of the callback. The string handles are turned into text while the call runs, so a test
// can still compare them after the handles or the whole instance are gone.
struct Event {
    UINT type;
    HCONV conv;
    std::string hsz1;
    std::string hsz2;
    DWORD data1;
};

// Shared by all tests in the order the calls arrived. SetUp empties it, and a test that starts
// several instances in turn has to empty it itself.
std::vector<Event> events;
// The instance whose callback runs; DdeInitialize fills it in before its first call.
const DWORD* callbackInstance = nullptr;

// A null handle gives an empty string. The instance id is read through the pointer at the time of
// the call, because the first callbacks come while DdeInitialize is still running. The buffer has
// room for 255 characters, the longest string StringHandles sees accepted.
std::string textOf(HSZ hsz)
{
    char buffer[300] = "";
    if (hsz != nullptr) DdeQueryString(*callbackInstance, hsz, buffer, sizeof buffer, CP_WINANSI);
    return buffer;
}

// Answers null to every transaction, so what the tests observe never depends on a reply from the
// client.
HDDEDATA recordingCallback(UINT type, UINT, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA, DWORD data1, DWORD)
{
    events.push_back({type, conv, textOf(hsz1), textOf(hsz2), data1});
    return nullptr;
}

std::vector<UINT> eventTypes()
{
    std::vector<UINT> types;
    for (const Event& e : events) types.push_back(e.type);
    return types;
}

class Ddeml : public ::testing::Test {
protected:
    // Points the menu's data and config directories into the temporary tree before any instance
    // starts, so that connecting and executing write there and not into the user's own menu.
    void SetUp() override
    {
        ASSERT_FALSE(tmp_.path().empty());
        events.clear();
        callbackInstance = &instance_;
        env_.set("HOME", (tmp_.path() / "home").c_str());
        env_.set("XDG_DATA_HOME", (tmp_.path() / "data").c_str());
        env_.set("XDG_CONFIG_HOME", (tmp_.path() / "config").c_str());
    }
    void TearDown() override
    {
        // A test that ends its instance itself sets instance_ to 0 afterwards, which keeps it from
        // being ended a second time here.
        if (instance_ != 0) DdeUninitialize(instance_);
        dos::resetDriveTable();
    }

    // Drive C: is a temporary directory with a folder demo in it.
    void mapDriveC()
    {
        // The directory must exist before the table is set, since a table whose root is missing is
        // refused.
        std::filesystem::create_directories(tmp_.path() / "c/demo");
        ASSERT_EQ(dos::setDriveTable({{'C', (tmp_.path() / "c").string()}}), 0);
    }

    // Needs instance_ to be 0, as DdeInitialize refuses an id that is already in use. A test that
    // starts again must reset it first.
    void start(DWORD flags = APPCMD_CLIENTONLY)
    {
        ASSERT_EQ(DdeInitialize(&instance_, recordingCallback, flags, 0), DMLERR_NO_ERROR);
    }

    // Gives null when no conversation comes about. The handles are freed at once because the
    // conversation does not need them any longer. Tests read DdeGetLastError after this returns,
    // so they also rely on the two frees leaving the error of DdeConnect in place.
    HCONV connect(const char* service = "PROGMAN", const char* topic = "PROGMAN")
    {
        HSZ s = DdeCreateStringHandle(instance_, service, CP_WINANSI);
        HSZ t = DdeCreateStringHandle(instance_, topic, CP_WINANSI);
        HCONV conv = DdeConnect(instance_, s, t, nullptr);
        DdeFreeStringHandle(instance_, s);
        DdeFreeStringHandle(instance_, t);
        return conv;
    }

    // Sends text with its NUL, as the installer does.
    HDDEDATA execute(HCONV conv, const std::string& text, DWORD* result = nullptr)
    {
        // The call takes a pointer to writable bytes, so the text is copied. The length passed
        // counts the closing NUL.
        std::vector<BYTE> data(text.begin(), text.end());
        data.push_back(0);
        return DdeClientTransaction(data.data(), static_cast<DWORD>(data.size()), conv, nullptr, CF_TEXT,
                                    XTYP_EXECUTE, 5000, result);
    }

    std::filesystem::path applications() const { return tmp_.path() / "data/applications"; }
    // Files under both directories the menu is written to. The bare directories that connecting
    // makes do not count, so an empty list means no command left anything behind.
    std::vector<std::string> menuFiles() const
    {
        std::vector<std::string> files;
        for (const char* dir : {"data", "config"})
            for (const std::string& f : progmantest::filesBelow(tmp_.path() / dir)) files.push_back(f);
        return files;
    }

    // Members are destroyed in reverse order, so env_ goes before the directory its variables
    // point into.
    platformtest::TempDir tmp_;
    platformtest::ScopedEnv env_;
    DWORD instance_ = 0;
};

TEST_F(Ddeml, InitializeRefusesMissingCallbackOrUsedId)
{
    DWORD id = 0;
    EXPECT_EQ(DdeInitialize(&id, nullptr, APPCMD_CLIENTONLY, 0), DMLERR_INVALIDPARAMETER);
    // An id that is not zero is refused even though no DdeInitialize gave it out.
    id = 12345;
    EXPECT_EQ(DdeInitialize(&id, recordingCallback, APPCMD_CLIENTONLY, 0), DMLERR_INVALIDPARAMETER);
    EXPECT_EQ(DdeInitialize(nullptr, recordingCallback, APPCMD_CLIENTONLY, 0), DMLERR_INVALIDPARAMETER);
    // Bad arguments are found before the callback is called for the first time.
    EXPECT_TRUE(events.empty());
}

TEST_F(Ddeml, RegistrationOnStartAndUnregistrationOnEnd)
{
    start();
    ASSERT_EQ(eventTypes(), std::vector<UINT>{XTYP_REGISTER});
    EXPECT_EQ(events[0].hsz1, "PROGMAN");
    // A search from the end that may only start at position 0 is a test for a prefix: the second
    // string begins with the service name and may go on after it.
    EXPECT_EQ(events[0].hsz2.rfind("PROGMAN", 0), 0u);
    EXPECT_TRUE(DdeUninitialize(instance_));
    EXPECT_EQ(eventTypes(), (std::vector<UINT>{XTYP_REGISTER, XTYP_UNREGISTER}));
    // The text was looked up during the unregistration call, so string handles must still work
    // while DdeUninitialize is calling back.
    EXPECT_EQ(events[1].hsz1, "PROGMAN");
    EXPECT_FALSE(DdeUninitialize(instance_));
    // The ended id is dead for other calls too, and the error can still be asked for with it.
    EXPECT_EQ(DdeCreateStringHandle(instance_, "PROGMAN", CP_WINANSI), nullptr);
    EXPECT_EQ(DdeGetLastError(instance_), DMLERR_DLL_NOT_INITIALIZED);
    instance_ = 0;
}

TEST_F(Ddeml, SkipFlagsSilenceRegistrations)
{
    start(APPCMD_CLIENTONLY | CBF_SKIP_REGISTRATIONS | CBF_SKIP_UNREGISTRATIONS);
    DdeUninitialize(instance_);
    instance_ = 0;
    EXPECT_TRUE(events.empty());
}

TEST_F(Ddeml, StringHandles)
{
    start();
    HSZ hsz = DdeCreateStringHandle(instance_, "PROGMAN", CP_WINANSI);
    ASSERT_NE(hsz, nullptr);
    // Room for four characters and the NUL: "PROGMAN" is cut to "PROG", yet the answer is the full
    // length of 7, not the 4 copied.
    char buffer[5];
    EXPECT_EQ(DdeQueryString(instance_, hsz, buffer, sizeof buffer, CP_WINANSI), 7u);
    EXPECT_STREQ(buffer, "PROG");
    EXPECT_TRUE(DdeFreeStringHandle(instance_, hsz));
    // The only reference is gone, so the handle is now unknown to both the free and the query.
    EXPECT_FALSE(DdeFreeStringHandle(instance_, hsz));
    EXPECT_EQ(DdeQueryString(instance_, hsz, nullptr, 0, CP_WINANSI), 0u);

    // 255 characters is the longest string accepted and 256 is one too many. Code page 0 is taken
    // as well as CP_WINANSI, while 437 below is refused.
    EXPECT_NE(DdeCreateStringHandle(instance_, std::string(255, 'a').c_str(), 0), nullptr);
    // Reading the error also clears it, so the next check sees only what the call after this one
    // sets.
    DdeGetLastError(instance_);
    EXPECT_EQ(DdeCreateStringHandle(instance_, std::string(256, 'a').c_str(), CP_WINANSI), nullptr);
    EXPECT_EQ(DdeGetLastError(instance_), DMLERR_INVALIDPARAMETER);
    EXPECT_EQ(DdeCreateStringHandle(instance_, "PROGMAN", 437), nullptr);
    EXPECT_EQ(DdeGetLastError(instance_), DMLERR_INVALIDPARAMETER);
    EXPECT_EQ(DdeCreateStringHandle(instance_, "", CP_WINANSI), nullptr);
    // The previous read cleared the error, so this shows that the null handle came without setting
    // one.
    EXPECT_EQ(DdeGetLastError(instance_), DMLERR_NO_ERROR);
}

TEST_F(Ddeml, StringHandlesBelongToTheirInstance)
{
    start();
    DWORD other = 0;
    // callbackInstance still points to instance_, so the texts in the events of this second
    // instance are looked up under the wrong id. Nothing here looks at them.
    ASSERT_EQ(DdeInitialize(&other, recordingCallback, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
    HSZ hsz = DdeCreateStringHandle(other, "PROGMAN", CP_WINANSI);
    EXPECT_FALSE(DdeFreeStringHandle(instance_, hsz));
    EXPECT_EQ(DdeConnect(instance_, hsz, hsz, nullptr), nullptr);
    DdeUninitialize(other);
}

TEST_F(Ddeml, ConnectsToProgramManagerByNameInAnyCase)
{
    start();
    HCONV conv = connect("progman", "ProgMan");
    ASSERT_NE(conv, nullptr);
    // Connecting alone prepares the directories, before any command is sent.
    EXPECT_TRUE(std::filesystem::is_directory(applications()));
    EXPECT_TRUE(std::filesystem::is_directory(tmp_.path() / "config/menus/applications-merged"));
    EXPECT_TRUE(DdeDisconnect(conv));
    EXPECT_FALSE(DdeDisconnect(conv));
}

TEST_F(Ddeml, NoConversationWithAnUnknownService)
{
    start();
    EXPECT_EQ(connect("WINWORD", "PROGMAN"), nullptr);
    EXPECT_EQ(DdeGetLastError(instance_), DMLERR_NO_CONV_ESTABLISHED);
    // The service is known here, but it answers only for its own topic.
    EXPECT_EQ(connect("PROGMAN", "System"), nullptr);
}

TEST_F(Ddeml, NoConversationWhenTheMenuCannotBeWritten)
{
    start();
    // A path that leads through a regular file can't be created by any user, root included, which
    // permission bits would not ensure.
    std::ofstream(tmp_.path() / "blocker") << "a file, not a directory";
    env_.set("XDG_DATA_HOME", (tmp_.path() / "blocker/data").c_str());
    EXPECT_EQ(connect(), nullptr);
    EXPECT_EQ(DdeGetLastError(instance_), DMLERR_NO_CONV_ESTABLISHED);

    // The XDG rules fall back on HOME for both directories, so HOME gets the same treatment as the
    // other two.
    env_.set("XDG_DATA_HOME", nullptr);
    env_.set("XDG_CONFIG_HOME", nullptr);
    env_.set("HOME", nullptr);
    EXPECT_EQ(connect(), nullptr);
}

TEST_F(Ddeml, ExecuteMakesTheGroupAndItsLaunchers)
{
    mapDriveC();
    // Only this program exists, and in lower case. DEMOCFG.EXE is left out on purpose for the
    // check of the second launcher.
    std::ofstream(tmp_.path() / "c/demo/demo.exe") << "x";
    start();
    HCONV conv = connect();
    ASSERT_NE(conv, nullptr);
    DWORD result = 0;
    std::string text = "[CreateGroup(Demo Tools)][AddItem(C:\\DEMO\\DEMO.EXE,Demo)]"
                       "[AddItem(C:\\DEMO\\DEMOCFG.EXE,Demo Settings)]";
    EXPECT_NE(execute(conv, text, &result), nullptr);
    EXPECT_EQ(result, DDE_FACK);
    EXPECT_TRUE(DdeDisconnect(conv));
    // A conversation the client ends itself brings no XTYP_DISCONNECT.
    EXPECT_EQ(eventTypes(), std::vector<UINT>{XTYP_REGISTER});

    std::map<std::string, std::vector<std::string>> execByName;
    for (const std::string& file : progmantest::filesBelow(applications())) {
        auto keys = progmantest::readDesktopEntry(applications() / file);
        ASSERT_TRUE(keys) << file;
        execByName[(*keys)["Name"]] = progmantest::splitExec((*keys)["Exec"]);
    }
    std::string demoDir = (tmp_.path() / "c/demo").string();
    // An existing file is written with its host spelling: C:\DEMO\DEMO.EXE becomes demo/demo.exe.
    // For the missing one the folder is still found as demo, and the last part stays DEMOCFG.EXE
    // as sent.
    EXPECT_EQ(execByName["Demo"], std::vector<std::string>{demoDir + "/demo.exe"});
    EXPECT_EQ(execByName["Demo Settings"], std::vector<std::string>{demoDir + "/DEMOCFG.EXE"});
    // Looking up a missing name with [] adds it, so a launcher under a wrong name makes this 3.
    EXPECT_EQ(execByName.size(), 2u);
}

TEST_F(Ddeml, TextEndsAtTheGivenLength)
{
    start();
    HCONV conv = connect();
    ASSERT_NE(conv, nullptr);
    const char text[] = "[CreateGroup(Kept)][CreateGroup(Beyond the length)]";
    // 19 is exactly the length of "[CreateGroup(Kept)]". No NUL lies within it, so the length
    // alone must stop the parser before the second command.
    EXPECT_NE(DdeClientTransaction(reinterpret_cast<LPBYTE>(const_cast<char*>(text)), 19, conv, nullptr,
                                   CF_TEXT, XTYP_EXECUTE, 5000, nullptr),
              nullptr);
    EXPECT_EQ(progmantest::filesBelow(tmp_.path() / "data/desktop-directories").size(), 1u);
}

TEST_F(Ddeml, CommandNotUnderstoodIsNotProcessedAndTheConversationStays)
{
    start();
    HCONV conv = connect();
    ASSERT_NE(conv, nullptr);
    // Starts at a value other than 0, so the check below proves the call wrote to it.
    DWORD result = 123;
    // AddItem needs a group made earlier in the conversation, and there is none yet.
    EXPECT_EQ(execute(conv, "[AddItem(C:\\X.EXE,No group yet)]", &result), nullptr);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(DdeGetLastError(instance_), DMLERR_NOTPROCESSED);
    EXPECT_TRUE(menuFiles().empty());
    EXPECT_EQ(eventTypes(), std::vector<UINT>{XTYP_REGISTER});
    EXPECT_TRUE(DdeDisconnect(conv));
}

TEST_F(Ddeml, ProgramManagerThatCannotWriteEndsTheConversation)
{
    // The same failure with and without CBF_SKIP_DISCONNECTS, each with the events expected from
    // it.
    struct Case {
        DWORD flags;
        std::vector<UINT> events;
    } cases[] = {{APPCMD_CLIENTONLY, {XTYP_REGISTER, XTYP_DISCONNECT}},
                 {APPCMD_CLIENTONLY | CBF_SKIP_DISCONNECTS, {XTYP_REGISTER}}};
    for (const Case& c : cases) {
        events.clear();
        start(c.flags);
        HCONV conv = connect();
        ASSERT_NE(conv, nullptr);
        // Done after connecting, because connecting checks that the menu can be written. A file in
        // the directory's place then makes the group fail.
        std::filesystem::remove_all(tmp_.path() / "data/desktop-directories");
        std::ofstream(tmp_.path() / "data/desktop-directories") << "in the way";
        EXPECT_EQ(execute(conv, "[CreateGroup(Demo Tools)]"), nullptr);
        EXPECT_EQ(DdeGetLastError(instance_), DMLERR_NOTPROCESSED);
        EXPECT_EQ(eventTypes(), c.events) << "flags " << c.flags;
        // With the skip flag there is only one event, and events[1] would be out of range.
        if (events.size() == 2) {
            EXPECT_EQ(events[1].conv, conv);
        }
        // The flag silences only the callback: the conversation has ended in both cases.
        EXPECT_FALSE(DdeDisconnect(conv)) << "flags " << c.flags;
        DdeUninitialize(instance_);
        instance_ = 0;
        // Clears the way for the connect of the next case, just as the zero id does for its start.
        std::filesystem::remove(tmp_.path() / "data/desktop-directories");
    }
}

// The text is sent whole however long it is.
TEST_F(Ddeml, LongExecuteTextIsCarriedOutWhole)
{
    mapDriveC();
    start();
    HCONV conv = connect();
    ASSERT_NE(conv, nullptr);
    std::string text = "[CreateGroup(Many)]";
    for (int i = 0; i < 200; ++i)
        text += "[AddItem(C:\\DEMO\\PROGRAM.EXE,Item number " + std::to_string(i) + " of a long list)]";
    // The 200 items come to 12090 characters and the group to 19, so the text is well beyond two
    // blocks of 4096.
    ASSERT_GT(text.size(), 4096u * 2);
    EXPECT_NE(execute(conv, text), nullptr);
    // All items name the same program, so each launcher must be kept apart by its item name.
    EXPECT_EQ(progmantest::filesBelow(applications()).size(), 200u);
}

TEST_F(Ddeml, ExhaustedMemoryIsReportedThroughTheCallback)
{
    start();
    HCONV conv = connect();
    ASSERT_NE(conv, nullptr);
    BYTE text[] = "[CreateGroup(A group name long enough to allocate)]";
    // Armed directly before the call, since the next allocation anywhere in the program takes the
    // failure. It is spent once taken, so the callback can store its event.
    ddemltest::failNextAllocation();
    HDDEDATA answer =
        DdeClientTransaction(text, sizeof text, conv, nullptr, CF_TEXT, XTYP_EXECUTE, 5000, nullptr);
    EXPECT_EQ(answer, nullptr);
    ASSERT_EQ(eventTypes(), (std::vector<UINT>{XTYP_REGISTER, XTYP_ERROR}));
    EXPECT_EQ(events[1].data1, DMLERR_LOW_MEMORY);
    EXPECT_EQ(DdeGetLastError(instance_), DMLERR_LOW_MEMORY);
    // Running out of memory fails the one command and leaves the conversation open.
    EXPECT_TRUE(DdeDisconnect(conv));
}

TEST_F(Ddeml, TransactionsOtherThanASynchronousTextExecuteAreRefused)
{
    start();
    HCONV conv = connect();
    ASSERT_NE(conv, nullptr);
    BYTE text[] = "[CreateGroup(G)]";
    // Each case has one argument wrong and the others right. A format other than CF_TEXT counts as
    // not processed, the rest as invalid parameters.
    struct Case {
        LPBYTE data;
        DWORD length;
        UINT format, type;
        DWORD timeout;
        UINT error;
    } cases[] = {
        {text, sizeof text, CF_TEXT, XTYP_REGISTER, 5000, DMLERR_INVALIDPARAMETER},
        {text, sizeof text, CF_TEXT, XTYP_EXECUTE, TIMEOUT_ASYNC, DMLERR_INVALIDPARAMETER},
        {nullptr, sizeof text, CF_TEXT, XTYP_EXECUTE, 5000, DMLERR_INVALIDPARAMETER},
        {text, 0, CF_TEXT, XTYP_EXECUTE, 5000, DMLERR_INVALIDPARAMETER},
        {text, sizeof text, 7, XTYP_EXECUTE, 5000, DMLERR_NOTPROCESSED},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DdeClientTransaction(c.data, c.length, conv, nullptr, c.format, c.type, c.timeout, nullptr),
                  nullptr);
        EXPECT_EQ(DdeGetLastError(instance_), c.error);
    }
    EXPECT_TRUE(menuFiles().empty());
    // Without a conversation only the null answer is checked, not an error code.
    EXPECT_EQ(DdeClientTransaction(text, sizeof text, nullptr, nullptr, CF_TEXT, XTYP_EXECUTE, 5000, nullptr),
              nullptr);
}

TEST_F(Ddeml, UninitializeEndsTheConversations)
{
    start();
    HCONV conv = connect();
    ASSERT_NE(conv, nullptr);
    // The conversation is left open on purpose, so that ending the instance has to close it and
    // make its handle useless.
    EXPECT_TRUE(DdeUninitialize(instance_));
    instance_ = 0;
    EXPECT_FALSE(DdeDisconnect(conv));
    EXPECT_EQ(execute(conv, "[CreateGroup(G)]"), nullptr);
    EXPECT_TRUE(menuFiles().empty());
}

}  // namespace
