#pragma once

// VeloraPhotoLauncher as a browser's native-messaging host: the browser starts it for an
// extension, sends requests on its standard input and reads answers from its standard output,
// each message a 32-bit length in native byte order followed by that many bytes of UTF-8 JSON.
// A page learns that the suite is installed by asking the extension, which asks this host.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace launcher {

// The host's name in the browsers' manifests.
constexpr char kHostName[] = "com.tessaly.glimmora.launcher";
// The largest message a browser sends to a host is far larger; requests here are tiny, and a
// larger length means a broken or hostile stream.
constexpr uint32_t kMaxRequestBytes = 64 * 1024;

enum class ReadResult { Message, End, Broken };
// One message; End at a clean end of input before a message, Broken for a cut or oversized one.
ReadResult ReadMessage(std::istream& in, std::string& message);
void WriteMessage(std::ostream& out, const std::string& message);

struct Presence {
    std::string version; // the suite's version, "" when unknown
    bool viewer { false }; // KelvoViewer is beside the host
    bool editor { false };
};

// {"query":"presence"} -> {"installed":true,"product":"VeloraPhotoLauncher",...};
// anything else -> {"error":"..."}.
std::string Answer(const std::string& request, const Presence& presence);

// Answers every request until the input ends; 0 at a clean end, 1 for a broken stream.
int Serve(std::istream& in, std::ostream& out, const Presence& presence);

// The manifests for the host at `program`: Chromium and Chrome take extension origins
// ("chrome-extension://<id>/"), Firefox extension ids. Paths are below the home folder.
struct Manifest {
    std::string path;
    std::string text;
};
std::vector<Manifest> HostManifests(const std::string& program, const std::vector<std::string>& chromeOrigins,
    const std::vector<std::string>& firefoxIds);
// Writes (on) or removes (off) them under $HOME; false when one could not be.
bool InstallManifests(const std::string& program, const std::vector<std::string>& chromeOrigins,
    const std::vector<std::string>& firefoxIds, bool on);

} // namespace launcher
