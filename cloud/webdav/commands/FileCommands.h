#pragma once

// Upload, download, move, copy and delete on the user's own drive, all reading one
// WebDAVFileParam.

#include "webdav/commands/HttpCommandGenerator.h"

namespace webdav {

class WdCheckUpload final
    : public WdRequest<WebDAVFileParam, WebDAVFileResult, &CWebDAVParser::InterpretResponseCheckUpload> {
public:
    WdCheckUpload(const WebDAVFileParam* request, WebDAVLoginUser user)
        : WdRequest(cmdCheckUpload, "GET", request, std::move(user))
    {
    }
    bool MakeVirtualUrl() override;
    bool AppendHeader(CWebDAVProtocol& protocol) override;
};

class WdCreateFile : public WdRequest<WebDAVFileParam, WebDAVFileResult, &CWebDAVParser::InterpretResponseUpload> {
public:
    explicit WdCreateFile(const WebDAVFileParam* request, int32_t type = cmdCreateFile)
        : WdRequest(type, "PUT", request)
    {
    }
    bool MakeVirtualUrl() override;
    bool AppendHeader(CWebDAVProtocol& protocol) override;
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

class WdUploadEx final : public WdRequest<WebDAVFileParam, WebDAVFileResult, &CWebDAVParser::InterpretResponseUpload> {
public:
    explicit WdUploadEx(const WebDAVFileParam* request)
        : WdRequest(cmdUpload, "PUT", request)
    {
    }
    int32_t MakeRequestHeader(CWebDAVProtocol& protocol) override;
    bool MakeVirtualUrl() override;
    bool AppendHeader(CWebDAVProtocol& protocol) override;
};

class WdDownload final
    : public WdRequest<WebDAVFileParam, WebDAVFileResult, &CWebDAVParser::InterpretResponseDownload> {
public:
    WdDownload(const WebDAVFileParam* request, WebDAVLoginUser user);
    bool MakeVirtualUrl() override;
    bool AppendHeader(CWebDAVProtocol& protocol) override;
    bool AppendContent(CWebDAVProtocol& protocol) override;
};

class WdMove final : public WdRequest<WebDAVFileParam, WebDAVResultHeader, &CWebDAVParser::InterpretResultFormA> {
public:
    explicit WdMove(const WebDAVFileParam* request)
        : WdRequest(cmdMove, "MOVE", request)
    {
    }
    bool MakeVirtualUrl() override;
    bool AppendHeader(CWebDAVProtocol& protocol) override;
};

class WdCopy final : public WdRequest<WebDAVFileParam, WebDAVResultHeader, &CWebDAVParser::InterpretResultFormA> {
public:
    explicit WdCopy(const WebDAVFileParam* request)
        : WdRequest(cmdCopy, "COPY", request)
    {
    }
    bool MakeVirtualUrl() override;
    bool AppendHeader(CWebDAVProtocol& protocol) override;
};

// Its reply goes into the transfer's WebDAVFileResult, which begins with the result header.
class WdDelete final : public WdRequest<WebDAVFileParam, WebDAVFileResult> {
public:
    explicit WdDelete(const WebDAVFileParam* request)
        : WdRequest(cmdDelete, "DELETE", request)
    {
    }
    bool MakeVirtualUrl() override;
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVFileResult* reply) override;
};

} // namespace webdav
