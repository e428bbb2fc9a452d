#pragma once

// An exporter writes one output file from what a theme renders (video exporters) or from the
// show's photos and music (the self-running program). The caller fills the settings' blocks by
// kind, then Open, Begin, data, End.

#include "slideshow/export/IZPEDataCallBack.h"
#include "slideshow/export/IZPEProgress.h"

#include "wintypes.h"

#include <string>
#include <vector>

namespace viewer {

namespace slideshow {

class IZPEPhotoResouce;
struct SlideThemeParam;

constexpr int kBlockExeSource = 0;
constexpr int kBlockVideoFormat = 1;
constexpr int kBlockAudioFormat = 2;

struct ExportBlockRef {
    int kind { 0 };
    void* block { nullptr };
};

constexpr int kMediaThemeArt = 1;
constexpr int kMediaMusic = 2;

struct ExeMediaEntry {
    std::u16string path;
    int type { 0 };
    int index { 0 };
};

struct ExeSourceBlock {
    std::u16string playerPath;
    std::vector<ExeMediaEntry> media;
};

struct VideoFormatBlock {
    int width { 0 };
    int height { 0 };
    int renderWidth { 0 };
    int renderHeight { 0 };
    int framesPerSecond { 0 };
};

struct AudioFormatBlock {
    int channels { 0 };
    int samplesPerSec { 0 };
    int bitsPerSample { 0 };
    // 1: music is set and on; otherwise no audio is written.
    int enabled { 0 };
};

struct ExportSettings {
    std::vector<ExportBlockRef> blocks;
    std::vector<SlideThemeParam*> themeParams;
    int themeId { 0 };
    std::u16string targetPath;
    IZPEPhotoResouce* photoSource { nullptr };
};

// Why a job stopped; the save flow shows it and removes the partial file.
enum class ExportError {
    None,
    CannotCreate, // the target could not be created
    NoStream, // no stream could be set up (no codec, bad format)
    WriteFailed, // a write failed; the partial file is gone
    ItemTooLarge, // a file to embed is 4 GiB or more
    ItemUnreadable, // a file to embed cannot be read
    NoPlayer, // the player program is missing or not the one built with the suite
};

class IZPEExport : public IZPEDataCallBack, public IZPEProgress {
public:
    ~IZPEExport() override = default;
    // Sets the target's extension to the exporter's own and writes it back into the settings.
    virtual int Open(ExportSettings* settings) = 0;
    virtual ExportSettings* GetSettings() = 0;
    virtual int Begin() = 0;
    virtual int End() = 0;
    virtual int GetTypeId() = 0;
    virtual SIZE* GetFrameSize(SIZE* out) = 0;
    // The first failure of the current job, kept until the next Begin.
    virtual ExportError GetError() = 0;
};

// Replaces the extension of the path's last component (a path without one gains it).
void ReplaceExportExtension(std::u16string& path, std::u16string_view extension);

} // namespace slideshow

} // namespace viewer
