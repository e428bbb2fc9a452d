#pragma once

// Commands on folders shared by and with the user: lists, folder creation, deletion, copy and
// move, properties, space, root length, notices, rename and truncation.

#include "webdav/commands/HttpCommandGenerator.h"

namespace webdav {

// A form POST whose body starts with the login user; subclasses add their fields.
template <typename Reply> class WdShareForm : public WdCommand<Reply> {
public:
    WdShareForm(int32_t type, const char* url, WebDAVLoginUser user)
        : WdCommand<Reply>(type, "POST")
        , m_url(url)
        , m_user(std::move(user))
    {
    }
    bool MakeVirtualUrl() override
    {
        this->m_virtualUrl = m_url;
        return true;
    }
    bool HasExtraHeaders() const override { return true; }
    bool AppendContent(CWebDAVProtocol& protocol) override
    {
        this->LoginFields(m_user);
        if (!AddFields())
            return false;
        return this->SendContent(protocol, kFormContentType);
    }

protected:
    virtual bool AddFields() { return true; }
    const char* m_url;
    WebDAVLoginUser m_user;
};

class WdShareGiverGetSharingFolder final : public WdShareForm<WebDAVSharingFolderListResult> {
public:
    explicit WdShareGiverGetSharingFolder(WebDAVLoginUser user)
        : WdShareForm(cmdShareGiverGetSharingFolder, "/GetSharingFolderList.stovia", std::move(user))
    {
    }

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVSharingFolderListResult* reply) override;
};

// The drive's answer to this page is not read: every reply counts as one that failed to parse.
class WdShareGiverGetSharingUrl final : public WdShareForm<WebDAVResultHeader> {
public:
    explicit WdShareGiverGetSharingUrl(WebDAVLoginUser user)
        : WdShareForm(cmdShareGiverGetSharingUrl, "/Url/GetSharingFolder.stovia", std::move(user))
    {
    }

protected:
    int32_t Interpret(CWebDAVParser&, WebDAVResultHeader*) override { return 0; }
};

class WdShareTakerGetGiverList final : public WdShareForm<WebDAVGiverListResult> {
public:
    explicit WdShareTakerGetGiverList(WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerGetGiverList, "/Share/GetSharedUserList.stovia", std::move(user))
    {
    }

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVGiverListResult* reply) override;
};

class WdGetFolderListShared final : public WdShareForm<WebDAVSharedFolderListResult> {
public:
    WdGetFolderListShared(int32_t, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerGetFolderList, "/Share/GetSharedFolderList.stovia", std::move(user))
    {
    }

protected:
    int32_t Interpret(CWebDAVParser& parser, WebDAVSharedFolderListResult* reply) override;
};

class WdShareTakerGetInvitedList final : public WdShareForm<WebDAVSharedFolderListResult> {
public:
    WdShareTakerGetInvitedList(int32_t, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerGetInvitedList, "/GetNewShare.stovia", std::move(user))
    {
    }

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVSharedFolderListResult* reply) override;
};

class WdGetFileListShared final : public WdShareForm<WebDAVListResult> {
public:
    WdGetFileListShared(const WebDAVShareListParam* request, WebDAVLoginUser user);
    bool MakeVirtualUrl() override;

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVListResult* reply) override;

private:
    const WebDAVShareListParam* m_pRequest;
};

class WdCreateFolderShared final : public WdShareForm<WebDAVResultHeader> {
public:
    WdCreateFolderShared(const WebDAVShareCreateFolderParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerCreateFolder, "/Share/MakeFolder.stovia", std::move(user))
        , m_pRequest(request)
    {
    }

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply) override;

private:
    const WebDAVShareCreateFolderParam* m_pRequest;
};

class WdDeleteFileShared final : public WdShareForm<WebDAVResultHeader> {
public:
    WdDeleteFileShared(const WebDAVShareDeleteParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerDeleteFile, "/Share/DoSharedDelete.stovia", std::move(user))
        , m_pRequest(request)
    {
    }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply) override;

private:
    const WebDAVShareDeleteParam* m_pRequest;
};

class WdCopyMoveFileShared final : public WdShareForm<WebDAVResultHeader> {
public:
    WdCopyMoveFileShared(const WebDAVShareCopyMoveParam* request, WebDAVLoginUser user, int32_t loginIdc, int32_t copy)
        : WdShareForm(copy ? cmdShareTakerCopyFile : cmdShareTakerMoveFile,
            copy ? "/Share/DoCopy.stovia" : "/Share/DoMove.stovia", std::move(user))
        , m_pRequest(request)
        , m_loginIdc(loginIdc)
    {
    }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply) override;

private:
    const WebDAVShareCopyMoveParam* m_pRequest;
    int32_t m_loginIdc;
};

class WdGetPropertyShared final : public WdShareForm<WebDAVPropertyResult> {
public:
    WdGetPropertyShared(const WebDAVSharePropertyParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerGetProperty, "/Share/GetProperty.stovia", std::move(user))
        , m_pRequest(request)
    {
    }

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVPropertyResult* reply) override;

private:
    const WebDAVSharePropertyParam* m_pRequest;
};

class WdSetPropertyShared final : public WdShareForm<WebDAVPropertyResult> {
public:
    WdSetPropertyShared(const WebDAVSharePropertyParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerSetProperty, "/Share/SetProperty.stovia", std::move(user))
        , m_pRequest(request)
    {
    }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVPropertyResult* reply) override;

private:
    const WebDAVSharePropertyParam* m_pRequest;
};

class WdGetDiskSpaceShared final : public WdShareForm<WebDAVDiskSpaceResult> {
public:
    WdGetDiskSpaceShared(const WebDAVShareOwnerParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerGetDiskSpace, "/Share/GetDiskSpace.stovia", std::move(user))
        , m_pRequest(request)
    {
    }

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVDiskSpaceResult* reply) override;

private:
    const WebDAVShareOwnerParam* m_pRequest;
};

class WdShareTakerGetRootLength final : public WdShareForm<WebDAVCountResult> {
public:
    WdShareTakerGetRootLength(const WebDAVShareOwnerParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerGetRootLength, "/Share/GetRootPathLen.stovia", std::move(user))
        , m_pRequest(request)
    {
    }

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVCountResult* reply) override;

private:
    const WebDAVShareOwnerParam* m_pRequest;
};

class WdShareTakerSendNotify final : public WdShareForm<WebDAVResultHeader> {
public:
    WdShareTakerSendNotify(const WebDAVShareNotifyParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerSendNotify, "/Share/SendNoti.stovia", std::move(user))
        , m_pRequest(request)
    {
    }

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply) override;

private:
    const WebDAVShareNotifyParam* m_pRequest;
};

class WdShareTakerRenameSharedRoot final : public WdShareForm<WebDAVResultHeader> {
public:
    WdShareTakerRenameSharedRoot(const WebDAVShareRenameParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerRenameSharedRoot, "/Share/DoRenameRoot.stovia", std::move(user))
        , m_pRequest(request)
    {
    }

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply) override;

private:
    const WebDAVShareRenameParam* m_pRequest;
};

class WdShareTruncateFile final : public WdShareForm<WebDAVResultHeader> {
public:
    WdShareTruncateFile(const WebDAVShareTruncateParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTruncateFile, "/Share/GetTruncateFile.stovia", std::move(user))
        , m_pRequest(request)
    {
    }

protected:
    bool AddFields() override;
    int32_t Interpret(CWebDAVParser& parser, WebDAVResultHeader* reply) override;

private:
    const WebDAVShareTruncateParam* m_pRequest;
};

} // namespace webdav
