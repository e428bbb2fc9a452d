/*
 * Registers the program as the desktop's handler for its address scheme, first by writing a
 * desktop entry, then by naming that entry as the scheme's default.
 */
#include "EditorDesktopEntry.h"

#include "common/shell/DesktopEntry.h"

using namespace common;

namespace editor {

std::string EditorDesktopFilePath()
{
    return desktop::XdgDir("XDG_DATA_HOME", ".local/share") + "/applications/" + kEditorDesktopFileName;
}

bool RegisterProtocol(const std::string& programPath)
{
    // %u: the address arrives whole as the first argument, as the start switches expect.
    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=KelvoEditor\n"
                              "Name[ko]=Glimmora 편집기\n"
                              "Exec="
        + QuoteExecArgument(programPath)
        + " %u\n"
          "Terminal=false\n"
          "Categories=Graphics;RasterGraphics;\n"
          "MimeType="
        + kDizSchemeType + ";\n";
    // The entry is written first, so the default is not set to a file that failed to be written.
    if (!desktop::WriteWhole(EditorDesktopFilePath(), entry))
        return false;
    const std::string mimeApps = desktop::XdgDir("XDG_CONFIG_HOME", ".config") + "/mimeapps.list";
    // The list also holds other programs' defaults, so its present text is loaded and one type
    // set.
    desktop::MimeAppsList list(desktop::ReadWhole(mimeApps));
    list.Set(kDizSchemeType, kEditorDesktopFileName);
    return desktop::WriteWhole(mimeApps, list.Text());
}

} // namespace editor
