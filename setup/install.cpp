// The copying stage: the progress dialog, disk prompts, replace modes and the
// block-by-block expansion of each file.
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos/error.h"
#include "dos/files.h"
#include "dos/stream.h"
#include "lzexpand/lzexpand.h"
#include "plan.h"
#include "setup.h"
#include "work_record.h"

namespace {

constexpr int BLOCK = 2048;

// The buffer is reused for the whole run.
char blockBuffer[BLOCK];

void showEntry(HWND dialog, const FileEntry& entry, const char* source, const char* target)
{
    SetWindowText(GetDlgItem(dialog, 102), entry.description);
    SetWindowText(GetDlgItem(dialog, 1001), source);
    SetWindowText(GetDlgItem(dialog, 1002), target);
}

// Stops the stage with the writing-error message: the fault's code in its
// caption, and below it the file and what went wrong with it, so that the
// user can mend it before running Setup again.
int reportFailure(HWND dialog, int code, const char* file, const std::string& cause)
{
    char caption[40], text[WSPRINTF_LIMIT];
    wnsprintf(caption, sizeof caption, "Setup Error %i", code);
    wnsprintf(text, sizeof text,
              "Error writing file, you may need to run Setup again for a proper installation\n\n%s: %s", file,
              cause.c_str());
    MessageBox(dialog, text, caption, MB_ICONHAND);
    return 2;
}

// The same for the DOS service that failed last, its error class as the code.
int reportDosFailure(HWND dialog, const char* file, const char* cause)
{
    const dos::Error error = dos::doserrno();
    return reportFailure(dialog, int(error), file, std::string(cause) + " (" + dos::errorText(error) + ")");
}

// A source the expansion service cannot read, by its code.
int reportUnreadable(HWND dialog, int code, const char* source)
{
    const char* cause = "it cannot be read";
    if (code == LZERROR_BADINHANDLE) cause = "it cannot be opened";
    if (code == LZERROR_READ) cause = "it cannot be read whole (damaged, or cut short)";
    if (code == LZERROR_GLOBALLOC) cause = "there is no memory to expand it";
    if (code == LZERROR_UNKNOWNALG) cause = "it is compressed in a way Setup cannot expand";
    return reportFailure(dialog, code, source, cause);
}

// Top-left corner of the bar's place (control 201) in the dialog's client area.
POINT barCorner(HWND dialog, int inset)
{
    RECT place{};
    GetWindowRect(GetDlgItem(dialog, 201), &place);
    POINT corner{place.left - inset, place.top - inset};
    ScreenToClient(dialog, &corner);
    return corner;
}

bool shouldCopy(HWND dialog, const FileEntry& entry, const char* target, DosStamp source)
{
    if (dos::access(target, 0) != 0) return true;
    DosStamp existing;
    if (entry.replaceMode == 'D') dos::getftime(target, &existing.date, &existing.time);
    switch (decideReplace(entry.replaceMode, source, existing)) {
    case ReplaceDecision::Copy: return true;
    case ReplaceDecision::Skip: return false;
    case ReplaceDecision::AskUser: {
        char question[200];
        wnsprintf(question, sizeof question, "%s already exists.\nDo you wish to overwrite it?", target);
        // Only a Yes replaces the file; a box that could not be shown answers nothing.
        return MessageBox(dialog, question, "File Already Exists", MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    }
    return true;
}

// The new copy is written beside the target under a name that nothing uses
// yet, and takes the target's place only once it is whole, so a stop never
// leaves a cut file. A file that has one of these names already (the user's
// own, or the copy of another run going on) is never opened; what a killed
// run left is gone by now (work_record.h). Nor is the target's own name
// taken, when the distribution has a file of that name: the record of a
// work file must never name a file installed. False when every name is taken.
bool freeWorkName(const char* base, const char* target, char* work, int capacity)
{
    for (int i = 0; i < 100; ++i) {
        if (i == 0)
            wnsprintf(work, capacity, "%s\\SETUP$$$.TMP", base);
        else
            wnsprintf(work, capacity, "%s\\SETUP$%02d.TMP", base, i);
        if (strcasecmp(work, target) != 0 && dos::access(work, 0) != 0) return true;
    }
    return false;
}

// The source opened for expanding reads, closed on every way out of
// installFile, whichever return is taken.
class ExpandingSource {
public:
    explicit ExpandingSource(const char* path)
    {
        OFSTRUCT ofs;
        handle_ = LZOpenFile(path, &ofs, OF_READ);
    }
    ~ExpandingSource()
    {
        if (handle_ >= 0) LZClose(handle_);
    }
    ExpandingSource(const ExpandingSource&) = delete;
    ExpandingSource& operator=(const ExpandingSource&) = delete;

    // The handle, or the negative code of the expansion service when it could not be opened.
    HFILE handle() const { return handle_; }

private:
    HFILE handle_;
};

// The entry's file in the distribution directory: under its own name, or under
// the name mscompress gives it (NOTES.TXT_, which DOS sees by an alias such as
// NOTES~1.TXT). source gets its DOS path and expanded the name it is installed
// under. False when it is not there.
bool findSource(const char* key, char (&source)[160], char (&expanded)[OFS_MAXPATHNAME])
{
    const char* dir = setupState.setupDir;
    wnsprintf(source, sizeof source, "%s%s", dir, key);
    if (dos::access(source, 0) == 0) {
        GetExpandedName(source, expanded);
        return true;
    }
    std::vector<dos::HostEntryName> entries;
    if (dos::hostEntryNames(dir, entries) != 0) return false;
    for (const dos::HostEntryName& entry : entries) {
        if (!isCompressorName(key, entry.host)) continue;
        wnsprintf(source, sizeof source, "%s%s", dir, entry.dos.c_str());
        // Its whole name before the underscore is the name it had.
        const std::string name = entry.host.substr(0, entry.host.size() - 1);
        wnsprintf(expanded, sizeof expanded, "%s", name.c_str());
        return true;
    }
    wnsprintf(source, sizeof source, "%s%s", dir, key);
    return false;
}

// Lets the desktop have its say between two blocks: at most one message.
void handleOneMessage()
{
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

// Copies the expanded source into the work file; 0, or the result that stops the stage.
int copyBlocks(HWND dialog, HFILE source, const char* sourcePath, dos::File* work, const char* target)
{
    SetupState& s = setupState;
    int n;
    do {
        n = LZRead(source, blockBuffer, BLOCK);
        if (n < 0) return reportUnreadable(dialog, n, sourcePath);
        if (dos::fwrite(blockBuffer, 1, size_t(n), work) != size_t(n))
            return reportDosFailure(dialog, target, "its new copy could not be written");
        s.bytesWritten += uint32_t(n);
        s.percentDone = progressPercent(s.bytesWritten, s.spaceRequired, s.filesHandled, fileCount());
        drawProgressBar(dialog, s.percentDone);
        handleOneMessage();
        if (s.cancelRequested) return 1;
    } while (n == BLOCK);
    return 0;
}

}  // namespace

int runInstallFilesDialog(HWND owner)
{
    // Before any new copy is made: what a killed run left goes first.
    removeLeftWorkFiles();
    HWND dialog = CreateDialog(setupState.instance, "dlg_InstallFiles", owner, INSTALLFILESDLGPROC);
    if (!dialog) return 1;
    const int result = installAllFiles(dialog);
    DestroyWindow(dialog);
    return result;
}

BOOL CALLBACK INSTALLFILESDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: centerOnWindow(setupState.mainWindow, dialog); return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        const POINT p = barCorner(dialog, 1);
        Rectangle(dc, p.x, p.y, p.x + 302, p.y + 22);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(DWORD(wParam)) == 2) {
            if (confirmExit(dialog)) {
                setupState.cancelRequested = true;
                EndDialog(dialog, 1);
            } else {
                UpdateWindow(dialog);
            }
        }
        return FALSE;
    default: return FALSE;
    }
}

