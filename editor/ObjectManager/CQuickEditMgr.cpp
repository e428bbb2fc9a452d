/*
 * Holds the store of named effect lists and moves it between memory and a JSON array of objects
 * with "name" and "data". The constructor loads the file through ReadFileBytes, ParseItems and
 * ParseValue, which skip or blank what has the wrong shape instead of failing. Add and Delete
 * change the map first and then rewrite the whole file through SaveOrLog, so their result tells
 * about the map, not the disk.
 */
#include "ObjectManager/CQuickEditMgr.h"

#include "Effect/EffectItemFactory.h"
#include "common/files/AppFolders.h"
#include "common/log/CLogEntry.h"
#include "winutf.h"

#include <json/json.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

using namespace common;

namespace editor::ObjectManager {

namespace {

constexpr char16_t kFileName[] = u"quickedit.json";
constexpr int kValueSlots = CEffectItem::kSlots;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The file's bytes; false (and nothing) when it is empty, too large or cannot be read whole.
// `present` tells whether there was a non-empty file at all.
bool ReadFileBytes(const std::string& path, std::string& text, bool& present)
{
    present = false;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file.get());
    if (size <= 0)
        return false;
    // Set before the size limit is checked, so an oversized or half-read file still counts as
    // present and Load puts it aside, while an empty or missing one is simply ignored.
    present = true;
    if (size >= CQuickEditMgr::kMaxFileBytes || std::fseek(file.get(), 0, SEEK_SET) != 0)
        return false;
    text.resize(size_t(size));
    return std::fread(text.data(), 1, text.size(), file.get()) == text.size();
}

// A missing key or a number outside 32 bits gives 0; a negative one wraps, so -1 becomes
// 4294967295. The value passed in must be a JSON object, which ParseValue checks first.
uint32_t UnsignedMember(const Json::Value& object, const char* key)
{
    const Json::Value& v = object[key];
    return v.isUInt() ? v.asUInt() : v.isInt() ? uint32_t(v.asInt()) : 0;
}

// The mirror case: numbers above 2147483647 wrap, so 4294967295 reads as -1.
int32_t SignedMember(const Json::Value& object, const char* key)
{
    const Json::Value& v = object[key];
    return v.isInt() ? v.asInt() : v.isUInt() ? int32_t(v.asUInt()) : 0;
}

// One typed value object into a slot; the first key present decides, a value of the wrong JSON
// type leaves the slot cleared.
void ParseValue(const Json::Value& object, EffectValue& slot)
{
    if (!object.isObject())
        return;
    if (object.isMember("bool")) {
        if (object["bool"].isBool())
            slot.boolValue = object["bool"].asBool();
    } else if (object.isMember("ushort")) {
        // Only the low 16 bits are kept: 65537 becomes 1 and -1 becomes 65535.
        if (object["ushort"].isIntegral())
            slot.ushortValue = uint16_t(UnsignedMember(object, "ushort") & 0xFFFF);
    } else if (object.isMember("int")) {
        if (object["int"].isIntegral())
            slot.intValue = SignedMember(object, "int");
    } else if (object.isMember("uint")) {
        if (object["uint"].isIntegral())
            slot.uintValue = UnsignedMember(object, "uint");
    } else if (object.isMember("color")) {
        const Json::Value& c = object["color"];
        // Red goes into the lowest byte, then green, then blue: red 255, green 128, blue 0 gives
        // 0x80FF.
        if (c.isObject())
            slot.colorValue = (UnsignedMember(c, "red") & 0xFF) | (UnsignedMember(c, "green") & 0xFF) << 8
                | (UnsignedMember(c, "blue") & 0xFF) << 16;
    } else if (object.isMember("double")) {
        if (object["double"].isNumeric())
            slot.doubleValue = object["double"].asDouble();
    } else if (object.isMember("point")) {
        const Json::Value& p = object["point"];
        if (p.isObject())
            slot.pointValue = { SignedMember(p, "x"), SignedMember(p, "y") };
    } else if (object.isMember("size")) {
        const Json::Value& s = object["size"];
        if (s.isObject())
            slot.sizeValue = { SignedMember(s, "cx"), SignedMember(s, "cy") };
    } else if (object.isMember("rect")) {
        const Json::Value& r = object["rect"];
        if (r.isObject())
            slot.rectValue = { SignedMember(r, "left"), SignedMember(r, "top"), SignedMember(r, "right"),
                SignedMember(r, "bottom") };
    }
}

// Calls itself for "child", so nested effects come back as deep as the file holds them. Elements
// that are not objects are dropped; an object without an id gets id 0.
std::vector<CEffectItem> ParseItems(const Json::Value& array)
{
    std::vector<CEffectItem> items;
    if (!array.isArray())
        return items;
    for (const Json::Value& element : array) {
        if (!element.isObject())
            continue;
        CEffectItem item;
        item.SetId(SignedMember(element, "id"));
        item.SetName(EffectItemFactory::GetInstance().GetEffectName(item.GetId()));
        const Json::Value& values = element["value"];
        // JSON entry 0 goes into slot 1, because slots count from 1 here; entries past kValueSlots
        // are ignored.
        if (values.isArray())
            for (Json::ArrayIndex j = 0; j < values.size() && j < Json::ArrayIndex(kValueSlots); ++j)
                ParseValue(values[j], item.Slot(int(j) + 1));
        if (element.isMember("child") && !element["child"].isNull())
            item.GetChildren() = ParseItems(element["child"]);
        items.push_back(item);
    }
    return items;
}

} // namespace

