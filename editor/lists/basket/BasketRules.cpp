/*
 * Holds the basket screen's decisions as functions that take plain values and return their result,
 * so they can run without a window. They keep no state between calls and need no order.
 * Recognising layered images, locating the cache folder and sending clicks are left to the
 * content, cloud and account code.
 */
#include "lists/basket/BasketRules.h"

#include "account/CTallyoManager.h"
#include "api/util/CacheFolder.h"
#include "common/files/AppFolders.h"
#include "content/folders/CSupportFileFormat.h"

using namespace common;

using namespace content;

using namespace cloud;

namespace editorlists {

namespace {

constexpr int kRightEdgeGap = 14;
constexpr int kPercentBeforeDone = 99;

constexpr const char16_t* kFixedFilters[][2] = {
    { u"비트맵 파일 (*.bmp)", u"*.bmp" },
    { u"JPEG 파일 (*.jpeg, *.jpg, *.jpe)", u"*.jpg;*.jpeg;*.jpe" },
    { u"PNG 파일 (*.png)", u"*.png" },
};

std::u16string Trimmed(const std::u16string& text)
{
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    size_t first = 0;
    size_t last = text.size();
    // Text made of blanks alone ends with first equal to last, which gives an empty string.
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

} // namespace

std::vector<int> UploadProgressReports(int state, uint64_t total, uint64_t transferred)
{
    if (total == 0)
        return {};
    // Whole percent, rounded down: 9 of 1000 bytes gives 0 and is not reported, 257 of 1000 gives
    // 25. At 100 % without the finished state, a single 100 is returned.
    const uint64_t percent = transferred * 100 / total;
    if (percent == kUploadCleared && state == kTransferFinished)
        return { kPercentBeforeDone, kUploadCleared };
    if (percent == 0)
        return {};
    return { static_cast<int>(percent) };
}

std::vector<int> PlaceRightButtons(int clientWidth, int limit, const std::vector<int>& widths)
{
    std::vector<int> placed(widths.size(), -1);
    int right = clientWidth - kRightEdgeGap;
    for (size_t i = 0; i < widths.size(); ++i) {
        right -= widths[i];
        // With a client width of 800, a limit of 650 and widths 100 and 80, the edge is 786: the
        // first button lands at 686, the second would start at 606 and stays -1.
        if (limit < right)
            placed[i] = right;
    }
    // Fitting buttons close up from the right edge, leaving no room for the hidden ones.
    right = clientWidth - kRightEdgeGap;
    for (size_t i = 0; i < widths.size(); ++i)
        if (placed[i] >= 0) {
            right -= widths[i];
            placed[i] = right;
        }
    return placed;
}

ChosenPhotos SortChosenPhotos(const std::vector<std::u16string>& paths)
{
    ChosenPhotos chosen;
    for (const std::u16string& path : paths)
        (IsLayeredImagePath(path) ? chosen.refused : chosen.accepted).push_back(path);
    return chosen;
}

std::u16string BuildOpenFilter(const std::vector<std::u16string>& extensions)
{
    std::u16string all;
    for (const std::u16string& extension : extensions)
        all += (all.empty() ? u"*." : u";*.") + Trimmed(extension);
    std::u16string filter = u"지원하는 모든 이미지 파일";
    // Each NUL is appended as a single character, because appending a literal stops at its first
    // NUL. Code that reads the result as an ordinary C string sees the first part alone.
    filter += u'\0';
    filter += all;
    filter += u'\0';
    for (const auto& [description, pattern] : kFixedFilters) {
        filter += description;
        filter += u'\0';
        filter += pattern;
        filter += u'\0';
    }
    filter += u'\0';
    return filter;
}

bool IsInCloudDriveCache(const std::u16string& path)
{
    const std::u16string cache = cloud::CacheRootFolder();
    if (cache.empty())
        return false;
    // Each inside the other only when they are the same folder, which is no photo of the drive.
    return cloud::IsInCacheFolder(cache, path) && !cloud::IsInCacheFolder(path, cache);
}

void SendBasketClick(int kind, int entry)
{
    account::CTallyoManager::GetInstance().Send(kind, entry);
}

} // namespace editorlists
