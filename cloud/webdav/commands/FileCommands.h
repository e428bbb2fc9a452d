#pragma once

// Upload, download, move, copy and delete on the user's own drive, all reading one
// WebDAVFileParam.

#include "webdav/commands/HttpCommandGenerator.h"

namespace webdav {

class WdCheckUpload final : public WdCommand<WebDAVFileResult> {
public:
    WdCheckUpload(const WebDAVFileParam* request, WebDAVLoginUser user)
        : WdCommand(cmdCheckUpload, "GET")
        , m_pRequest(request)
        , m_user(std::move(user))
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVFileResult* reply) override;

private:
    const WebDAVFileParam* m_pRequest;
    WebDAVLoginUser m_user;
};

class WdCreateFile : public WdCommand<WebDAVFileResult> {
public:
    explicit WdCreateFile(const WebDAVFileParam* request, int32_t type = cmdCreateFile)
        : WdCommand(type, "PUT")
        , m_pRequest(request)
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVFileResult* reply) override;
    const WebDAVFileParam* m_pRequest;
};

// A whole file as one PUT body: the first request writes the head, the following ones
// (no total, no append) write nothing and the controller sends only their chunk.
class WdUpload final : public WdCreateFile {
public:
    explicit WdUpload(const WebDAVFileParam* request)
        : WdCreateFile(request, cmdUpload)
    {
    }
    int32_t MakeRequestHeader(CWebDAVProtocol& protocol) override;
};

class WdUploadEx final : public WdCommand<WebDAVFileResult> {
public:
    explicit WdUploadEx(const WebDAVFileParam* request)
        : WdCommand(cmdUpload, "PUT")
        , m_pRequest(request)
    {
    }
    int32_t MakeRequestHeader(CWebDAVProtocol& protocol) override;
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVFileResult* reply) override;

private:
    const WebDAVFileParam* m_pRequest;
};

class WdDownload final : public WdCommand<WebDAVFileResult> {
public:
    WdDownload(const WebDAVFileParam* request, WebDAVLoginUser user);
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendHeader(CWebDAVProtocol& protocol) override;
    bool AppendContent(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVFileResult* reply) override;

private:
    const WebDAVFileParam* m_pRequest;
    WebDAVLoginUser m_user;
};

class WdMove final : public WdCommand<WebDAVResultHeader> {
public:
    explicit WdMove(const WebDAVFileParam* request)
        : WdCommand(cmdMove, "MOVE")
        , m_pRequest(request)
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply) override;

private:
    const WebDAVFileParam* m_pRequest;
};

class WdCopy final : public WdCommand<WebDAVResultHeader> {
public:
    explicit WdCopy(const WebDAVFileParam* request)
        : WdCommand(cmdCopy, "COPY")
        , m_pRequest(request)
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply) override;

private:
    const WebDAVFileParam* m_pRequest;
};

// Its reply goes into the transfer's WebDAVFileResult, which begins with the result header.
class WdDelete final : public WdCommand<WebDAVFileResult> {
public:
    explicit WdDelete(const WebDAVFileParam* request)
        : WdCommand(cmdDelete, "DELETE")
        , m_pRequest(request)
    {
    }
    bool MakeVirtualUrl() override;
    bool HasExtraHeaders() const override { return true; }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVFileResult* reply) override;

private:
    const WebDAVFileParam* m_pRequest;
};

} // namespace webdav