int installAllFiles(HWND dialog)
{
    for (FileEntry* entry = setupState.fileList.get(); entry; entry = entry->next.get()) {
        if (installFile(dialog, *entry) != 0) return 1;
        ++setupState.filesHandled;
    }
    drawProgressBar(dialog, 100);
    return 0;
}

int installFile(HWND dialog, FileEntry& entry)
{
    SetupState& s = setupState;
    char source[160], expanded[OFS_MAXPATHNAME] = "";
    while (!findSource(entry.sourceName, source, expanded)) {
        char prompt[40];
        wnsprintf(prompt, sizeof prompt, "Please insert disk #%d", int(entry.diskNumber));
        if (MessageBox(dialog, prompt, "New Disk Needed", MB_OKCANCEL | MB_ICONHAND) == IDCANCEL) return 1;
    }
    DosStamp stamp;
    dos::getftime(source, &stamp.date, &stamp.time);

    const ExpandingSource expanding(source);
    char name[9], ext[5];
    splitTargetName(expanded, name, ext);
    const char* base = entry.isSystem ? s.systemDir : s.installDir;
    char target[160], work[160];
    wnsprintf(target, sizeof target, "%s\\%s%s", base, name, ext);
    showEntry(dialog, entry, source, target);

    // Installed into the distribution's own directory, a file can be its own
    // target: it is in place already, and the distribution's copy is never
    // written over (a compressed one would be lost for good).
    if (dos::sameFile(source, target) || !shouldCopy(dialog, entry, target, stamp)) return 0;
    // Nothing can be read from it: the same report as a read that fails.
    if (expanding.handle() < 0) return reportUnreadable(dialog, expanding.handle(), source);
    // No base directory (the system directory could not be had) is no place to
    // write; a read-only target is refused, as DOS refuses to open it for writing.
    if (base[0] == '\0') {
        wnsprintf(target, sizeof target, "%s%s", name, ext);
        return reportFailure(dialog, int(dos::Error::pathNotFound), target,
                             "there is no system directory to put it in");
    }
    if (dos::access(target, 0) == 0 && dos::access(target, 2) != 0)
        return reportFailure(dialog, int(dos::Error::accessDenied), target, "it is read-only");
    if (!freeWorkName(base, target, work, sizeof work))
        return reportFailure(dialog, int(dos::Error::accessDenied), base,
                             "every name for a new copy, SETUP$$$.TMP to SETUP$99.TMP, is taken");
    // Named in the record before it is made: a kill from here on leaves
    // nothing that the next run does not remove.
    WorkFileRecord record;
    record.name(work);
    dos::File* out = dos::fopen(work, "wxb");
    if (!out) {
        record.gone();
        const std::string cause = std::string("its new copy ") + work + " cannot be made";
        return reportDosFailure(dialog, target, cause.c_str());
    }
    record.made(out);
    int result = copyBlocks(dialog, expanding.handle(), source, out, target);
    // On the disk before it takes the old file's place, so that a crash
    // cannot leave an empty file where the old one was.
    if (result == 0 && dos::fsync(out) != 0)
        result = reportDosFailure(dialog, target, "its new copy could not be put on the disk");
    if (dos::fclose(out) != 0 && result == 0)
        result = reportDosFailure(dialog, target, "its new copy could not be put on the disk");
    // A file that is replaced keeps its permission bits and owner, as a file
    // rewritten in place would; a refused owner change still copies the bits.
    if (result == 0 && dos::access(target, 0) == 0) dos::copyOwnership(target, work);
    if (result == 0 && dos::replaceFile(work, target) != 0)
        result = reportDosFailure(dialog, target, "its new copy could not take its place");
    // The work file is gone once it has taken the target's place or is removed;
    // one that could not be removed is left to the next run, by its record.
    if (result == 0 || dos::remove(work) == 0) record.gone();
    if (result != 0) return result;
    dos::setftime(target, stamp.date, stamp.time);
    // A program on the disk stays a program once installed; a refusal leaves
    // the file as it was written, which is still the file the disk had.
    dos::copyRunnable(source, target);
    return 0;
}

void drawProgressBar(HWND dialog, int percent)
{
    const POINT corner = barCorner(dialog, 0);
    const BarParts parts = progressBarParts(corner.x, corner.y, percent);
    const RECT filled{parts.filled.left, parts.filled.top, parts.filled.right, parts.filled.bottom};
    const RECT empty{parts.empty.left, parts.empty.top, parts.empty.right, parts.empty.bottom};
    HDC dc = GetDC(dialog);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &filled, blue);
    DeleteObject(blue);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &empty, white);
    DeleteObject(white);
    char text[12];
    const int length = wnsprintf(text, sizeof text, "%d%%", percent);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    ExtTextOut(dc, corner.x + 130, corner.y + 2, ETO_CLIPPED, &filled, text, UINT(length), nullptr);
    SetTextColor(dc, RGB(0, 0, 0));
    ExtTextOut(dc, corner.x + 130, corner.y + 2, ETO_CLIPPED, &empty, text, UINT(length), nullptr);
    ReleaseDC(dialog, dc);
}
