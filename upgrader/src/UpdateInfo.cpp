/*
 * Reads the update description and checks files against it. ParseUpdateInfo fills an UpdateInfo
 * from XML, CompareVersions orders dotted versions, CheckModules compares installed files with
 * their listed MD5 values and CheckArchive tests a downloaded archive. An archive is Valid only
 * when its MD5 equals updateHash and the Ed25519 signature over version and SHA-256 verifies with
 * the given key. Digests are compared as lower-case hex text: Hex writes small letters, and Lower
 * is applied to the values from the description.
 */
#include "upgrader/UpdateInfo.h"

#include "upgrader/UpgraderLog.h"

#include "common/crypto/Md5.h"
#include "common/crypto/Sha2.h"

#include <crypto++/xed25519.h>
#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

using namespace common;

namespace upgrader {

// The public half of the release signing key; the private half never leaves the release
// machine.
const PublicKey kUpdatePublicKey = { 0x3b, 0x14, 0x0a, 0xc9, 0xb5, 0xae, 0xbe, 0x81, 0x56, 0x47, 0xf5, 0xd6, 0xe4,
    0x70, 0xcc, 0x43, 0x06, 0xec, 0x94, 0xd3, 0xb1, 0xbb, 0xa8, 0x0a, 0xda, 0xa5, 0x67, 0x5e, 0xc6, 0xf2, 0x32, 0xae };

namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A missing attribute gives the same empty string as an empty one. If a name is repeated, the last
// value wins.
std::string Attribute(const rapidxml::xml_node<>* node, const char* name)
{
    std::string value;
    for (auto* a = node->first_attribute(); a; a = a->next_attribute())
        if (std::strcmp(a->name(), name) == 0)
            value.assign(a->value(), a->value_size());
    return value;
}

// A decimal integer filling the whole text (leading blanks allowed).
std::optional<int> WholeNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    const std::string rest = text.substr(i);
    // Nine characters, sign included, keep std::stoi within a 32-bit int: the largest value is
    // 999999999.
    if (rest.empty() || rest.size() > 9)
        return std::nullopt;
    size_t start = rest[0] == '-' || rest[0] == '+' ? 1 : 0;
    // A sign alone is not a number.
    if (start == rest.size())
        return std::nullopt;
    for (size_t k = start; k < rest.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(rest[k])))
            return std::nullopt;
    return std::stoi(rest);
}

std::string Hex(const uint8_t* bytes, size_t length)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < length; ++i) {
        // The high half comes first: 0xAE gives "ae".
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0xF];
    }
    return hex;
}

// An odd length or a character that is not hex gives an empty result, so the length test in
// VerifySignature refuses malformed text too.
std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    if (hex.size() % 2)
        return {};
    for (size_t i = 0; i < hex.size(); i += 2) {
        // Both characters are tested because stoi alone would take "+5" or " 5", and would read
        // "5g" as 5.
        if (!std::isxdigit(static_cast<unsigned char>(hex[i])) || !std::isxdigit(static_cast<unsigned char>(hex[i + 1])))
            return {};
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

} // namespace

// Drops whatever surrounds the markup: "xx<a/>yy" gives "<a/>". Without a "<" the result is empty,
// which ParseUpdateInfo refuses for lack of a root node.
std::string TrimToMarkup(const std::string& text)
{
    const size_t first = text.find('<');
    if (first == std::string::npos)
        return {};
    const size_t last = text.rfind('>');
    if (last == std::string::npos || last < first)
        return text.substr(first);
    return text.substr(first, last - first + 1);
}

// info is filled along the way and may be partly set after kBadUpdateInfo; read becomes true only
// on success. Entries are appended to the lists, so a second call on the same object adds to them.
int ParseUpdateInfo(const std::string& text, UpdateInfo& info)
{
    // rapidxml parses in place and its nodes point into this buffer, so it must end in zero and
    // outlive the document.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<> document;
    try {
        document.parse<0>(buffer.data());
    } catch (const rapidxml::parse_error&) {
        return kBadUpdateInfo;
    }
    const rapidxml::xml_node<>* root = document.first_node();
    if (!root || std::strcmp(root->name(), "description") != 0)
        return kBadUpdateInfo;
    for (auto* a = root->first_attribute(); a; a = a->next_attribute()) {
        const std::string name(a->name(), a->name_size());
        const std::string value(a->value(), a->value_size());
        if (name == "appId")
            info.appId = value;
        else if (name == "version")
            info.version = value;
        else if (name == "updateLink")
            info.updateLink = value;
        else if (name == "updateHash")
            info.updateHash = value;
        else if (name == "updateSignature")
            info.updateSignature = value;
        else if (name == "silent") {
            // Text that is not a number from -1 to 3 leaves silent at its former value.
            if (auto n = WholeNumber(value); n && *n >= -1 && *n <= 3)
                info.silent = *n;
        }
    }
    // The signature is not required here; an archive without one fails later in VerifySignature.
    if (info.version.empty() || info.updateLink.empty() || info.updateHash.empty())
        return kBadUpdateInfo;
    // Entries lacking one of their attributes are left out without failing the whole description.
    for (auto* child = root->first_node(); child; child = child->next_sibling()) {
        if (std::strcmp(child->name(), "updateInfoHistory") == 0) {
            InfoEntry e { Attribute(child, "lang"), Attribute(child, "langId"), Attribute(child, "url") };
            if (!e.lang.empty() && !e.langId.empty() && !e.url.empty())
                info.infos.push_back(e);
        } else if (std::strcmp(child->name(), "module") == 0) {
            ModuleEntry e { Attribute(child, "filename"), Attribute(child, "path"), Lower(Attribute(child, "md5hash")) };
            if (!e.filename.empty() && !e.path.empty() && !e.md5hash.empty())
                info.modules.push_back(e);
        }
    }
    info.read = true;
    return kCheckOk;
}

