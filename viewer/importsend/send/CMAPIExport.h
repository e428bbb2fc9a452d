#pragma once

// Sends photos through the user's mail program: a new message with the photos attached,
// opened by xdg-email (each photo one "--attach" argument of an argument vector, no shell).
// The result is xdg-email's own: 1 when it handed the message over, else 0 and the user is
// told.

#include "importsend/send/IExporterBase.h"

namespace viewer {

namespace importsend {

class CMAPIExport : public IExporterBase {
public:
    // The program that opens the message, found on PATH when first needed.
    static constexpr char16_t kMailProgram[] = u"xdg-email";

    int CanExport(HWND, PathList&) override { return 1; }
    int NeedsLogin() override { return 0; }
    int Export(HWND owner, PathList& paths) override;

    // The arguments after the program's name.
    static std::vector<std::u16string> Arguments(const PathList& paths);
};

} // namespace importsend

} // namespace viewer
