/*
 * Plays a show carried by the program itself. UnpackShow writes the wanted items to a fresh
 * temporary folder, ShowPlayer::Open creates the window and starts the runner on those files, and
 * Run pumps messages until the window is gone. The runner's render thread only posts a message per
 * frame; copying, painting and recording happen on the window's thread. After a successful unpack
 * the folder stays until RemoveUnpacked is called, and the player needs its files while it runs.
 */
#include "slideshow/playerprogram/ShowPlayback.h"

#include "slideshow/photos/SlidePhotoList.h"

#include "atlimage.h"
#include "gdiplus.h"
#include "userscreen.h"
#include "winuser.h"
#include "winutf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace viewer {

namespace slideshow {

namespace {

constexpr int kItemThemeArt = 1;
constexpr int kItemMusic = 2;
constexpr int kItemPhoto = 3;
// Matches the highest id in the base class's name table; art above it could not be asked for.
constexpr int kLastArtId = 32;
constexpr int kParamFrames = 1;
constexpr char16_t kClassName[] = u"KelvoShowPlayer";

// The length is passed because some signatures contain a null byte, where a string length would
// stop short. Testing the size first keeps short items from being read past their end.
bool StartsWith(const std::vector<uint8_t>& bytes, const char* magic, size_t length, size_t at = 0)
{
    return bytes.size() >= at + length && std::memcmp(bytes.data() + at, magic, length) == 0;
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so a full disk shows up in the stream state only after this.
    out.close();
    return bool(out);
}

} // namespace

std::string PictureExtensionFor(const std::vector<uint8_t>& bytes)
{
    // The type is judged by the leading bytes alone. Each extension returned is one that
    // IsSlidePhotoFile accepts; bytes that match nothing give an empty string, and UnpackShow
    // leaves that item out.
    if (StartsWith(bytes, "\xFF\xD8\xFF", 3))
        return ".jpg";
    if (StartsWith(bytes, "\x89PNG\r\n\x1A\n", 8))
        return ".png";
    if (StartsWith(bytes, "GIF8", 4))
        return ".gif";
    if (StartsWith(bytes, "II*\0", 4) || StartsWith(bytes, "MM\0*", 4))
        return ".tif";
    if (StartsWith(bytes, "BM", 2))
        return ".bmp";
    return {};
}

std::string MusicExtensionFor(const std::vector<uint8_t>& bytes)
{
    // A WAV file has RIFF at byte 0, a four-byte size, then WAVE at byte 8. Everything else is
    // named .mp3, so unknown music is not refused here.
    return StartsWith(bytes, "RIFF", 4) && StartsWith(bytes, "WAVE", 4, 8) ? ".wav" : ".mp3";
}

UnpackError UnpackShow(const std::string& programPath, const ShowData& show, const std::string& parent,
    UnpackedShow* out)
{
    *out = UnpackedShow {};
    std::string base = parent;
    if (base.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        base = tmp && *tmp ? tmp : "/tmp";
    }
    std::string pattern = base + "/kelvoshow-XXXXXX";
    // mkdtemp replaces the six X in place and creates the folder for this user only, so pattern
    // holds the real name afterwards.
    if (!::mkdtemp(pattern.data()))
        return UnpackError::NoFolder;
    out->folder = pattern;
    out->themeId = show.themeId;
    for (const ShowParam& p : show.params) {
        if (p.id == kParamFrames && p.bytes.size() == sizeof(int32_t)) {
            int32_t frames = 0;
            // Copied because the bytes carry no alignment promise for an int. A count of 0 or less
            // is ignored and the default stays; of several valid ones the last wins.
            std::memcpy(&frames, p.bytes.data(), sizeof frames);
            if (frames > 0)
                out->framesPerPhoto = frames;
        }
    }
    UnpackError error = UnpackError::None;
    int written = 0;
    for (const ShowItem& item : show.items) {
        if (item.type != kItemThemeArt && item.type != kItemMusic && item.type != kItemPhoto)
            continue;
        if (item.type == kItemThemeArt && (item.index < 0 || item.index > kLastArtId))
            continue;
        const std::vector<uint8_t> bytes = ReadShowItem(programPath, item);
        // ReadShowItem answers a failed read with an empty vector, so a size that differs means
        // failure, while an item of size 0 passes.
        if (bytes.size() != item.size) {
            error = UnpackError::Unreadable;
            break;
        }
        std::string name;
        if (item.type == kItemMusic) {
            // Only the first music item is used.
            if (!out->music.empty())
                continue;
            name = "music" + MusicExtensionFor(bytes);
        } else {
            const std::string extension = PictureExtensionFor(bytes);
            if (extension.empty())
                continue;
            // Names are ours: nothing of the file names the show's maker chose reaches the disk.
            name = (item.type == kItemPhoto ? "photo-" : "art-") + std::to_string(written++) + extension;
        }
        const std::string path = out->folder + "/" + name;
        if (!WriteWhole(path, bytes)) {
            error = UnpackError::WriteFailed;
            break;
        }
        const std::u16string wide = win32::FromUtf8(path);
        if (item.type == kItemMusic)
            out->music = wide;
        else if (item.type == kItemThemeArt)
            out->art[item.index] = wide;
        else
            out->photos.push_back(wide);
    }
    if (error == UnpackError::None && out->photos.empty())
        error = UnpackError::NoPhoto;
    // Cleans up after a failure halfway too. The lists in out may still name files that are now
    // gone, so on an error the caller should not use them.
    if (error != UnpackError::None)
        RemoveUnpacked(*out);
    return error;
}

void RemoveUnpacked(UnpackedShow& show)
{
    // The folder name is cleared after removal, so a second call does nothing.
    if (show.folder.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(show.folder, ignored);
    show.folder.clear();
}

CShowPhotoResource::CShowPhotoResource(std::map<int, std::u16string> artFiles)
    : m_artFiles(std::move(artFiles))
{
}

CShowPhotoResource::~CShowPhotoResource() = default;

PhotoItem* CShowPhotoResource::GetThemeArt(int artId, int asImage)
{
    auto name = m_artNames.find(artId);
    if (name == m_artNames.end())
        return nullptr;
    m_item.kind = PhotoItem::kImage;
    m_item.path = name->second;
    m_item.image = nullptr;
    m_item.artImage = nullptr;
    auto file = m_artFiles.find(artId);
    // A known id whose art was not packed gives an item with both pointers null, unlike an unknown
    // id, which gives null itself. Callers have to check both.
    if (file == m_artFiles.end())
        return &m_item;
    if (asImage != 0) {
        // Pictures are loaded on first request and kept by id, so the pointers handed out stay
        // owned by this resource and end with it. The two forms have separate caches.
        std::unique_ptr<Gdiplus::Image>& image = m_images[artId];
        if (!image)
            image.reset(Gdiplus::Image::FromFile(file->second.c_str()));
        m_item.image = image.get();
    } else {
        std::unique_ptr<ATL::CImage>& image = m_cimages[artId];
        if (!image) {
            image = std::make_unique<ATL::CImage>();
            image->Load(file->second.c_str());
        }
        m_item.artImage = image.get();
    }
    return &m_item;
}

ShowPlayer::ShowPlayer(const UnpackedShow& show, PlayerOptions options)
    : m_show(show)
    , m_options(std::move(options))
    , m_runner([this] { PostFrame(); })
{
}

ShowPlayer::~ShowPlayer()
{
    // The runner stops first so that its thread cannot post to a window being destroyed. If the
    // window still exists, WM_DESTROY stops runner and music a second time.
    m_runner.Stop();
    m_music.Stop();
    if (m_window && ::IsWindow(m_window))
        ::DestroyWindow(m_window);
}

bool ShowPlayer::Open()
{
    // A window class can be registered only once per process under a name, so the result is kept
    // for later players.
    static const bool registered = [] {
        WNDCLASSW wc {};
        wc.lpfnWndProc = &ShowPlayer::Proc;
        wc.lpszClassName = kClassName;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        return ::RegisterClassW(&wc) != 0;
    }();
    if (!registered || m_show.photos.empty())
        return false;
    const int width = m_options.width > 0 ? m_options.width : ::GetSystemMetrics(SM_CXSCREEN);
    const int height = m_options.height > 0 ? m_options.height : ::GetSystemMetrics(SM_CYSCREEN);
    m_window = ::CreateWindowExW(WS_EX_TOPMOST, kClassName, u"KelvoShow", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
        nullptr, nullptr, nullptr, this);
    if (!m_window)
        return false;
    RECT client {};
    ::GetClientRect(m_window, &client);
    SlideShowRunner::StartInfo info;
    info.photos = m_show.photos;
    info.themeId = m_show.themeId;
    info.framesPerPhoto = m_show.framesPerPhoto;
    // The frame size comes from the client area actually created, as Paint copies frames one to
    // one without scaling.
    info.width = client.right - client.left;
    info.height = client.bottom - client.top;
    info.playOnce = true;
    // The map is captured by copy, so the factory does not depend on this player's data, and each
    // resource it makes has its own picture caches.
    info.makeResource = [art = m_show.art] { return std::make_unique<CShowPhotoResource>(art); };
    // On failure the window is left open; the destructor closes it.
    if (!m_runner.Start(std::move(info)))
        return false;
    // Music is played once; without a sound device the show is silent.
    if (!m_show.music.empty() && m_music.Open(m_show.music, 0))
        m_music.Play(nullptr, 0);
    ::SetFocus(m_window);
    return true;
}

int ShowPlayer::Run()
{
    MSG msg;
    // The result is 0 for WM_QUIT and -1 for an error; both end the loop.
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return 0;
}

LRESULT CALLBACK ShowPlayer::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<ShowPlayer*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // m_window is set only once CreateWindowExW returns, so messages sent during creation get the
    // default handling. WM_NCCREATE goes through Handle, which answers -1 and so reaches the
    // default as well.
    if (!self || (msg != WM_NCCREATE && self->m_window != hwnd))
        return ::DefWindowProcW(hwnd, msg, wParam, lParam);
    const LRESULT result = self->Handle(msg, wParam, lParam);
    return result == -1 ? ::DefWindowProcW(hwnd, msg, wParam, lParam) : result;
}

// -1: the default handling.
LRESULT ShowPlayer::Handle(UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_PAINT: Paint(); return 0;
    // Claims the background is erased: Paint fills the picture itself, and a separate erase would
    // flicker.
    case WM_ERASEBKGND: return 1;
    case kMsgFrame: ShowFrame(); return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            ::DestroyWindow(m_window);
            return 0;
        }
        return -1;
    case WM_DESTROY:
        // The render thread posts to this window: it ends before the window goes.
        m_runner.Stop();
        m_music.Stop();
        // Cleared only after the runner has stopped, because PostFrame reads it on the render
        // thread. Messages that still follow, such as WM_NCDESTROY, then take the default way in
        // Proc.
        m_window = nullptr;
        ::PostQuitMessage(0);
        return 0;
    default: return -1;
    }
}