// Gives -1, 0 or 1, or nothing when either text is not dotted numbers. Parts compare as numbers
// and missing ones count as 0: 1.10 is above 1.9, and 1.2 equals 1.2.0.
std::optional<int> CompareVersions(const std::string& a, const std::string& b)
{
    auto parse = [](const std::string& text) -> std::optional<std::vector<unsigned long>> {
        std::vector<unsigned long> parts;
        size_t i = 0;
        // The <= gives an empty text or one with a trailing dot a last, empty part, which is
        // refused: for "1." i reaches 2, the length of the text.
        while (i <= text.size()) {
            const size_t dot = std::min(text.find('.', i), text.size());
            const std::string part = text.substr(i, dot - i);
            if (part.empty() || part.size() > 9 || !std::all_of(part.begin(), part.end(), [](char c) {
                    return std::isdigit(static_cast<unsigned char>(c));
                }))
                return std::nullopt;
            parts.push_back(std::stoul(part));
            i = dot + 1;
        }
        return parts;
    };
    const auto x = parse(a), y = parse(b);
    if (!x || !y)
        return std::nullopt;
    const size_t n = std::max(x->size(), y->size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned long p = i < x->size() ? (*x)[i] : 0, q = i < y->size() ? (*y)[i] : 0;
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}

// An empty module list gives true.
bool CheckModules(const UpdateInfo& info, const std::string& installDir)
{
    for (const ModuleEntry& m : info.modules) {
        std::string path = m.path;
        // The 6 is the length of "%MAIN%". With /opt/x, "%MAIN%/lib" becomes "/opt/x/lib", and the
        // slash and file name follow.
        for (size_t at; (at = path.find("%MAIN%")) != std::string::npos;)
            path.replace(at, 6, installDir);
        if (path.empty() || path.back() != '/')
            path += '/';
        path += m.filename;
        // A file that cannot be read counts as changed.
        const auto digest = Md5OfFile(path);
        if (!digest || *digest != m.md5hash)
            return false;
    }
    return true;
}

std::optional<std::string> Md5OfFile(const std::string& path)
{
    uint8_t digest[16];
    if (FileMd5(path.c_str(), digest) != 0)
        return std::nullopt;
    return Hex(digest, sizeof digest);
}

std::optional<std::string> Sha256OfFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    Sha256Context context;
    Sha256Begin(context);
    char buffer[65536];
    // The last read usually comes up short and sets the end flags, so gcount tells how many bytes
    // to hash.
    while (in) {
        in.read(buffer, sizeof buffer);
        if (in.gcount() > 0)
            Sha256Update(reinterpret_cast<const uint8_t*>(buffer), size_t(in.gcount()), context);
    }
    // Only bad marks a real read error; the fail flag is also set by the normal end of the file.
    if (in.bad())
        return std::nullopt;
    uint8_t digest[32];
    Sha256End(digest, context);
    return Hex(digest, sizeof digest);
}

// The signature covers exactly these bytes, so a change of wording, order or line ends invalidates
// signatures already made. Including the version keeps an archive signed as 2.0 from passing as
// 2.1.
std::string SignedUpdateText(const std::string& version, const std::string& sha256Hex)
{
    return "KelvoViewer update\nversion " + version + "\nsha256 " + sha256Hex + "\n";
}

// Unreadable files come first, then the MD5, and the signature last.
ArchiveCheck CheckArchive(const UpdateInfo& info, const std::string& archivePath, const PublicKey& key)
{
    const std::string expected = Lower(info.updateHash);
    WriteLog("\tupdateHash value is (%s)", info.updateHash.c_str());
    const auto md5 = Md5OfFile(archivePath);
    const auto sha = Sha256OfFile(archivePath);
    if (!md5 || !sha)
        return ArchiveCheck::Unreadable;
    WriteLog("\tsetup_hash value is (%s)", md5->c_str());
    if (*md5 != expected) {
        WriteLog("\t***ERROR - mismatch hash...");
        return ArchiveCheck::WrongDigest;
    }
    // A matching MD5 is not enough, since it comes from the same description as the link; a valid
    // signature takes the private key.
    return VerifySignature(SignedUpdateText(info.version, *sha), info.updateSignature, key) ? ArchiveCheck::Valid
                                                                                           : ArchiveCheck::BadSignature;
}

bool VerifySignature(const std::string& message, const std::string& signatureHex, const PublicKey& key)
{
    const std::vector<uint8_t> signature = FromHex(signatureHex);
    // The length must be right before the verifier sees the bytes. An Ed25519 signature has 64
    // bytes, so 128 hex digits are needed.
    if (signature.size() != CryptoPP::ed25519Verifier::SIGNATURE_LENGTH)
        return false;
    CryptoPP::ed25519Verifier verifier(key.data());
    return verifier.VerifyMessage(reinterpret_cast<const CryptoPP::byte*>(message.data()), message.size(),
        signature.data(), signature.size());
}

} // namespace upgrader
