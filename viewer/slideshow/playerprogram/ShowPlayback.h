#pragma once

// Playing a self-running show: its items are written out as files of a private folder, the
// photos go to the show's photo list, the theme art is served from its files, and a window
// shows the frames of the live show's renderer until the last photo is on or Escape is pressed.

#include "slideshow/page/SlideShowRunner.h"
#include "slideshow/photos/CZPEPhotoResouce.h"
#include "slideshow/music/CWaveOutPlayer.h"
#include "slideshow/playerprogram/ShowData.h"

#include "winuser.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Gdiplus {
class Image;
}

namespace viewer {

namespace slideshow {

// The items of a show as files, and what the theme needs.
struct UnpackedShow {
    std::string folder; // private folder holding the files; removed by RemoveUnpacked
    int themeId { 0 };
    int framesPerPhoto { 90 };
    std::vector<std::u16string> photos; // in show order
    std::map<int, std::u16string> art; // art id -> file
    std::u16string music; // empty without music
};

// The file name extension the encoded bytes call for (".jpg", ".png", ...); for music ".wav"
// or ".mp3". Empty for a picture of no known format.
std::string PictureExtensionFor(const std::vector<uint8_t>& bytes);
std::string MusicExtensionFor(const std::vector<uint8_t>& bytes);

enum class UnpackError { None, NoFolder, Unreadable, WriteFailed, NoPhoto };

// Writes the items of `show` (read from `programPath`) into a new private folder under
// `parent` (the temporary folder when empty). Items of an unknown type or art ids outside
// 0..32 are left out; a photo of no known format too. Fails with nothing left on disk.
UnpackError UnpackShow(const std::string& programPath, const ShowData& show, const std::string& parent,
    UnpackedShow* out);
void RemoveUnpacked(UnpackedShow& show);

// The photo resource of a played show: the photos of the show's list, the theme art from the
// files the show carried (decoded once and kept, as the package's cache keeps its pictures).
class CShowPhotoResource : public CZPEPhotoResouce {
public:
    explicit CShowPhotoResource(std::map<int, std::u16string> artFiles);
    ~CShowPhotoResource() override;
    // An id outside the art table gives null; art the show did not carry an item without picture.
    PhotoItem* GetThemeArt(int artId, int asImage) override;

private:
    std::map<int, std::u16string> m_artFiles;
    std::map<int, std::unique_ptr<Gdiplus::Image>> m_images;
    std::map<int, std::unique_ptr<ATL::CImage>> m_cimages;
};

struct PlayerOptions {
    // The window's size; 0 covers the screen.
    int width { 0 };
    int height { 0 };
    // When set, each frame shown is also written there as "frame-NNNN.png".
    std::string recordFolder;
};

// The player's window. Open makes it and starts the show; Run pumps messages until the show
// has ended or Escape was pressed.
class ShowPlayer {
public:
    static constexpr UINT kMsgFrame = WM_APP + 40;

    ShowPlayer(const UnpackedShow& show, PlayerOptions options);
    ~ShowPlayer();
    ShowPlayer(const ShowPlayer&) = delete;
    ShowPlayer& operator=(const ShowPlayer&) = delete;

    // False when the window cannot be made or the show has no photo to play.
    bool Open();
    // 0 when the show ended or was closed.
    int Run();
    HWND Window() const { return m_window; }
    int FramesShown() const { return m_framesShown; }
    bool Ended() const { return m_runner.Finished(); }
    const CWaveOutPlayer& Music() const { return m_music; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam);
    void Paint();
    void PostFrame();
    void ShowFrame();

    UnpackedShow m_show;
    PlayerOptions m_options;
    HWND m_window { nullptr };
    SlideShowRunner m_runner;
    CWaveOutPlayer m_music;
    std::atomic<bool> m_framePosted { false };
    int m_framesShown { 0 };
};

} // namespace slideshow

} // namespace viewer
