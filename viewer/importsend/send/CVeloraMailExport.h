#pragma once

// Hands the photos to the portal's web mail as the attachments of a new message. The portal
// offers no compose hand-off to the viewer, so the hand-off reports that nothing was sent.

#include "importsend/send/IExporterBase.h"

#include <string>

namespace viewer {

namespace importsend {

class CVeloraMailExport : public IExporterBase {
public:
    static constexpr size_t kMaxAttachments = 10;
    // Scheme and host, no trailing slash.
    static constexpr char16_t kWebMailHost[] = u"https://mail.tessaly.example";

    int CanExport(HWND owner, PathList& paths) override;
    int NeedsLogin() override { return 1; }
    int Export(HWND owner, PathList& paths) override;

    static std::u16string ComposeUrl();
    // "attach[]=<path>" per photo, joined by "&"; each path's UTF-8 bytes percent-escaped.
    static std::string AttachmentBody(const PathList& paths);
};

// Opens the web mail's compose page with the attachments: 1 when it was opened. The portal has
// no such hand-off for the viewer: always 0.
int OpenWebMailCompose(const std::u16string& url, const std::string& body);

} // namespace importsend

} // namespace viewer
