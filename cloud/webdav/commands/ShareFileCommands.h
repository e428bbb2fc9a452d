#pragma once

// Transfers and locks inside a folder shared with the user.

#include "webdav/commands/ShareCommands.h"

namespace webdav {

constexpr const char* kMultipartBoundary = "--STOVIA_MULTIPARTSFORMDATA_BOUNDARY";
// "\r\n" "--" boundary "--" "\r\n", sent by the controller after the last chunk.
std::string MultipartClosingDelimiter();

class WdCheckUploadShared final : public WdShareForm<WebDAVFileResult> {
public:
    WdCheckUploadShared(const WebDAVShareFileParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerCheckUpload, "/Share/CheckUpload.stovia", std::move(user))
        , m_pRequest(request)
    {
    }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVFileResult* reply) override;

private:
    const WebDAVShareFileParam* m_pRequest;
};

class WdUploadShared final : public WdCommand<WebDAVUploadSharedResult> {
public:
    WdUploadShared(const WebDAVShareFileParam* request, WebDAVLoginUser user)
        : WdCommand(cmdShareTakerDoUpload, "POST")
        , m_pRequest(request)
        , m_user(std::move(user))
    {
    }
    int32_t MakeRequestHeader(CWebDAVProtocol& protocol) override;
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVUploadSharedResult* reply) override;

private:
    const WebDAVShareFileParam* m_pRequest;
    WebDAVLoginUser m_user;
};

class WdDownloadShared final : public WdShareForm<WebDAVDownloadSharedResult> {
public:
    WdDownloadShared(const WebDAVShareFileParam* request, WebDAVLoginUser user);
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVDownloadSharedResult* reply) override;

private:
    const WebDAVShareFileParam* m_pRequest;
};

class WdShareTakerLockFile final : public WdCommand<WebDAVLockResult> {
public:
    WdShareTakerLockFile(const WebDAVShareLockParam* request, WebDAVLoginUser user)
        : WdCommand(cmdShareTakerLockFile, "LOCK")
        , m_pRequest(request)
        , m_user(std::move(user))
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendHeader(CWebDAVProtocol& protocol) override;
    bool AppendContent(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVLockResult* reply) override;

private:
    const WebDAVShareLockParam* m_pRequest;
    WebDAVLoginUser m_user;
};

class WdShareTakerUnlockFile final : public WdCommand<WebDAVLockResult> {
public:
    WdShareTakerUnlockFile(const WebDAVShareLockParam* request, WebDAVLoginUser user)
        : WdCommand(cmdShareTakerUnlockFile, "UNLOCK")
        , m_pRequest(request)
        , m_user(std::move(user))
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVLockResult* reply) override;

private:
    const WebDAVShareLockParam* m_pRequest;
    WebDAVLoginUser m_user;
};

// The target of the two lock commands: "<prefix>|" before the encoded item path when the
// prefix number is not 0.
bool SharedLockTarget(const WebDAVShareLockParam& request, std::string& target);

} // namespace webdav
