/*
 * Declares the commands that check, send, fetch, lock and unlock items in a shared folder. Each
 * class ties a command number and a page or HTTP verb to a parameter record, a reply record and
 * the CWebDAVParser method that reads the reply. The base templates work from these, and the
 * overrides supply the parts that differ.
 */
#pragma once

// Transfers and locks inside a folder shared with the user.

#include "webdav/commands/ShareCommands.h"

namespace webdav {

// The text itself starts with two dashes and a delimiter line adds two more, so delimiter lines in
// the body begin with four, while the Content-Type header names the text as it stands here.
constexpr const char* kMultipartBoundary = "--STOVIA_MULTIPARTSFORMDATA_BOUNDARY";
// "\r\n" "--" boundary "--" "\r\n", sent by the controller after the last chunk.
std::string MultipartClosingDelimiter();

class WdCheckUploadShared final : public WdShareForm<WebDAVShareFileParam, WebDAVFileResult,
                                      &CWebDAVParser::InterpretResponseShareTakerCheckUpload> {
public:
    WdCheckUploadShared(const WebDAVShareFileParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerCheckUpload, "/Share/CheckUpload.stovia", request, std::move(user))
    {
    }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    bool AddFields() override;
};

// Built on WdRequest instead of WdShareForm, because AppendHeader writes the multipart text itself
// and the controller sends the file bytes after it.
class WdUploadShared final : public WdRequest<WebDAVShareFileParam, WebDAVUploadSharedResult,
                                 &CWebDAVParser::InterpretResponseShareTakerDoUpload> {
public:
    WdUploadShared(const WebDAVShareFileParam* request, WebDAVLoginUser user)
        : WdRequest(cmdShareTakerDoUpload, "POST", request, std::move(user), "/Share/DoUpload.stovia")
    {
    }
    int32_t MakeRequestHeader(CWebDAVProtocol& protocol) override;
    bool AppendHeader(CWebDAVProtocol& protocol) override;
};

class WdDownloadShared final : public WdShareForm<WebDAVShareFileParam, WebDAVDownloadSharedResult,
                                   &CWebDAVParser::InterpretResponseShareTakerGetFileDown> {
public:
    WdDownloadShared(const WebDAVShareFileParam* request, WebDAVLoginUser user);
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    bool AddFields() override;
};

class WdShareTakerLockFile final
    : public WdRequest<WebDAVShareLockParam, WebDAVLockResult, &CWebDAVParser::InterpretResponseShareTakerLockFile> {
public:
    // No page is passed on: the target depends on the request and is made in MakeVirtualUrl.
    WdShareTakerLockFile(const WebDAVShareLockParam* request, WebDAVLoginUser user)
        : WdRequest(cmdShareTakerLockFile, "LOCK", request, std::move(user))
    {
    }
    bool MakeVirtualUrl() override;
    bool AppendHeader(CWebDAVProtocol& protocol) override;
    bool AppendContent(CWebDAVProtocol& protocol) override;
};

// Uses the lock command's reply record and parser, so both replies are read in the same way.
class WdShareTakerUnlockFile final
    : public WdRequest<WebDAVShareLockParam, WebDAVLockResult, &CWebDAVParser::InterpretResponseShareTakerLockFile> {
public:
    WdShareTakerUnlockFile(const WebDAVShareLockParam* request, WebDAVLoginUser user)
        : WdRequest(cmdShareTakerUnlockFile, "UNLOCK", request, std::move(user))
    {
    }
    bool MakeVirtualUrl() override;
    bool AppendHeader(CWebDAVProtocol& protocol) override;
};

// The target of the two lock commands: "<prefix>|" before the encoded item path when the
// prefix number is not 0.
bool SharedLockTarget(const WebDAVShareLockParam& request, std::string& target);

} // namespace webdav
