/*
 * Carries out one menu command on the first selected file and returns a code for the result.
 * InvokeOrbixCommand turns verb and path into an Invocation with the rules of
 * ContextMenuRules.cpp, then acts through the ShellServices it is given. Desktop is the
 * implementation that reaches the real system; tests can pass another one.
 */
#include "shellext/OrbixCommand.h"

#include "common/photo/CWallpaperMaker.h"
#include "common/system/InstallInfo.h"
#include "content/folders/CSupportFileFormat.h"
#include "handleapi.h"
#include "win32/ProgramStart.h"
#include "winuser.h"

using namespace common;

using namespace content;

namespace shellext {
namespace {

class Desktop final : public ShellServices {
public:
    bool InstallDir(std::u16string& folder) override
    {
        WCHAR buffer[MAX_PATH] {};
        // An empty folder counts as not installed, since the program paths are built by appending
        // to it.
        if (!ReadInstallDir(buffer, sizeof buffer) || !buffer[0])
            return false;
        folder = buffer;
        return true;
    }
    bool Start(const ProgramCall& call) override
    {
        HANDLE process = win32::StartProgram({ call.program, call.arguments, true });
        if (!process)
            return false;
        // Closing the handle does not end the process; the started program runs on and nobody
        // waits for it.
        CloseHandle(process);
        return true;
    }
    int SetWallpaper(const std::u16string& path, int style) override
    {
        return CWallpaperMaker().SetWallpaperFromFile(path.c_str(), style, 0);
    }
    bool ClearWallpaper() override { return CWallpaperMaker().ClearWallpaper(DetectDesktop()) != FALSE; }
    void Message(const std::u16string& text, const std::u16string& caption) override
    {
        MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK);
    }
};

} // namespace

std::unique_ptr<ShellServices> DesktopShellServices()
{
    return std::make_unique<Desktop>();
}

int InvokeOrbixCommand(const std::string& verb, const std::vector<std::u16string>& files,
    const CSupportFileFormat& table, ShellServices& services)
{
    // The verb is checked before the files, so an unknown word gives kCommandInvalid even with an
    // empty list.
    const std::optional<int> offset = OffsetOfVerb(verb);
    if (!offset)
        return kCommandInvalid;
    if (files.empty())
        return kCommandNoMenu;
    // Several files: only the first decides the menu and is opened.
    const std::u16string& path = files.front();
    const MenuMode mode = DecideMenuMode(table, path);
    if (mode == MenuMode::None)
        return kCommandNoMenu;
    const Invocation invocation = DecideInvocation(mode, *offset);
    switch (invocation.action) {
    case Action::Nothing: return kCommandDone;
    case Action::Invalid: return kCommandInvalid;
    case Action::StartViewer:
    case Action::StartEditor: {
        const bool editor = invocation.action == Action::StartEditor;
        std::u16string folder;
        // The folder is asked for before the format check, so with no installation a TIFF gets the
        // install message, not the one about uneditable files.
        if (!services.InstallDir(folder)) {
            services.Message(editor ? kEditorMissingText : kViewerMissingText, kErrorCaption);
            return kCommandFailed;
        }
        if (editor && IsUneditableImage(table, path.c_str())) {
            // Refusing such a file is a finished command: the user has been told, and the code is
            // kCommandDone.
            services.Message(kUneditableText, kUneditableCaption);
            return kCommandDone;
        }
        return services.Start(editor ? EditorCall(folder, path) : ViewerCall(folder, path)) ? kCommandDone
                                                                                             : kCommandFailed;
    }
    case Action::SetWallpaper:
        // Only the answer 1 counts as success; 0 and negative answers are failures.
        return services.SetWallpaper(path, invocation.wallpaperStyle) == 1 ? kCommandDone : kCommandFailed;
    case Action::ClearWallpaper: return services.ClearWallpaper() ? kCommandDone : kCommandFailed;
    }
    // Reached only by an action value that none of the cases names.
    return kCommandInvalid;
}

} // namespace shellext
