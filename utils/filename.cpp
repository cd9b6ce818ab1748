// FileName: a DOS path held whole and split into drive, directory, name and extension.
#include "utils/filename.h"

#include "utils/psstr.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

void upperCase(char* s)
{
    // The plain a-z test does not depend on the locale and leaves bytes above 127 as they are.
    for (; *s; ++s)
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
}

// Copies at most limit characters of text into a buffer of size bytes.
template <std::size_t size>
void assign(char (&buf)[size], std::string_view text, std::size_t limit = size - 1)
{
    // One byte is kept for the NUL; text beyond limit or size - 1 is dropped with no sign to the
    // caller.
    std::size_t n = std::min({text.size(), limit, size - 1});
    if (n > 0)  // an empty part may have no storage at all
        std::memcpy(buf, text.data(), n);
    buf[n] = '\0';
}

template <std::size_t size>
void concat(char (&buf)[size], const char* a, const char* b, const char* c = "", const char* d = "")
{
    std::string_view parts[] = {a, b, c, d};
    std::size_t n = 0;
    for (std::string_view p : parts) {
        std::size_t take = std::min(p.size(), size - 1 - n);
        if (take > 0) std::memcpy(buf + n, p.data(), take);
        n += take;
    }
    buf[n] = '\0';
}

// Trailing backslashes off, then exactly one, within the buffer's room.
template <std::size_t size>
void endWithOneBackslash(char (&buf)[size])
{
    std::size_t n = std::strlen(buf);
    while (n > 0 && buf[n - 1] == '\\') --n;
    // The backslash and the NUL need a byte each, so a full buffer gives up its last character.
    n = std::min(n, size - 2);
    buf[n] = '\\';
    buf[n + 1] = '\0';
}

}  // namespace

// Null text counts as empty. Splitting it still sets ext to a lone dot and dnum to 0, where the
// default constructor leaves ext empty and dnum 3.
FileName::FileName(const char* text)
{
    assign(spec, text ? text : "");
    split();
}

void FileName::split()
{
    nopad(spec, ' ');
    upperCase(spec);
    flags = 0;

    // The parts below are views into spec, so spec must not change until they are copied out. For
    // c:\data\read.me they are C:, \DATA\, READ and .ME.
    std::string_view rest = std::string_view(spec).substr(0, 80);
    std::string_view driveText;
    if (rest.size() >= 2 && rest[1] == ':') {
        driveText = rest.substr(0, 2);
        if (rest[0] >= 'A' && rest[0] <= 'Z') flags |= hasDrive;
        rest.remove_prefix(2);
    }
    std::size_t cut = rest.find_last_of("\\/");
    std::string_view dirText = cut == std::string_view::npos ? std::string_view{} : rest.substr(0, cut + 1);
    std::string_view filePart = cut == std::string_view::npos ? rest : rest.substr(cut + 1);
    // A last part of . or .. names a directory: C:\DATA\.. gives dir \DATA\.. and no file.
    if (filePart == "." || filePart == "..") {
        dirText = rest;
        filePart = {};
    }
    // The last dot starts the extension: A.B.C gives A.B and .C.
    std::size_t dot = filePart.rfind('.');
    std::string_view fileText = filePart.substr(0, dot);
    std::string_view extText = dot == std::string_view::npos ? std::string_view{} : filePart.substr(dot);

    if (filePart.find_first_of("*?") != std::string_view::npos) flags |= hasWildcard;
    if (!extText.empty()) flags |= hasExt;
    if (!fileText.empty()) flags |= hasFile;
    if (!dirText.empty()) flags |= hasDir;

    assign(drive, (flags & hasDrive) ? driveText : std::string_view{}, 2);
    assign(dir, (flags & hasDir) ? dirText : std::string_view{}, 65);
    assign(file, fileText, 8);
    assign(ext, (flags & hasExt) ? extText : std::string_view("."), 4);
    concat(name, file, ext);
    concat(path, drive, dir);
    // 'A' is 65, so A: gives 1.
    dnum = drive[0] ? static_cast<std::int16_t>(drive[0] - 64) : 0;
}

void FileName::join()
{
    nopad(dir, ' ');
    // An empty dir stays empty: a backslash would turn C:FILE, relative to the drive's current
    // directory, into a path from the root.
    if (dir[0]) endWithOneBackslash(dir);
    drive[std::min<std::size_t>(std::strlen(drive), 9)] = '\0';
    nopad(ext, ' ');
    nopad(file, ' ');
    upperCase(drive);
    upperCase(dir);
    upperCase(file);
    upperCase(ext);
    concat(spec, drive, dir, file, ext);
}

void FileName::combine()
{
    unpad(name, ' ');
    unpad(path, ' ');
    std::size_t n = std::strlen(path);
    if (n > 0 && path[n - 1] != ':') endWithOneBackslash(path);
    upperCase(path);
    upperCase(name);
    concat(spec, path, name);
    // Splitting again refreshes the flags and the separate parts, and cuts path and name to the
    // field limits.
    split();
}
