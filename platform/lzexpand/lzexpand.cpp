// The LZ expansion calls over the DOS file services: one ExpandingReader per
// open handle.
#include "lzexpand/lzexpand.h"

#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <new>

#include "dos/error.h"
#include "dos/stream.h"
#include "lzexpand/szdd_reader.h"

namespace {

using kvw::lz::ExpandingReader;
using kvw::lz::FileKind;

class DosFileSource : public kvw::lz::ByteSource {
public:
    explicit DosFileSource(dos::File* file) : file_(file) {}
    ~DosFileSource() override { dos::fclose(file_); }
    DosFileSource(const DosFileSource&) = delete;
    DosFileSource& operator=(const DosFileSource&) = delete;

    long read(unsigned char* buffer, std::size_t count) override
    {
        std::size_t got = dos::fread(buffer, 1, count, file_);
        if (got < count && dos::ferror(file_)) return -1;
        return static_cast<long>(got);
    }

private:
    dos::File* file_;
};

// Handles start well above small numbers so they are not taken for the
// handles of the plain file calls.
constexpr HFILE kFirstHandle = 400;

std::map<HFILE, std::unique_ptr<ExpandingReader>>& openFiles()
{
    static std::map<HFILE, std::unique_ptr<ExpandingReader>> files;
    return files;
}

HFILE freeHandle()
{
    HFILE handle = kFirstHandle;
    for (const auto& entry : openFiles()) {
        if (entry.first != handle) break;
        ++handle;
    }
    return handle;
}

// Copies text into a buffer of OFS_MAXPATHNAME bytes, cut to fit.
void copyPath(char* buffer, const char* text)
{
    std::size_t length = std::strlen(text);
    if (length >= static_cast<std::size_t>(OFS_MAXPATHNAME)) length = OFS_MAXPATHNAME - 1;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

// Opens a DOS path for reading and looks at its start; the error code of
// LZOpenFile when that fails (with the DOS error in *dosError).
INT openReader(LPCSTR fileName, std::unique_ptr<ExpandingReader>& reader, WORD* dosError)
{
    dos::File* file = dos::fopen(fileName, "rb");
    if (file == nullptr) {
        *dosError = static_cast<WORD>(dos::doserrno());
        return LZERROR_BADINHANDLE;
    }
    reader = std::make_unique<ExpandingReader>(std::make_unique<DosFileSource>(file));
    switch (reader->kind().kind) {
    case FileKind::Plain:
    case FileKind::Compressed: return 0;
    case FileKind::UnknownMethod: return LZERROR_UNKNOWNALG;
    case FileKind::Damaged:
    case FileKind::Unreadable: break;
    }
    return LZERROR_READ;
}

}  // namespace

HFILE LZOpenFile(LPCSTR fileName, OFSTRUCT* ofs, WORD style)
{
    try {
        if (ofs != nullptr) *ofs = OFSTRUCT{};
        if (fileName == nullptr || style != OF_READ) return LZERROR_BADVALUE;
        std::unique_ptr<ExpandingReader> reader;
        WORD dosError = 0;
        INT result = openReader(fileName, reader, &dosError);
        if (ofs != nullptr) {
            ofs->nErrCode = dosError;
            copyPath(ofs->szPathName, fileName);
        }
        if (result != 0) return result;
        HFILE handle = freeHandle();
        openFiles()[handle] = std::move(reader);
        return handle;
    } catch (const std::bad_alloc&) {
        return LZERROR_GLOBALLOC;
    }
}

INT LZRead(HFILE file, LPSTR buffer, INT count)
{
    auto found = openFiles().find(file);
    if (found == openFiles().end()) return LZERROR_BADINHANDLE;
    return found->second->read(reinterpret_cast<unsigned char*>(buffer), count);
}

void LZClose(HFILE file)
{
    openFiles().erase(file);
}

INT GetExpandedName(LPCSTR source, LPSTR buffer)
{
    if (source == nullptr || buffer == nullptr) return LZERROR_BADVALUE;
    copyPath(buffer, source);
    try {
        std::unique_ptr<ExpandingReader> reader;
        WORD dosError = 0;
        INT result = openReader(source, reader, &dosError);
        if (result != 0) return result;
        char missing = reader->kind().missingChar;
        if (reader->kind().kind != FileKind::Compressed || missing == '\0') return 1;
        // The name part of the path: after the last directory or drive separator.
        std::size_t length = std::strlen(buffer);
        std::size_t nameStart = length;
        while (nameStart > 0 && std::strchr("\\/:", buffer[nameStart - 1]) == nullptr) --nameStart;
        if (length == nameStart || buffer[length - 1] != '_') return 1;
        // A name written in lower case gets the character in lower case too.
        for (std::size_t i = length - 1; i-- > nameStart;) {
            unsigned char c = static_cast<unsigned char>(buffer[i]);
            if (std::isalpha(c)) {
                if (std::islower(c))
                    missing = static_cast<char>(std::tolower(static_cast<unsigned char>(missing)));
                break;
            }
        }
        buffer[length - 1] = missing;
        return 1;
    } catch (const std::bad_alloc&) {
        return LZERROR_GLOBALLOC;
    }
}
