/*
 * Limits a web mail send to ten photos and builds the compose address and the escaped attachment
 * list, which Export passes to a hand-off that returns 0 whatever it gets. A send through this
 * target therefore ends as not sent even when the checks pass.
 */
#include "importsend/send/CVeloraMailExport.h"

#include "common/text/StringUtil.h"
#include "dialogs/xaml/DialogMessages.h"
#include "importsend/dialogs/ImportDialogKit.h"
#include "importsend/send/CBlogExport.h"

namespace viewer {

using namespace common;

namespace importsend {

int CVeloraMailExport::CanExport(HWND, PathList& paths)
{
    // Ten photos pass and eleven are refused; an empty list passes as well.
    if (paths.size() <= kMaxAttachments)
        return 1;
    AskDialogQuestion(nullptr, FormatImportText(u"TOO_MANY_FILE_TO_MAIL", {}, { static_cast<int>(paths.size()) }),
        ImportText(u"DLG_TITLE"), MB_OK);
    return 0;
}

int CVeloraMailExport::Export(HWND, PathList& paths)
{
    return OpenWebMailCompose(ComposeUrl(), AttachmentBody(paths));
}

std::u16string CVeloraMailExport::ComposeUrl()
{
    return std::u16string(kWebMailHost) + u"/write/index.tessaly?cmd=compose&popup=2";
}

std::string CVeloraMailExport::AttachmentBody(const PathList& paths)
{
    std::string body;
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::u16string& path = paths[i];
        if (i > 0)
            body += "&";
        std::string utf8;
        // Escaping works on bytes, so the path becomes UTF-8 first: a space turns into "%20" and
        // "사" into "%EC%82%AC".
        WideToUtf8(path.c_str(), utf8);
        body += "attach[]=" + PercentEscape(utf8);
    }
    return body;
}

int OpenWebMailCompose(const std::u16string&, const std::string&)
{
    return 0;
}

} // namespace importsend

} // namespace viewer
