/*
 * Works out frame decisions from plain values: hit codes, a restored rectangle, titles, the first
 * command and a menu statistics entry. The functions share no changing state and need no order of
 * calls. StartCommandFor also asks the file system and the supported-format object about the path
 * it has built.
 */
#include "core/frame/MainFrameRules.h"

#include "content/folders/CSupportFileFormat.h"
#include "core/control/CommandPath.h"
#include "core/commands/ViewerCommandIds.h"
#include "fileapi.h"
#include "winuser.h"
#include "winutf.h"

#include <algorithm>
#include <sys/stat.h>

namespace viewer {

using namespace content;

namespace {

bool Inside(POINT p, int l, int t, int r, int b)
{
    // Right and bottom are outside, so areas that share an edge do not overlap.
    return p.x >= l && p.x < r && p.y >= t && p.y < b;
}

struct MenuClick {
    int command;
    int entry;
};
constexpr MenuClick kMenuClicks[] = {
    { 32775, 0 },
    { 32780, 1 },
    { 32967, 2 },
    { 32781, 3 },
    { 32816, 4 },
    { 32813, 5 },
};

} // namespace

bool IsCommandSwitch(const std::u16string& text)
{
    if (text.size() < 2 || text[0] != u'/')
        return false;
    // "/Init" passes; "/home/a" fails at its second slash and "/photo1" at the digit.
    return std::all_of(
        text.begin() + 1, text.end(), [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); });
}

int FrameHitTest(POINT p, const RECT& c, bool maximised)
{
    const int L = c.left, T = c.top, R = c.right, B = c.bottom;
    const int b = kFrameBorder;
    if (maximised)
        return Inside(p, L, T, R, kCaptionHeight) ? HTCAPTION : HTNOWHERE;
    struct Area {
        int l, t, r, bottom;
        int code;
    };
    // Tested in this order; the first hit wins.
    const Area areas[] = {
        { L, T + b, L + b, B - b, HTLEFT },
        { R - b, T + b, R, B - kBottomRightCorner, HTRIGHT },
        { L + b, T, R - b, T + b, HTTOP },
        { L, T, L + b, T + b, HTTOPLEFT },
        { R - b, T, R, T + b, HTTOPRIGHT },
        { L, B - b, L + b, B, HTBOTTOMLEFT },
        { R - kBottomRightCorner, B - kBottomRightCorner, R, B, HTBOTTOMRIGHT },
        { L + b, B - b, R - kBottomRightCorner, B, HTBOTTOM },
        { L + b, T + b, R - b, kCaptionHeight, HTCAPTION },
        { L + b, B - kBottomStripTop, R - b, B - b, HTCAPTION },
    };
    // In an 800 × 600 client area (790, 590) lies in both the bottom-right corner (from 785, 585)
    // and the bottom caption strip (539 to 594), and the earlier row makes it HTBOTTOMRIGHT.
    for (const Area& area : areas) {
        if (Inside(p, area.l, area.t, area.r, area.bottom))
            return area.code;
    }
    return HTNOWHERE;
}

RECT RestoredFrameRect(const RECT& saved, SIZE screen, const std::vector<RECT>& workAreas)
{
    RECT rect = saved;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width > screen.cx || height > screen.cy) {
        rect.left = 30;
        rect.top = 30;
        // On a 1920 × 1080 screen a saved 2000 × 900 rectangle becomes 30 to 1890 across and 30 to
        // 930 down; the side that fits keeps its length.
        rect.right = width > screen.cx ? screen.cx - 30 : width + 30;
        rect.bottom = height > screen.cy ? screen.cy - 30 : height + 30;
    }
    if (workAreas.empty())
        return rect;
    for (const RECT& area : workAreas) {
        RECT common {};
        // Any overlap with one work area is enough to leave the rectangle where it is.
        if (IntersectRect(&common, &rect, &area))
            return rect;
    }
    const RECT& area = workAreas.front();
    // The 60 leaves a margin of 30 on both sides.
    const int w = std::min<int>(rect.right - rect.left, area.right - area.left - 60);
    const int h = std::min<int>(rect.bottom - rect.top, area.bottom - area.top - 60);
    return { area.left + 30, area.top + 30, area.left + 30 + std::max(w, 1), area.top + 30 + std::max(h, 1) };
}

FrameTitle MakeFrameTitle(const std::u16string& fileName, bool hideName, const std::u16string& programTitle)
{
    FrameTitle title;
    title.caption = hideName ? std::u16string() : fileName;
    title.window = fileName.empty() ? programTitle : fileName + u" - " + programTitle;
    return title;
}

StartCommand StartCommandFor(const std::u16string& arguments, const std::u16string& startFolder)
{
    std::u16string text = arguments;
    // Quotes go first, so that blanks just inside them are trimmed too and a quoted switch is
    // still recognised.
    text.erase(std::remove(text.begin(), text.end(), u'"'), text.end());
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t'))
        text.erase(text.begin());
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t'))
        text.pop_back();
    if (text.empty() || IsCommandSwitch(text))
        return { kListView, {} };
    const std::u16string path = PathFromCommandText(text, startFolder);
    struct stat st;
    // A path that stat cannot find is not taken for a folder; unless it counts as an archive, it
    // goes on to the image view.
    const bool folder = stat(win32::NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (folder || GetSupportFileFormat().IsArchiveFile(path.c_str(), FALSE))
        return { kListView, path };
    return { kImageView, path };
}

int MainMenuClickEntry(int commandId)
{
    for (const MenuClick& row : kMenuClicks) {
        if (row.command == commandId)
            return row.entry;
    }
    return -1;
}

} // namespace viewer
