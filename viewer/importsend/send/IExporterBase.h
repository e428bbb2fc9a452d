#pragma once

// A target the viewer sends photos to, and the one routine that runs any of them over the
// chosen photos.

#include "winuser.h"

#include <string>
#include <vector>

namespace viewer {

namespace importsend {

using PathList = std::vector<std::u16string>;

class IExporterBase {
public:
    virtual ~IExporterBase() = default;
    // Non-zero lets the send go on; zero ends it (the exporter told the user why).
    virtual int CanExport(HWND owner, PathList& paths) = 0;
    virtual int NeedsLogin() = 0;
    // 1 when the target took the photos.
    virtual int Export(HWND owner, PathList& paths) = 0;
};

// Checks, asks for the login where the target needs one, and exports: the export's result,
// 0 when it did not run.
int SendPhotos(IExporterBase& exporter, HWND owner, PathList& paths);

} // namespace importsend

} // namespace viewer
