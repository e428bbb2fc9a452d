#pragma once

// Listing, properties, folder creation, locks, version files and truncation on the user's own
// drive, and a folder's properties inside a shared folder.

#include "webdav/commands/HttpCommandGenerator.h"

namespace webdav {

class WdGetList : public WdCommand<WebDAVListResult> {
public:
    WdGetList(const WebDAVListParam* request, WebDAVLoginUser user);
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendContent(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVListResult* reply) override;
    const WebDAVListParam* m_pRequest;
    WebDAVLoginUser m_user;
};

class WdGetRecursiveList final : public WdGetList {
public:
    WdGetRecursiveList(const WebDAVListParam* request, WebDAVLoginUser user);
    bool AppendContent(CWebDAVProtocol& protocol) override;

private:
    int32_t m_startNum;
    int32_t m_count;
    std::u16string m_startPath;
};

class WdGetProperty final : public WdCommand<WebDAVPropertyResult> {
public:
    explicit WdGetProperty(const WebDAVPropertyParam* request)
        : WdCommand(cmdGetProperty, "PROPFIND")
        , m_pRequest(request)
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendContent(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVPropertyResult* reply) override;

private:
    const WebDAVPropertyParam* m_pRequest;
};

class WdGetFolderProperty final : public WdCommand<WebDAVFolderPropertyResult> {
public:
    WdGetFolderProperty(const WebDAVFolderPropertyParam* request, WebDAVLoginUser user)
        : WdCommand(cmdGetFolderProperty, "POST")
        , m_pRequest(request)
        , m_user(std::move(user))
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendContent(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVFolderPropertyResult* reply) override;

private:
    const WebDAVFolderPropertyParam* m_pRequest;
    WebDAVLoginUser m_user;
};

class WdGetSharedFolderProperty final : public WdCommand<WebDAVFolderPropertyResult> {
public:
    WdGetSharedFolderProperty(const WebDAVFolderPropertyParam* request, WebDAVLoginUser user)
        : WdCommand(cmdGetSharedFolderProperty, "POST")
        , m_pRequest(request)
        , m_user(std::move(user))
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendContent(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVFolderPropertyResult* reply) override;

private:
    const WebDAVFolderPropertyParam* m_pRequest;
    WebDAVLoginUser m_user;
};

class WdChangeProperty final : public WdCommand<WebDAVPropertyResult> {
public:
    explicit WdChangeProperty(const WebDAVChangePropertyParam* request)
        : WdCommand(cmdChangeProperty, "PROPPATCH")
        , m_pRequest(request)
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendHeader(CWebDAVProtocol& protocol) override;
    bool AppendContent(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVPropertyResult* reply) override;

private:
    const WebDAVChangePropertyParam* m_pRequest;
};

class WdCreateFolder final : public WdCommand<WebDAVResultHeader> {
public:
    explicit WdCreateFolder(const WebDAVCreateFolderParam* request)
        : WdCommand(cmdCreateFolder, "MKCOL")
        , m_pRequest(request)
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply) override;

private:
    const WebDAVCreateFolderParam* m_pRequest;
};

class WdLock final : public WdCommand<WebDAVLockResult> {
public:
    explicit WdLock(const WebDAVLockParam* request)
        : WdCommand(cmdLock, "LOCK")
        , m_pRequest(request)
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendHeader(CWebDAVProtocol& protocol) override;
    bool AppendContent(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVLockResult* reply) override;

private:
    const WebDAVLockParam* m_pRequest;
};

class WdUnlock final : public WdCommand<WebDAVLockResult> {
public:
    explicit WdUnlock(const WebDAVLockParam* request)
        : WdCommand(cmdUnlock, "UNLOCK")
        , m_pRequest(request)
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVLockResult* reply) override;

private:
    const WebDAVLockParam* m_pRequest;
};

class WdMakeVersionFile final : public WdCommand<WebDAVResultHeader> {
public:
    WdMakeVersionFile(const WebDAVVersionFileParam* request, WebDAVLoginUser user)
        : WdCommand(cmdMakeVersionFile, "GET")
        , m_pRequest(request)
        , m_user(std::move(user))
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply) override;

private:
    const WebDAVVersionFileParam* m_pRequest;
    WebDAVLoginUser m_user;
};

class WdTruncateFile final : public WdCommand<WebDAVResultHeader> {
public:
    WdTruncateFile(const WebDAVTruncateParam* request, WebDAVLoginUser user)
        : WdCommand(cmdTruncateFile, "POST")
        , m_pRequest(request)
        , m_user(std::move(user))
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendContent(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply) override;

private:
    const WebDAVTruncateParam* m_pRequest;
    WebDAVLoginUser m_user;
};

} // namespace webdav
