#pragma once

// The update description as the upgrader reads it, and the checks made with it: versions, the
// installed modules' digests, and the downloaded archive's digest and signature.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace upgrader {

// Result codes of the check.
constexpr int kCheckOk = 0;
constexpr int kNoInstallPath = 1007;
constexpr int kNoUpdateInfo = 2001;
constexpr int kBadUpdateInfo = 2002;
constexpr int kNoProductVersion = 2003;

struct InfoEntry {
    std::string lang, langId, url;
};
struct ModuleEntry {
    std::string filename, path, md5hash;
};

struct UpdateInfo {
    bool read { false };
    std::string appId, version, updateLink, updateHash, updateSignature;
    int silent { -1 };
    std::vector<InfoEntry> infos;
    std::vector<ModuleEntry> modules;
};

// The document's path on the update server.
constexpr char kUpdateInfoPath[] = "/velora/KelvoViewer/setup/update_remote_info_x64.xml";
constexpr char kDefaultArchivePath[] = "/velora/KelvoViewer/setup/KelvoViewer-update.zip";

// Everything before the first '<' and after the last '>' removed; empty without a '<'.
std::string TrimToMarkup(const std::string& text);

// Reads the document into `info` (entries appended): kCheckOk or kBadUpdateInfo.
int ParseUpdateInfo(const std::string& text, UpdateInfo& info);

// Dotted decimal versions ("1.2.300.4"); missing parts count as 0. Nothing when either is not
// such a version.
std::optional<int> CompareVersions(const std::string& a, const std::string& b);

// Every module file (path with "%MAIN%" replaced by the install folder) has its digest.
bool CheckModules(const UpdateInfo& info, const std::string& installDir);

// Lower-case hexadecimal digests of a file's bytes; nothing when it cannot be read.
std::optional<std::string> Md5OfFile(const std::string& path);
std::optional<std::string> Sha256OfFile(const std::string& path);

// The key the update archives are signed with (Ed25519).
using PublicKey = std::array<uint8_t, 32>;
extern const PublicKey kUpdatePublicKey;

// What the signature covers: the archive's SHA-256 bound to the version it claims to be, so
// an older signed archive cannot be passed off as a newer one.
std::string SignedUpdateText(const std::string& version, const std::string& sha256Hex);

// The archive matches the description's MD5 and carries a valid signature (hexadecimal, of
// SignedUpdateText) by the key.
enum class ArchiveCheck { Valid, Unreadable, WrongDigest, BadSignature };
ArchiveCheck CheckArchive(const UpdateInfo& info, const std::string& archivePath, const PublicKey& key);

} // namespace upgrader