void ShowPlayer::Paint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_window, &ps);
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (m_runner.CopyFrame(pixels, w, h)) {
        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        // A positive height means the rows run from bottom to top, which is the order the copied
        // pixels are taken in.
        info.bmiHeader.biHeight = h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        ::SetDIBitsToDevice(dc, 0, 0, DWORD(w), DWORD(h), 0, 0, 0, UINT(h), pixels.data(), &info, DIB_RGB_COLORS);
    } else {
        ::FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }
    ::EndPaint(m_window, &ps);
}

// On the render thread: one message in flight. The window outlives the thread (WM_DESTROY stops it).
void ShowPlayer::PostFrame()
{
    // exchange returns the old value, so only the first frame since the last ShowFrame posts. A
    // slow window skips frames instead of filling its message queue.
    if (!m_framePosted.exchange(true))
        ::PostMessageW(m_window, kMsgFrame, 0, 0);
}

void ShowPlayer::ShowFrame()
{
    // Cleared before painting, so a frame finished while this one is drawn can post again and is
    // not lost.
    m_framePosted = false;
    ::InvalidateRect(m_window, nullptr, FALSE);
    ::UpdateWindow(m_window);
    ++m_framesShown;
    // UpdateWindow has painted already, so the capture holds this frame. Numbers count frames
    // shown, from /frame-0001.png on.
    if (!m_options.recordFolder.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%04d.png", m_framesShown);
        user::WriteWindowPng(m_window, m_options.recordFolder + name);
    }
    // Tested after painting so the last frame is seen. Destroying the window posts the quit
    // message that ends Run.
    if (m_runner.Finished())
        ::DestroyWindow(m_window);
}

} // namespace slideshow

} // namespace viewer
