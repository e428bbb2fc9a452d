/*
 * Binds each drive operation to a request record, a reply record, a parser routine, an HTTP verb
 * and a command number. The inherited MakeRequestHeader then drives the overrides in a fixed
 * order: URL, request head, header lines, body. Commands without a fixed page must build their own
 * URL, because the WdRequest version returns false when it has no page. Request records are held
 * by plain pointer, so the caller must keep them alive until the request has been built.
 */
#pragma once

// Listing, properties, folder creation, locks, version files and truncation on the user's own
// drive, and a folder's properties inside a shared folder.

#include "webdav/commands/HttpCommandGenerator.h"

namespace webdav {

// Left open for derivation, unlike the other commands here, so that the recursive listing can
// reuse its URL step and its parser routine.
class WdGetList : public WdRequest<WebDAVListParam, WebDAVListResult, &CWebDAVParser::InterpretResponseGetList> {
public:
    WdGetList(const WebDAVListParam* request, WebDAVLoginUser user);
    bool MakeVirtualUrl() override;
    bool AppendContent(CWebDAVProtocol& protocol) override;
};

// Replaces only the body. The URL comes from WdGetList::MakeVirtualUrl and the reply is read into
// the same WebDAVListResult, so a change to either step affects both listings.
class WdGetRecursiveList final : public WdGetList {
public:
    WdGetRecursiveList(const WebDAVListParam* request, WebDAVLoginUser user);
    bool AppendContent(CWebDAVProtocol& protocol) override;

private:
    int32_t m_startNum;
    int32_t m_count;
    std::u16string m_startPath;
};

// No login user or page is passed up, so m_user stays default-constructed and the URL has to come
// from the override.
class WdGetProperty final
    : public WdRequest<WebDAVPropertyParam, WebDAVPropertyResult, &CWebDAVParser::InterpretResponseGetProperty> {
public:
    explicit WdGetProperty(const WebDAVPropertyParam* request)
        : WdRequest(cmdGetProperty, "PROPFIND", request)
    {
    }
    bool MakeVirtualUrl() override;
    bool AppendContent(CWebDAVProtocol& protocol) override;
};

// Its page is fixed, so only the body is built per request. Type 101 has no row in the trace name
// table and shows as "Unknown".
class WdGetFolderProperty final : public WdRequest<WebDAVFolderPropertyParam, WebDAVFolderPropertyResult,
                                      &CWebDAVParser::InterpretResponseGetFolderProperty> {
public:
    WdGetFolderProperty(const WebDAVFolderPropertyParam* request, WebDAVLoginUser user)
        : WdRequest(cmdGetFolderProperty, "POST", request, std::move(user), "/GetProperty.stovia")
    {
    }
    bool AppendContent(CWebDAVProtocol& protocol) override;
};

// Same records and parser routine as WdGetFolderProperty. Only the page, the command number (162
// instead of 101) and the body differ.
class WdGetSharedFolderProperty final : public WdRequest<WebDAVFolderPropertyParam, WebDAVFolderPropertyResult,
                                            &CWebDAVParser::InterpretResponseGetFolderProperty> {
public:
    WdGetSharedFolderProperty(const WebDAVFolderPropertyParam* request, WebDAVLoginUser user)
        : WdRequest(cmdGetSharedFolderProperty, "POST", request, std::move(user), "/Share/GetProperty.stovia")
    {
    }
    bool AppendContent(CWebDAVProtocol& protocol) override;
};

// Header lines must be added in AppendHeader: by the time AppendContent runs, that step is over
// and a line added there would not be sent.
class WdChangeProperty final : public WdRequest<WebDAVChangePropertyParam, WebDAVPropertyResult,
                                   &CWebDAVParser::InterpretResponseChangeProperty> {
public:
    explicit WdChangeProperty(const WebDAVChangePropertyParam* request)
        : WdRequest(cmdChangeProperty, "PROPPATCH", request)
    {
    }
    bool MakeVirtualUrl() override;
    bool AppendHeader(CWebDAVProtocol& protocol) override;
    bool AppendContent(CWebDAVProtocol& protocol) override;
};

// MKCOL goes out without a body: AppendContent is not overridden, and the inherited one succeeds
// without writing anything.
class WdCreateFolder final
    : public WdRequest<WebDAVCreateFolderParam, WebDAVResultHeader, &CWebDAVParser::InterpretResultFormB> {
public:
    explicit WdCreateFolder(const WebDAVCreateFolderParam* request)
        : WdRequest(cmdCreateFolder, "MKCOL", request)
    {
    }
    bool MakeVirtualUrl() override;
    bool AppendHeader(CWebDAVProtocol& protocol) override;
};

class WdLock final : public WdRequest<WebDAVLockParam, WebDAVLockResult, &CWebDAVParser::InterpretResponseLock> {
public:
    explicit WdLock(const WebDAVLockParam* request)
        : WdRequest(cmdLock, "LOCK", request)
    {
    }
    bool MakeVirtualUrl() override;
    bool AppendHeader(CWebDAVProtocol& protocol) override;
    bool AppendContent(CWebDAVProtocol& protocol) override;
};

// Shares the request record, reply record and parser routine of WdLock, so changing any of these
// touches both. Unlike LOCK it sends no body.
class WdUnlock final : public WdRequest<WebDAVLockParam, WebDAVLockResult, &CWebDAVParser::InterpretResponseLock> {
public:
    explicit WdUnlock(const WebDAVLockParam* request)
        : WdRequest(cmdUnlock, "UNLOCK", request)
    {
    }
    bool MakeVirtualUrl() override;
    bool AppendHeader(CWebDAVProtocol& protocol) override;
};

// A GET that still carries the login user, which the overrides can read from m_user. No page is
// given, so MakeVirtualUrl must be overridden.
class WdMakeVersionFile final
    : public WdRequest<WebDAVVersionFileParam, WebDAVResultHeader, &CWebDAVParser::InterpretResponseMakeVerFile> {
public:
    WdMakeVersionFile(const WebDAVVersionFileParam* request, WebDAVLoginUser user)
        : WdRequest(cmdMakeVersionFile, "GET", request, std::move(user))
    {
    }
    bool MakeVirtualUrl() override;
    bool AppendHeader(CWebDAVProtocol& protocol) override;
};

class WdTruncateFile final
    : public WdRequest<WebDAVTruncateParam, WebDAVResultHeader, &CWebDAVParser::InterpretResultFormB> {
public:
    WdTruncateFile(const WebDAVTruncateParam* request, WebDAVLoginUser user)
        : WdRequest(cmdTruncateFile, "POST", request, std::move(user), "/GetTruncateFile.stovia")
    {
    }
    bool AppendContent(CWebDAVProtocol& protocol) override;
};

} // namespace webdav
