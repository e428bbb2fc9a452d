/*
 * Assembles a request from text gathered in two buffers, one for header lines and one for form
 * fields, and hands both to the protocol object. MakeRequestHeader is the fixed sequence; derived
 * commands fill the buffers from within its virtual steps. The line and field helpers only append
 * and nothing here empties the buffers, so one object serves one request. The smaller functions
 * turn command numbers and notice kinds into text.
 */
#include "webdav/commands/HttpCommandGenerator.h"

#include "webdav/protocol/CWebDAVProtocol.h"
#include "webdav/util/TextRoutines.h"

#include <cinttypes>
#include <cstdio>

namespace webdav {

namespace {

struct CommandName {
    int32_t type;
    const char* name;
};

// Looked up by the type column, not by position, because the numbers jump from 68 to 200. Types
// without a row, such as 69 or 101, get the fallback name.
constexpr CommandName kCommandNames[] = {
    { 0, "cmdNotWebdav" },
    { 1, "cmdCmsInfo" },
    { 2, "cmdClientVersion" },
    { 3, "cmdClientInfo" },
    { 4, "cmdUserInfo" },
    { 5, "cmdRegister" },
    { 6, "cmdLogin" },
    { 7, "cmdLogout" },
    { 8, "cmdGetDiskSpace" },
    { 9, "cmdGetList" },
    { 10, "cmdGetProperty" },
    { 11, "cmdChangeProperty" },
    { 12, "cmdCreateFolder" },
    { 13, "cmdCreateFile" },
    { 14, "cmdMove" },
    { 15, "cmdCopy" },
    { 16, "cmdDelete" },
    { 17, "cmdCheckUpload" },
    { 18, "cmdUpload" },
    { 19, "cmdDownload" },
    { 20, "cmdPing" },
    { 21, "cmdNotify" },
    { 22, "cmdLock" },
    { 23, "cmdUnlock" },
    { 24, "cmdGetWasteCount" },
    { 25, "cmdGetWasteList" },
    { 26, "cmdGetWasteInfo" },
    { 27, "cmdSetWasteInfo" },
    { 28, "cmdGetLoginList" },
    { 29, "cmdDoKickout" },
    { 30, "cmdSetSyncHost" },
    { 31, "cmdChangeSyncHost" },
    { 32, "cmdAddSyncPath" },
    { 33, "cmdRemoveSyncPath" },
    { 34, "cmdClearSyncPath" },
    { 35, "cmdGetSyncPathList" },
    { 36, "cmdGetServerTime" },
    { 37, "cmdSendNoti" },
    { 38, "cmdShareDiskspace" },
    { 39, "cmdShareRootpahtlen" },
    { 40, "cmdShareCreateFolder" },
    { 41, "cmdShareGetProperty" },
    { 42, "cmdShareSetProperty" },
    { 43, "cmdShareGetList" },
    { 44, "cmdShareCheckUpload" },
    { 45, "cmdShareUpload" },
    { 46, "cmdShareDownload" },
    { 47, "cmdShareGiverGetSharingFolder" },
    { 48, "cmdShareGiverGetSharingUrl" },
    { 49, "cmdShareTakerGetGiverList" },
    { 50, "cmdShareTakerGetFolderList" },
    { 51, "cmdShareTakerGetFileList" },
    { 52, "cmdShareTakerCreateFolder" },
    { 53, "cmdShareTakerDeleteFile" },
    { 54, "cmdShareTakerCopyFile" },
    { 55, "cmdShareTakerMoveFile" },
    { 56, "cmdShareTakerCheckUpload" },
    { 57, "cmdShareTakerDoUpload" },
    { 58, "cmdShareTakerGetFileDown" },
    { 59, "cmdShareTakerGetProperty" },
    { 60, "cmdShareTakerSetProperty" },
    { 61, "cmdShareTakerGetDiskSpace" },
    { 62, "cmdShareTakerGetRootLength" },
    { 63, "cmdShareTakerLockFile" },
    { 64, "cmdShareTakerUnlockFile" },
    { 65, "cmdShareTakerSendNotify" },
    { 66, "cmdShareTakerGetInvitedList" },
    { 67, "cmdShareTakerRenameSharedRoot" },
    { 68, "cmdMakeVersionFile" },
    { 200, "cmdFinWebdav" },
};

} // namespace

const char* const kLockInfoBody = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><lockinfo xmlns:D='DAV:'><lockscope>"
                                  "<exclusive/><lockscope><locktype><write/><locktype></lockinfo>";

// Scans the table from the top. The result points to a string literal and is never null, so
// callers may print it unchecked and must not free it.
const char* GetCommandName(int32_t type)
{
    for (const auto& row : kCommandNames)
        if (row.type == type)
            return row.name;
    return "Unknown";
}

// On a kind outside 0..3 it returns false and leaves letter untouched; callers then give up the
// request.
bool NotifyLetter(int32_t kind, char& letter)
{
    static constexpr char kLetters[] = "AOPN";
    // Index 4 would be the literal's terminating NUL, so 3 is the last valid kind.
    if (kind < 0 || kind > 3)
        return false;
    letter = kLetters[kind];
    return true;
}

HttpCommandGenerator::HttpCommandGenerator(int32_t type, const char* method)
    : m_type(type)
    , m_method(method)
{
}

HttpCommandGenerator::~HttpCommandGenerator() = default;

// Takes effect only if called before MakeRequestHeader, which reads m_method when it writes the
// request head.
void HttpCommandGenerator::SetType(int32_t type, const char* method)
{
    m_type = type;
    m_method = method;
}

// Returns 1 when all four steps succeed and 0 at the first that fails. A failure after the head
// step leaves the protocol object with a partly built request, so the caller must not send on 0.
int32_t HttpCommandGenerator::MakeRequestHeader(CWebDAVProtocol& protocol)
{
    if (!MakeVirtualUrl())
        return 0;
    // The URL must be ready by now because it goes into the head. The last argument is true only
    // for commands without header lines of their own; WdRequest always reports some, so it passes
    // false.
    if (protocol.MakeRequestHead(m_method, m_virtualUrl, !HasExtraHeaders()) <= 0)
        return 0;
    if (!AppendHeader(protocol))
        return 0;
    if (!AppendContent(protocol))
        return 0;
    return 1;
}

// Fallback that reads nothing and reports 0, the value for a reply that was not parsed. WdCommand
// overrides it to call the typed Interpret.
int32_t HttpCommandGenerator::InterpretResponse(CWebDAVParser&, void*)
{
    return 0;
}

// Sends the gathered lines as they stand, so an override must add its lines before calling this.
// Having none counts as success, not as an error.
bool HttpCommandGenerator::AppendHeader(CWebDAVProtocol& protocol)
{
    if (m_extraHeader.empty())
        return true;
    return protocol.AppendString(m_extraHeader) != 0;
}

bool HttpCommandGenerator::AppendContent(CWebDAVProtocol&)
{
    return true;
}

void HttpCommandGenerator::HeaderLine(const char* name, std::string_view value)
{
    m_extraHeader.append(name).append(value).append("\r\n");
}

// Without this overload a char would be promoted to int32_t and 'T' would go out as 84.
void HttpCommandGenerator::HeaderLine(const char* name, char letter)
{
    m_extraHeader.append(name).append(1, letter).append("\r\n");
}

void HttpCommandGenerator::HeaderLine(const char* name, int32_t value)
{
    m_extraHeader.append(name).append(std::to_string(value)).append("\r\n");
}

// An empty token adds no line, so callers can pass the token of an unlocked item without testing
// it.
void HttpCommandGenerator::LockTokenLine(const std::u16string& token)
{
    if (!token.empty())
        HeaderLine("If: ", Utf16ToUtf8(token));
}

void HttpCommandGenerator::HeaderLine64(const char* name, int64_t value)
{
    m_extraHeader.append(name).append(std::to_string(value)).append("\r\n");
}

// Both numbers are printed as signed 64-bit values, so they must not exceed INT64_MAX. Start 0 and
// end 99 give "0-99" after the name.
void HttpCommandGenerator::RangeLine(const char* name, uint64_t start, uint64_t end)
{
    m_extraHeader.append(name)
        .append(std::to_string(static_cast<int64_t>(start)))
        .append("-")
        .append(std::to_string(static_cast<int64_t>(end)))
        .append("\r\n");
}

// Adds the full size after a slash: 0, 99 and 500 give "0-99/500".
void HttpCommandGenerator::RangeLine(const char* name, uint64_t start, uint64_t end, uint64_t total)
{
    m_extraHeader.append(name)
        .append(std::to_string(static_cast<int64_t>(start)))
        .append("-")
        .append(std::to_string(static_cast<int64_t>(end)))
        .append("/")
        .append(std::to_string(static_cast<int64_t>(total)))
        .append("\r\n");
}

// The separator is written before every field but the first, so no trailing "&" is left:
// "userid=a", then "useridx=7", gives "userid=a&useridx=7". The value is copied in unchanged, so a
// path must be URL-encoded by the caller.
void HttpCommandGenerator::Field(const char* key, std::string_view value)
{
    if (!m_content.empty())
        m_content += '&';
    m_content.append(key).append("=").append(value);
}

void HttpCommandGenerator::Field(const char* key, char letter)
{
    Field(key, std::string_view(&letter, 1));
}

// The temporary string lives until the call ends, long enough for the view to be copied into the
// body.
void HttpCommandGenerator::Field(const char* key, int32_t value)
{
    Field(key, std::string_view(std::to_string(value)));
}

// Has its own name because an int64_t passed to Field would not compile: it converts equally well
// to the char and int32_t overloads.
void HttpCommandGenerator::Field64(const char* key, int64_t value)
{
    Field(key, std::string_view(std::to_string(value)));
}

void HttpCommandGenerator::LoginFields(const WebDAVLoginUser& user)
{
    Field("userid", std::string_view(user.userId));
    Field("useridx", user.userIdx);
}

// An empty body counts as failure, so commands that send none must not call this. The length is
// narrowed to int32_t, which bounds the body size.
bool HttpCommandGenerator::SendContent(CWebDAVProtocol& protocol, const char* contentType)
{
    if (m_content.empty())
        return false;
    return protocol.AppendBody(contentType, m_content.data(), static_cast<int32_t>(m_content.size())) != 0;
}

} // namespace webdav
