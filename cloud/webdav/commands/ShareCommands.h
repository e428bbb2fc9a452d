/*
 * Builds sharing requests as form posts on top of one template, WdShareForm, which writes the
 * login user, lets the subclass add its fields and sends the result. A typical subclass supplies
 * only its page, command number, record types and AddFields. Some also override AppendHeader,
 * which runs before the body is built, to pass on a lock token. Commands with Param void have no
 * request record and pass a null pointer, so their code must not read m_pRequest.
 */
#pragma once

// Commands on folders shared by and with the user: lists, folder creation, deletion, copy and
// move, properties, space, root length, notices, rename and truncation.

#include "webdav/commands/HttpCommandGenerator.h"

namespace webdav {

// A form POST to a fixed page whose body starts with the login user; subclasses add their fields.
template <typename Param, typename Reply, auto Read = nullptr>
class WdShareForm : public WdRequest<Param, Reply, Read> {
public:
    // The page pointer is stored, not copied, and is read later by MakeVirtualUrl, so it must
    // outlive the command; the string literals used here do. The request record is likewise only
    // pointed to.
    WdShareForm(int32_t type, const char* page, const Param* request, WebDAVLoginUser user)
        : WdRequest<Param, Reply, Read>(type, "POST", request, std::move(user), page)
    {
    }
    // The login fields go first, so every body opens with userid and useridx. If AddFields returns
    // false nothing is sent, and MakeRequestHeader reports 0.
    bool AppendContent(CWebDAVProtocol& protocol) override
    {
        // Members need "this->" because the base class depends on the template parameters and
        // plain names would not be looked up in it.
        this->LoginFields(this->m_user);
        if (!AddFields())
            return false;
        return this->SendContent(protocol, kFormContentType);
    }

protected:
    // The default suits pages that need nothing beyond the login user. The body is still not empty
    // then, so SendContent accepts it.
    virtual bool AddFields() { return true; }
};

// Sends just the login user, as AddFields is not overridden.
class WdShareGiverGetSharingFolder final : public WdShareForm<void, WebDAVSharingFolderListResult,
                                               &CWebDAVParser::InterpretResponseShareGiverGetSharingFolder> {
public:
    explicit WdShareGiverGetSharingFolder(WebDAVLoginUser user)
        : WdShareForm(cmdShareGiverGetSharingFolder, "/GetSharingFolderList.stovia", nullptr, std::move(user))
    {
    }
};

// The drive's answer to this page is not read: every reply counts as one that failed to parse.
class WdShareGiverGetSharingUrl final : public WdShareForm<void, WebDAVResultHeader> {
public:
    explicit WdShareGiverGetSharingUrl(WebDAVLoginUser user)
        : WdShareForm(cmdShareGiverGetSharingUrl, "/Url/GetSharingFolder.stovia", nullptr, std::move(user))
    {
    }

protected:
    // Leaves the reply record untouched, so callers cannot expect a result code from this command
    // to be filled in here.
    int32_t Interpret(CWebDAVParser&, WebDAVResultHeader*) override { return 0; }
};

// The user is identified by the login fields alone; the difference from the other record-less
// lists lies in the page and the parser routine.
class WdShareTakerGetGiverList final
    : public WdShareForm<void, WebDAVGiverListResult, &CWebDAVParser::InterpretResponseShareTakerGetGiverList> {
public:
    explicit WdShareTakerGetGiverList(WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerGetGiverList, "/Share/GetSharedUserList.stovia", nullptr, std::move(user))
    {
    }
};

class WdGetFolderListShared final
    : public WdShareForm<void, WebDAVSharedFolderListResult, &CWebDAVParser::InterpretResponseShareTakerGetFolderList> {
public:
    // The first argument is accepted but ignored; no value passed there changes the request.
    WdGetFolderListShared(int32_t, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerGetFolderList, "/Share/GetSharedFolderList.stovia", nullptr, std::move(user))
    {
    }
};

class WdShareTakerGetInvitedList final : public WdShareForm<void, WebDAVSharedFolderListResult,
                                             &CWebDAVParser::InterpretResponseShareTakerGetInvitedList> {
public:
    // The first argument is ignored here too: AddFields sends type 0 whatever is passed.
    WdShareTakerGetInvitedList(int32_t, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerGetInvitedList, "/GetNewShare.stovia", nullptr, std::move(user))
    {
    }

protected:
    bool AddFields() override;
};

// One class for two pages, the file list and the photo list, chosen by the request's mode. Both
// replies go through the same parser routine into a WebDAVListResult.
class WdGetFileListShared final : public WdShareForm<WebDAVShareListParam, WebDAVListResult,
                                      &CWebDAVParser::InterpretResponseShareTakerGetFileList> {
public:
    WdGetFileListShared(const WebDAVShareListParam* request, WebDAVLoginUser user);
    bool MakeVirtualUrl() override;

protected:
    bool AddFields() override;
};

// The reply record is a bare WebDAVResultHeader, so ResultHeader returns the record itself instead
// of its header member. The same holds for the other commands here that use InterpretResultFormB.
class WdCreateFolderShared final
    : public WdShareForm<WebDAVShareCreateFolderParam, WebDAVResultHeader, &CWebDAVParser::InterpretResultFormB> {
public:
    WdCreateFolderShared(const WebDAVShareCreateFolderParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerCreateFolder, "/Share/MakeFolder.stovia", request, std::move(user))
    {
    }

protected:
    bool AddFields() override;
};

// The lock token travels as an "If:" header line, while the item, the notice letter and the kind
// of deletion travel in the body.
class WdDeleteFileShared final
    : public WdShareForm<WebDAVShareDeleteParam, WebDAVResultHeader, &CWebDAVParser::InterpretResultFormB> {
public:
    WdDeleteFileShared(const WebDAVShareDeleteParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerDeleteFile, "/Share/DoSharedDelete.stovia", request, std::move(user))
    {
    }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    bool AddFields() override;
};

// Copy and move send the same fields, so the page alone tells the drive which is meant. Each end
// may be a shared folder or the user's own drive.
class WdCopyMoveFileShared final
    : public WdShareForm<WebDAVShareCopyMoveParam, WebDAVResultHeader, &CWebDAVParser::InterpretResultFormB> {
public:
    // Any nonzero copy means copy and 0 means move. Command number and page are picked from the
    // same flag and must stay in step, or the type would not match the page posted to.
    WdCopyMoveFileShared(const WebDAVShareCopyMoveParam* request, WebDAVLoginUser user, int32_t loginIdc, int32_t copy)
        : WdShareForm(copy ? cmdShareTakerCopyFile : cmdShareTakerMoveFile,
            copy ? "/Share/DoCopy.stovia" : "/Share/DoMove.stovia", request, std::move(user))
        , m_loginIdc(loginIdc)
    {
    }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    bool AddFields() override;

private:
    // Used only for an end that lies on the user's own drive; a shared end takes the number from
    // the request record.
    int32_t m_loginIdc;
};

// Uses the same request record as WdSetPropertyShared but reads only the owner, share number, path
// and folder flag. The flags, dates and lock token have no effect here.
class WdGetPropertyShared final : public WdShareForm<WebDAVSharePropertyParam, WebDAVPropertyResult,
                                      &CWebDAVParser::InterpretResponseShareTakerGetProperty> {
public:
    WdGetPropertyShared(const WebDAVSharePropertyParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerGetProperty, "/Share/GetProperty.stovia", request, std::move(user))
    {
    }

protected:
    bool AddFields() override;
};

// Takes the lock token for the header step and up to two dates for the body, depending on the
// record's flags.
class WdSetPropertyShared final : public WdShareForm<WebDAVSharePropertyParam, WebDAVPropertyResult,
                                      &CWebDAVParser::InterpretResponseShareTakerSetProperty> {
public:
    WdSetPropertyShared(const WebDAVSharePropertyParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerSetProperty, "/Share/SetProperty.stovia", request, std::move(user))
    {
    }
    bool AppendHeader(CWebDAVProtocol& protocol) override;

protected:
    bool AddFields() override;
};

// Sends the same body as WdShareTakerGetRootLength, the login user and the shared folder's owner
// fields. The page and the parser routine decide which answer comes back.
class WdGetDiskSpaceShared final : public WdShareForm<WebDAVShareOwnerParam, WebDAVDiskSpaceResult,
                                       &CWebDAVParser::InterpretResponseShareTakerGetDiskSpace> {
public:
    WdGetDiskSpaceShared(const WebDAVShareOwnerParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerGetDiskSpace, "/Share/GetDiskSpace.stovia", request, std::move(user))
    {
    }

protected:
    bool AddFields() override;
};

// The reply is a WebDAVCountResult, so the record passed to InterpretResponse must be of that
// type: the pointer arrives as void* and is cast without a check.
class WdShareTakerGetRootLength final : public WdShareForm<WebDAVShareOwnerParam, WebDAVCountResult,
                                            &CWebDAVParser::InterpretResponseShareTakerGetRootLength> {
public:
    WdShareTakerGetRootLength(const WebDAVShareOwnerParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerGetRootLength, "/Share/GetRootPathLen.stovia", request, std::move(user))
    {
    }

protected:
    bool AddFields() override;
};

// Fails without sending if the notice kind is outside 0..3, since there is no letter for it.
class WdShareTakerSendNotify final
    : public WdShareForm<WebDAVShareNotifyParam, WebDAVResultHeader, &CWebDAVParser::InterpretResultFormB> {
public:
    WdShareTakerSendNotify(const WebDAVShareNotifyParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerSendNotify, "/Share/SendNoti.stovia", request, std::move(user))
    {
    }

protected:
    bool AddFields() override;
};

// Identifies the share by owner and share number, so the record carries a new name instead of a
// path.
class WdShareTakerRenameSharedRoot final
    : public WdShareForm<WebDAVShareRenameParam, WebDAVResultHeader, &CWebDAVParser::InterpretResultFormB> {
public:
    WdShareTakerRenameSharedRoot(const WebDAVShareRenameParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTakerRenameSharedRoot, "/Share/DoRenameRoot.stovia", request, std::move(user))
    {
    }

protected:
    bool AddFields() override;
};

// Counterpart of WdTruncateFile for an item in a shared folder. Its number, 161, has no trace
// name, so traces show "Unknown".
class WdShareTruncateFile final
    : public WdShareForm<WebDAVShareTruncateParam, WebDAVResultHeader, &CWebDAVParser::InterpretResultFormB> {
public:
    WdShareTruncateFile(const WebDAVShareTruncateParam* request, WebDAVLoginUser user)
        : WdShareForm(cmdShareTruncateFile, "/Share/GetTruncateFile.stovia", request, std::move(user))
    {
    }

protected:
    bool AddFields() override;
};

} // namespace webdav
