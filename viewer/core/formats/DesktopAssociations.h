#pragma once

// The desktop side of the viewer's file-type choices. The viewer's launcher file
// "kelvoviewer.desktop" in $XDG_DATA_HOME/applications lists the MIME types it is enabled
// for; $XDG_CONFIG_HOME/mimeapps.list names it the default application of each of them. The
// default a type had before is kept in the registry ("DesktopDefaults" under the product
// key) and put back when the type is turned off, unless the user chose another program since.
// The file manager's context-menu action lives in
// $XDG_DATA_HOME/file-manager/actions/kelvoviewer.desktop.

#include <set>
#include <string>

namespace viewer {

class IDesktopAssociations {
public:
    virtual ~IDesktopAssociations() = default;
    // The MIME types the viewer is to open; every other type it held is given back.
    virtual bool Apply(const std::set<std::string>& mimeTypes) = 0;
};

class DesktopAssociations : public IDesktopAssociations {
public:
    static constexpr const char* kDesktopFileName = "kelvoviewer.desktop";
    static constexpr const char16_t* kSavedDefaultsKey = u"SOFTWARE\\Tessaly Corporation\\Glimmora\\DesktopDefaults";

    bool Apply(const std::set<std::string>& mimeTypes) override;

    // Paths as the XDG variables give them now.
    static std::string DesktopFilePath();
    static std::string MimeAppsPath();
    static std::string ContextActionPath();
    // The command that opens a file with the viewer, quoted for an Exec line.
    static std::string ExecLine();

    // The type's default in mimeapps.list ("" when none).
    static std::string DefaultFor(const std::string& mimeType);
};

// Installs (on nonzero) or removes the file manager's "open with the viewer" action. False
// when the file could not be written or removed.
bool SetFileManagerAction(int on);

// Makes the settings store's context-menu switch install or remove the action above.
void InstallDesktopIntegration();

} // namespace viewer
