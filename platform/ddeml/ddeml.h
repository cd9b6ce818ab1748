// A client-side DDE management library. Conversations reach services run in
// this process; the one service there is "PROGMAN" (topic "PROGMAN"), our
// Program Manager, which turns its execute commands into entries of the
// desktop's application menu.
//
// Single-threaded: every call and every callback runs on the caller's thread.
// The callback is called from inside the library's own calls, never later.
#pragma once

#include "wintypes/wintypes.h"

struct HSZ__;
using HSZ = HSZ__*;  // a string handle of one instance
struct HCONV__;
using HCONV = HCONV__*;  // a conversation
struct HDDEDATA__;
using HDDEDATA = HDDEDATA__*;  // a transaction's result: non-null for success

// The callback of an instance: transaction type, data format, conversation,
// two string handles, data handle and two data words. The answer is a data
// handle; for the notifications a client receives it is ignored.
using PFNCALLBACK = HDDEDATA (*)(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                 DWORD data1, DWORD data2);

// Instance flags of DdeInitialize.
inline constexpr DWORD APPCMD_CLIENTONLY = 0x0010;
inline constexpr DWORD CBF_SKIP_REGISTRATIONS = 0x0100;    // no XTYP_REGISTER
inline constexpr DWORD CBF_SKIP_UNREGISTRATIONS = 0x0200;  // no XTYP_UNREGISTER
inline constexpr DWORD CBF_SKIP_DISCONNECTS = 0x0400;      // no XTYP_DISCONNECT

// Code page of string handles: the Windows ANSI set (the only one accepted).
inline constexpr int CP_WINANSI = 1004;

// Data format: text ending in a NUL.
inline constexpr UINT CF_TEXT = 1;

// Transaction types. A client sends XTYP_EXECUTE; its callback receives:
//  XTYP_REGISTER    when the library starts the instance, for each service it can reach
//                   (hsz1: the service name, hsz2: the instance-specific service name);
//  XTYP_UNREGISTER  when the instance ends, for each such service (same handles);
//  XTYP_DISCONNECT  when a server ends a conversation the client still holds (conv);
//  XTYP_ERROR       when the library runs out of memory (data1: DMLERR_LOW_MEMORY).
//  XTYP_XACT_COMPLETE belongs to asynchronous transactions, which this library does
//                   not offer, so it is never delivered.
inline constexpr UINT XTYP_ERROR = 0x0001;
inline constexpr UINT XTYP_REGISTER = 0x0002;
inline constexpr UINT XTYP_UNREGISTER = 0x0003;
inline constexpr UINT XTYP_DISCONNECT = 0x0004;
inline constexpr UINT XTYP_XACT_COMPLETE = 0x0005;
inline constexpr UINT XTYP_EXECUTE = 0x0010;

// A time-out asking for an asynchronous transaction (refused here).
inline constexpr DWORD TIMEOUT_ASYNC = 0xFFFFFFFF;

// Flags of a transaction's result word.
inline constexpr DWORD DDE_FACK = 0x8000;   // the server carried the command out
inline constexpr DWORD DDE_FBUSY = 0x4000;  // the server was busy

// Error codes (DdeInitialize's result, DdeGetLastError).
inline constexpr UINT DMLERR_NO_ERROR = 0;
inline constexpr UINT DMLERR_DLL_NOT_INITIALIZED = 0x4003;  // no such instance
inline constexpr UINT DMLERR_DLL_USAGE = 0x4004;            // a call the instance may not make
inline constexpr UINT DMLERR_INVALIDPARAMETER = 0x4006;
inline constexpr UINT DMLERR_LOW_MEMORY = 0x4008;
inline constexpr UINT DMLERR_NOTPROCESSED = 0x4009;         // the server could not carry the command out
inline constexpr UINT DMLERR_NO_CONV_ESTABLISHED = 0x400a;  // no server answered, or the conversation ended

// Conversation context; a null pointer means these defaults.
struct CONVCONTEXT {
    UINT cb = sizeof(CONVCONTEXT);
    int iCodePage = CP_WINANSI;
};

// Starts an instance. *instance must be 0; on success it receives the
// instance id. Refused (DMLERR_INVALIDPARAMETER) without a callback or with
// a non-zero *instance. Delivers XTYP_REGISTER before it returns.
UINT DdeInitialize(LPDWORD instance, PFNCALLBACK callback, DWORD flags, DWORD reserved);

// Ends an instance: its conversations are closed and its string handles
// freed, after XTYP_UNREGISTER. FALSE for an unknown instance.
BOOL DdeUninitialize(DWORD instance);

// A string handle for text of at most 255 characters in CP_WINANSI (0 means
// CP_WINANSI too). Null text or empty text gives the null handle; text that is
// too long or another code page is refused (null, DMLERR_INVALIDPARAMETER).
// Handles compare without regard to case, as names do in DDE.
HSZ DdeCreateStringHandle(DWORD instance, LPCSTR text, int codePage);

// Frees a handle of DdeCreateStringHandle. FALSE when it is not one.
BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz);

// Copies a string handle's text into buffer (size bytes with the NUL; cut to
// fit) and returns its full length; with a null buffer only the length.
// 0 for an unknown handle.
DWORD DdeQueryString(DWORD instance, HSZ hsz, LPSTR buffer, DWORD size, int codePage);

// Opens a conversation on service and topic. Returns null when no service
// answers (DMLERR_NO_CONV_ESTABLISHED): an unknown name, or Program Manager
// unable to write the desktop menu.
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, const CONVCONTEXT* context);

// Closes a conversation; FALSE when it is no longer open.
BOOL DdeDisconnect(HCONV conv);

// A synchronous transaction. Only XTYP_EXECUTE is offered: data is the
// command text (format CF_TEXT, no item; the text ends at its first NUL or
// after length bytes). Returns a non-null handle when the server carried the
// commands out, null otherwise (DdeGetLastError says why). When result is
// not null it receives DDE_FACK on success, 0 otherwise. Program Manager
// ends the conversation (XTYP_DISCONNECT) when it cannot write the menu.
HDDEDATA DdeClientTransaction(LPBYTE data, DWORD length, HCONV conv, HSZ item, UINT format, UINT type,
                              DWORD timeout, LPDWORD result);

// The last error of an instance's calls, which it then clears.
UINT DdeGetLastError(DWORD instance);