CQuickEditMgr& CQuickEditMgr::GetInstance()
{
    // Built once, on the first call. Without a data folder the path stays empty and the store
    // lives in memory only; otherwise the name is appended with no separator, so the folder string
    // has to end in one.
    static CQuickEditMgr store([] {
        const std::u16string folder = GetUserDataFolder();
        return folder.empty() ? std::u16string() : folder + kFileName;
    }());
    return store;
}

CQuickEditMgr::CQuickEditMgr(std::u16string path)
    : m_path(std::move(path))
{
    Load();
}

void CQuickEditMgr::Load()
{
    if (m_path.empty())
        return;
    const std::string path = win32::ToUtf8(m_path);
    std::string text;
    bool present = false;
    bool loaded = ReadFileBytes(path, text, present);
    Json::Value root;
    if (loaded) {
        Json::CharReaderBuilder builder;
        std::string errors;
        std::istringstream in(text);
        // Valid JSON whose top level is not an array counts as not loaded too.
        loaded = Json::parseFromStream(builder, in, &root, &errors) && root.isArray();
    }
    if (!loaded) {
        if (present) {
            // Keep what could not be read; the next save starts a new file.
            std::error_code ec;
            std::filesystem::rename(path, path + ".bak", ec);
            ZP_LOG() << u"quick edits not loaded; file kept as .bak";
        }
        return;
    }
    for (const Json::Value& element : root) {
        if (!element.isObject() || !element["name"].isString())
            continue;
        const std::string name = element["name"].asString();
        if (name.empty() || !element.isMember("data") || element["data"].isNull())
            continue;
        const ItemList items = ParseItems(element["data"]);
        const std::u16string wide = win32::FromUtf8(name);
        // When two entries share a name, emplace keeps the first. Entries without a usable name or
        // steps are left out, and so are gone from the file after the next save.
        if (!items.empty() && !wide.empty())
            m_store.emplace(wide, items);
    }
}

bool CQuickEditMgr::Add(const std::u16string& name, const ItemList& items)
{
    if (Exists(name))
        return false;
    m_store.emplace(name, items);
    SaveOrLog();
    return true;
}

bool CQuickEditMgr::Delete(const std::u16string& name)
{
    if (m_store.erase(name) == 0)
        return false;
    SaveOrLog();
    return true;
}

void CQuickEditMgr::SaveOrLog() const
{
    // The change stays in memory; the next add, delete or the close tries the file again.
    if (!m_path.empty() && !Save())
        ZP_LOG() << u"quick edits not saved: " << m_path;
}

// An unknown name gives an empty text; otherwise each step's text is ended with CR LF, the last
// one included.
std::u16string CQuickEditMgr::Describe(const std::u16string& name) const
{
    auto found = m_store.find(name);
    if (found == m_store.end())
        return {};
    std::u16string text;
    for (const CEffectItem& item : found->second)
        text += EffectItemFactory::GetInstance().ItemToText(item) + u"\r\n";
    return text;
}

bool CQuickEditMgr::Save() const
{
    if (m_path.empty())
        return false;
    const EffectItemFactory& factory = EffectItemFactory::GetInstance();
    Json::Value root(Json::arrayValue);
    for (const auto& [name, items] : m_store) {
        Json::Value entry(Json::objectValue);
        entry["name"] = win32::ToUtf8(name);
        Json::Value data(Json::arrayValue);
        for (const CEffectItem& item : items) {
            Json::Value value;
            Json::Value object(Json::objectValue);
            factory.WriteItem(item, value, object);
            // An id below zero goes out as a large unsigned number and SignedMember wraps it back
            // on loading: -1 is written as 4294967295 and returns as -1.
            object["id"] = Json::UInt(item.GetId());
            object["value"] = value;
            data.append(object);
        }
        entry["data"] = data;
        root.append(entry);
    }
    // Indented one member per line as the styled writer does, with names kept as UTF-8.
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "   ";
    writer["emitUTF8"] = true;
    const std::string text = Json::writeString(writer, root) + "\n";
    const std::string path = win32::ToUtf8(m_path);
    // Written beside the target, so that the rename stays within one folder and replaces the old
    // file in one step; a failure before that leaves the old file untouched.
    const std::string temp = path + ".tmp";
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), made);
    {
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temp.c_str(), "wb"));
        if (!file)
            return false;
        const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
        // fclose comes first in the test so that the file is closed even after a short write, and
        // its result counts because buffered bytes may only be written then. release keeps
        // FileCloser from closing it twice.
        if (std::fclose(file.release()) != 0 || !written) {
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace editor::ObjectManager
