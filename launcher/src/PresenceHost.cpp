/*
 * Speaks the browsers' native-messaging protocol over a pair of streams and registers the host
 * with them. Serve runs ReadMessage, Answer and WriteMessage in turn until the input ends or
 * breaks or the output fails; Answer keeps no state, so each request stands alone. Apart from that
 * loop, HostManifests works out paths and JSON without touching the disk, and InstallManifests
 * writes or removes what it lists.
 */
#include "launcher/PresenceHost.h"

#include <json/json.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <sstream>

namespace fs = std::filesystem;

namespace launcher {
namespace {

constexpr char kProduct[] = "VeloraPhotoLauncher";

std::string Compact(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

std::string Error(const char* text)
{
    Json::Value answer;
    answer["error"] = text;
    return Compact(answer);
}

std::string Home()
{
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

} // namespace

ReadResult ReadMessage(std::istream& in, std::string& message)
{
    uint32_t length = 0;
    char header[sizeof length];
    in.read(header, sizeof header);
    // No byte at all is the sender closing between messages; one to three bytes is a length cut
    // short. The count decides, not the value, so two zero bytes are not taken for an empty
    // message.
    if (in.gcount() == 0)
        return ReadResult::End;
    if (in.gcount() != std::streamsize(sizeof header))
        return ReadResult::Broken;
    std::memcpy(&length, header, sizeof length);
    // Tested before the buffer is sized, so a huge length costs no memory. Exactly 65536 still
    // passes.
    if (length > kMaxRequestBytes)
        return ReadResult::Broken;
    message.assign(length, '\0');
    in.read(message.data(), length);
    // A length of 0 reads nothing and counts as a complete, empty message. After a cut body the
    // message holds the bytes that came and zeros up to the stated length, so callers use it only
    // on Message.
    return in.gcount() == std::streamsize(length) ? ReadResult::Message : ReadResult::Broken;
}

void WriteMessage(std::ostream& out, const std::string& message)
{
    const auto length = static_cast<uint32_t>(message.size());
    char header[sizeof length];
    std::memcpy(header, &length, sizeof length);
    out.write(header, sizeof header);
    out.write(message.data(), std::streamsize(message.size()));
    // The browser waits for this answer while the host goes back to a blocking read; left in the
    // buffer, the answer would hold up both.
    out.flush();
}

std::string Answer(const std::string& request, const Presence& presence)
{
    Json::CharReaderBuilder builder;
    // Without this a repeated key is accepted and one of its values silently wins.
    builder["rejectDupKeys"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    // An array or a number is valid JSON too, but looking up a key by name needs an object.
    if (!reader->parse(request.data(), request.data() + request.size(), &value, &errors) || !value.isObject())
        return Error("not a request");
    const Json::Value& query = value["query"];
    // A missing "query" comes back as null, fails isString and gets the same answer as an unknown
    // one.
    if (!query.isString() || query.asString() != "presence")
        return Error("unknown request");
    Json::Value answer;
    answer["installed"] = true;
    answer["product"] = kProduct;
    answer["version"] = presence.version;
    answer["viewer"] = presence.viewer;
    answer["editor"] = presence.editor;
    return Compact(answer);
}

int Serve(std::istream& in, std::ostream& out, const Presence& presence)
{
    std::string message;
    for (;;) {
        switch (ReadMessage(in, message)) {
        case ReadResult::End: return 0;
        // Once a length or body is wrong there is no telling where the next message starts, so the
        // loop stops without answering.
        case ReadResult::Broken: return 1;
        case ReadResult::Message: WriteMessage(out, Answer(message, presence)); break;
        }
        if (!out)
            return 1;
    }
}

std::vector<Manifest> HostManifests(const std::string& program, const std::vector<std::string>& chromeOrigins,
    const std::vector<std::string>& firefoxIds)
{
    Json::Value common;
    common["name"] = kHostName;
    common["description"] = "Tells web pages that Velora Glimmora is installed";
    common["path"] = program;
    common["type"] = "stdio";
    Json::Value chrome = common;
    // Set as an array first, so that an empty list is written as [] and not as null.
    chrome["allowed_origins"] = Json::Value(Json::arrayValue);
    for (const auto& o : chromeOrigins)
        chrome["allowed_origins"].append(o);
    Json::Value firefox = common;
    firefox["allowed_extensions"] = Json::Value(Json::arrayValue);
    for (const auto& id : firefoxIds)
        firefox["allowed_extensions"].append(id);
    const std::string file = std::string("/") + kHostName + ".json";
    const std::string home = Home();
    // Both Chromium browsers get the same text, in different folders; the tests rely on this
    // order.
    return {
        { home + "/.config/chromium/NativeMessagingHosts" + file, Compact(chrome) + "\n" },
        { home + "/.config/google-chrome/NativeMessagingHosts" + file, Compact(chrome) + "\n" },
        { home + "/.mozilla/native-messaging-hosts" + file, Compact(firefox) + "\n" },
    };
}

bool InstallManifests(const std::string& program, const std::vector<std::string>& chromeOrigins,
    const std::vector<std::string>& firefoxIds, bool on)
{
    bool ok = true;
    for (const Manifest& m : HostManifests(program, chromeOrigins, firefoxIds)) {
        std::error_code error;
        if (!on) {
            // Removing a file that is not there is no error, so uninstalling twice succeeds. The
            // paths depend only on the home folder and the host's name, so no ids are needed to
            // find them.
            fs::remove(m.path, error);
            ok = ok && !error;
            continue;
        }
        // A failure here is not looked at by itself: the file below then cannot be opened, and
        // writing to it fails.
        fs::create_directories(fs::path(m.path).parent_path(), error);
        std::ofstream out(m.path, std::ios::binary | std::ios::trunc);
        ok = ok && (out << m.text) && out.flush();
    }
    return ok;
}

} // namespace launcher
