// The integer and handle types of the Windows 3.1 interfaces our installer is
// written against, in the least form its code needs. Handles are distinct
// pointer types to small incomplete structures, so the compiler keeps a
// window apart from a brush; the layer that hands a handle out decides what
// it points to.
#pragma once

#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;

#ifndef TRUE
inline constexpr BOOL TRUE = 1;
#endif
#ifndef FALSE
inline constexpr BOOL FALSE = 0;
#endif

#define KVW_DECLARE_HANDLE(name)                                                                             \
    struct name##__;                                                                                         \
    using name = name##__*

KVW_DECLARE_HANDLE(HWND);
KVW_DECLARE_HANDLE(HINSTANCE);
KVW_DECLARE_HANDLE(HDC);
KVW_DECLARE_HANDLE(HGDIOBJ);
KVW_DECLARE_HANDLE(HBRUSH);
KVW_DECLARE_HANDLE(HFONT);
KVW_DECLARE_HANDLE(HPEN);
KVW_DECLARE_HANDLE(HICON);
KVW_DECLARE_HANDLE(HCURSOR);
KVW_DECLARE_HANDLE(HMENU);

#undef KVW_DECLARE_HANDLE

// A file handle of the KERNEL file calls and of the LZ expansion calls.
using HFILE = int;
inline constexpr HFILE HFILE_ERROR = -1;

// The longest path an OFSTRUCT holds, terminator included.
inline constexpr int OFS_MAXPATHNAME = 128;

// What the file-opening calls (OpenFile, LZOpenFile) report about the file
// they opened: its full DOS path and, on failure, a DOS error code.
struct OFSTRUCT {
    WORD nErrCode = 0;
    char szPathName[OFS_MAXPATHNAME] = {};
};
using LPOFSTRUCT = OFSTRUCT*;

// Open styles of OpenFile and LZOpenFile.
inline constexpr WORD OF_READ = 0x0000;
inline constexpr WORD OF_WRITE = 0x0001;
inline constexpr WORD OF_READWRITE = 0x0002;
inline constexpr WORD OF_CREATE = 0x1000;
inline constexpr WORD OF_EXIST = 0x4000;

// Show states of ShowWindow and ShellExecute.
inline constexpr INT SW_HIDE = 0;
inline constexpr INT SW_SHOWNORMAL = 1;
inline constexpr INT SW_SHOWMINIMIZED = 2;
inline constexpr INT SW_SHOWMAXIMIZED = 3;
inline constexpr INT SW_SHOW = 5;
