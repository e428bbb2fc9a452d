/*
 * Names, finds and reads collage templates, JSON arrays of cells whose edges are percentages of
 * the canvas. LoadLayoutTemplate reads a file and passes its text to ParseLayoutTemplate, which
 * refuses the whole template for one bad cell, so PercentToCanvas can count on edges from 0 to 100
 * in loaded entries. The folder set by SetLayoutTemplateFolder is shared state that later
 * GetTemplatePath calls use.
 */
#include "tools/collage/LayoutTemplate.h"

#include "common/files/AppFolders.h"
#include "winutf.h"

#include <json/json.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace common;

namespace editor::tools {

namespace {

constexpr char16_t kProfileFolder[] = u"/Profile/";
constexpr char16_t kNamePrefix[] = u"layout_";
constexpr char16_t kNameSuffix[] = u".json";

bool ReadNumber(const std::u16string& text, size_t from, size_t to, int& value)
{
    // `to` is exclusive. Four digits at most keep the value within 9999, so it cannot overflow.
    if (from >= to || to - from > 4)
        return false;
    value = 0;
    for (size_t i = from; i < to; ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
        value = value * 10 + (text[i] - u'0');
    }
    return true;
}

bool ValidEdges(int low, int high)
{
    // Strictly ordered, so no cell is empty: 0 and 100 pass, 50 and 50 do not.
    return low >= 0 && low < high && high <= 100;
}

} // namespace

std::u16string TemplateName(int photos, int index)
{
    return win32::FromUtf8(std::to_string(photos)) + u"\\" + kNamePrefix + win32::FromUtf8(std::to_string(index))
        + kNameSuffix;
}

std::u16string DefaultTemplateFor(int photoCount)
{
    int photos = photoCount;
    // Too few photos fall back to 3, not to the minimum; too many are cut to the maximum.
    if (photos < kMinLayoutPhotos)
        photos = 3;
    if (photos > kMaxLayoutPhotos)
        photos = kMaxLayoutPhotos;
    return TemplateName(photos, 0);
}

bool ParseTemplateName(const std::u16string& relative, int& photos, int& index)
{
    // For "3\layout_12.json" the separator is at 1, the underscore at 8 and the dot at 11, giving
    // photos 3 and index 12.
    const size_t separator = relative.find_first_of(u"\\/");
    const size_t underscore = relative.rfind(u'_');
    const size_t dot = relative.rfind(u'.');
    if (separator == std::u16string::npos || underscore == std::u16string::npos || dot == std::u16string::npos
        || underscore < separator || dot < underscore)
        return false;
    return ReadNumber(relative, 0, separator, photos) && ReadNumber(relative, underscore + 1, dot, index);
}

static std::u16string& TemplateFolder()
{
    static std::u16string folder;
    return folder;
}

void SetLayoutTemplateFolder(const std::u16string& folder)
{
    TemplateFolder() = folder;
}

std::u16string GetTemplatePath(const std::u16string& relative)
{
    const std::u16string& folder = TemplateFolder();
    std::u16string path = (folder.empty() ? GetAppFolder() + kProfileFolder : folder + u"/") + relative;
    // TemplateName writes a backslash, so "3\layout_0.json" ends up as "3/layout_0.json" below the
    // folder.
    std::replace(path.begin(), path.end(), u'\\', u'/');
    return path;
}

std::optional<std::vector<LayoutEntry>> ParseLayoutTemplate(const std::string& text)
{
    if (text.size() > kMaxTemplateBytes)
        return std::nullopt;
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    Json::Value root;
    std::string errors;
    std::istringstream stream(text);
    if (!Json::parseFromStream(builder, stream, &root, &errors) || !root.isArray() || root.empty()
        || root.size() > kMaxTemplateCells)
        return std::nullopt;
    std::vector<LayoutEntry> entries;
    for (const Json::Value& element : root) {
        if (!element.isObject())
            return std::nullopt;
        // A missing or null edge counts as 0: that suits left and top, while a missing right or
        // bottom then fails ValidEdges.
        auto member = [&element](const char* name, int& value) {
            const Json::Value& v = element[name];
            if (v.isNull()) {
                value = 0;
                return true;
            }
            if (!v.isInt())
                return false;
            value = v.asInt();
            return true;
        };
        LayoutEntry entry;
        if (!member("left", entry.left) || !member("top", entry.top) || !member("right", entry.right)
            || !member("bottom", entry.bottom))
            return std::nullopt;
        if (!ValidEdges(entry.left, entry.right) || !ValidEdges(entry.top, entry.bottom))
            return std::nullopt;
        entries.push_back(entry);
    }
    return entries;
}

std::optional<std::vector<LayoutEntry>> LoadLayoutTemplate(const std::u16string& fullPath)
{
    std::ifstream file(win32::ToUtf8(fullPath), std::ios::binary);
    if (!file)
        return std::nullopt;
    // One byte beyond the limit is read, so a file that is too large is refused by the size check
    // instead of being parsed cut short.
    std::string text(kMaxTemplateBytes + 1, '\0');
    file.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(file.gcount()));
    return ParseLayoutTemplate(text);
}

RECT PercentToCanvas(const LayoutEntry& entry, SIZE canvas)
{
    // The product is taken in 64 bits and rounded down. Cells sharing an edge share its pixel: 33
    // percent of 1001 is 330 for both neighbours, leaving no gap or overlap.
    return { LONG(int64_t(entry.left) * canvas.cx / 100), LONG(int64_t(entry.top) * canvas.cy / 100),
        LONG(int64_t(entry.right) * canvas.cx / 100), LONG(int64_t(entry.bottom) * canvas.cy / 100) };
}

} // namespace editor::tools
