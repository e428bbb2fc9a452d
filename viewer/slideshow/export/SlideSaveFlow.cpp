/*
 * Runs one save from the target question to the clean-up. The file extension picks the exporter,
 * and the blocks that exporter offers decide whether the show is rendered as video through
 * CSlideShowHelpWnd or written directly by the exporter. Run stops the live show only once an
 * exporter exists, and from there a single path leads through ending the job, judging the outcome,
 * deleting temporary files and restarting the show. The exporter belongs to its factory and is
 * handed back after its error has been read.
 */
#include "slideshow/export/SlideSaveFlow.h"

#include "slideshow/dialogs/CDlgOwnerDrawProgress.h"
#include "slideshow/dialogs/CDlgSlideShowSave.h"
#include "slideshow/export/CSlideShowHelpWnd.h"
#include "slideshow/export/CZPEExportRegistry.h"
#include "slideshow/music/CWaveOutPlayer.h"
#include "slideshow/photos/IZPEPhotoResouce.h"
#include "slideshow/photos/SlidePhotoList.h"
#include "slideshow/themes/IZPESlideTheme.h"

#include "atlimage.h"
#include "fileapi.h"
#include "shlwapi.h"
#include "winstring.h"
#include "winutf.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace viewer {

namespace slideshow {

namespace {

constexpr int kArtCount = 33;
constexpr char16_t kSaveFailed[] = u"슬라이드 쇼를 저장하지 못했습니다.";

struct FailureRow {
    ExportError error;
    const char16_t* text;
};
constexpr FailureRow kFailureTexts[] = {
    { ExportError::CannotCreate, u"파일을 만들 수 없습니다." },
    { ExportError::NoStream, u"이 형식으로 저장할 수 없습니다." },
    { ExportError::WriteFailed, u"파일을 쓰는 중에 오류가 났습니다." },
    { ExportError::ItemTooLarge, u"4GB가 넘는 파일은 넣을 수 없습니다." },
    { ExportError::ItemUnreadable, u"넣을 파일을 읽을 수 없습니다." },
    { ExportError::NoPlayer, u"재생 프로그램이 없거나 손상되었습니다." },
};

// Returns null when the exporter offers no block of the kind, which is how FillBlocks tells
// exporters apart. The cast is unchecked, so T must be the type that belongs to the kind.
template <class T> T* FindBlock(ExportSettings& s, int kind)
{
    for (ExportBlockRef& b : s.blocks)
        if (b.kind == kind)
            return static_cast<T*>(b.block);
    return nullptr;
}

void RemoveFile(const std::u16string& path)
{
    if (!path.empty())
        ::DeleteFileW(path.c_str());
}

} // namespace

SlideSaveFlow::SlideSaveFlow(SaveFlowHost host)
    : m_host(std::move(host))
{
}

std::u16string SlideSaveFlow::ExporterNameFor(const std::u16string& path)
{
    const std::u16string extension = ::PathFindExtensionW(path.c_str());
    if (_wcsicmp(extension.c_str(), u".WMV") == 0)
        return u"WMV FILE";
    // The registry spells this name "EXE File"; the lookup ignores case, so the two match.
    if (_wcsicmp(extension.c_str(), u".exe") == 0)
        return u"EXE FILE";
    // "trip.avi" gives ".avi", which is not the registry's "AVI FILE", so Run ends with NotSaved.
    return extension;
}

std::u16string SlideSaveFlow::FailureText(ExportError error)
{
    for (const FailureRow& row : kFailureTexts)
        if (row.error == error)
            return std::u16string(kSaveFailed) + u"\n" + row.text;
    // Also reached for ExportError::None, when the render window reports a failure but the
    // exporter has no error.
    return kSaveFailed;
}

// Fills whichever blocks are present. The video flag is only ever set to true, so the caller must
// start it at false.
void SlideSaveFlow::FillBlocks(ExportSettings& settings, const SlideSaveRequest& request, bool& video)
{
    if (auto* exe = FindBlock<ExeSourceBlock>(settings, kBlockExeSource)) {
        exe->playerPath = m_host.programFolder + u"/" + kPlayerName;
        if (m_host.musicOn && !m_host.musicPath.empty())
            exe->media.push_back({ m_host.musicPath, kMediaMusic, 0 });
        // The theme art goes through files of a private folder of this job.
        std::error_code noTemp;
        std::string pattern = (std::filesystem::temp_directory_path(noTemp) / "glimmora-slideart-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the pattern becomes the folder's real
        // name. If no folder can be made, the show is saved without theme art.
        if (m_host.photoSource && !noTemp && ::mkdtemp(pattern.data())) {
            m_artFolder = pattern;
            for (int k = 0; k < kArtCount; ++k) {
                PhotoItem* item = m_host.photoSource->GetThemeArt(k, 0);
                if (!item || !item->artImage)
                    continue;
                std::u16string name = ::PathFindFileNameW(item->path.c_str());
                if (name.empty())
                    name = win32::FromUtf8("art" + std::to_string(k) + ".png");
                const std::u16string file = win32::FromUtf8(m_artFolder) + u"/" + name;
                if (FAILED(item->artImage->Save(file.c_str())))
                    continue;
                m_artFiles.push_back(file);
                // The entry keeps k as its index even when earlier art was skipped: with art 4
                // missing, art 5 is still number 5.
                exe->media.push_back({ file, kMediaThemeArt, k });
            }
        }
    }
    if (auto* v = FindBlock<VideoFormatBlock>(settings, kBlockVideoFormat)) {
        v->width = request.width;
        v->height = request.height;
        const bool photoFly = m_host.themeId == kPhotoFlyTheme;
        // The photo fly theme renders at 1.5 times the usual size in both directions, so the 5:4
        // shape is the same; the exporter scales to the requested size.
        v->renderWidth = photoFly ? 1080 : kVideoRenderWidth;
        v->renderHeight = photoFly ? 864 : kVideoRenderHeight;
        // Whole-number division: 1000 / 33 gives 30 frames per second.
        v->framesPerSecond = 1000 / kFramePeriod;
        video = true;
    }
    if (auto* a = FindBlock<AudioFormatBlock>(settings, kBlockAudioFormat)) {
        *a = AudioFormatBlock {};
        // Music that cannot be opened leaves the video silent rather than with a made-up format.
        CWaveOutPlayer player;
        // The player is opened only to learn the format. If that fails, enabled stays 0 and the
        // exporter adds no audio stream.
        if (m_host.musicOn && !m_host.musicPath.empty() && player.Open(m_host.musicPath, 1)) {
            const WAVEFORMATEX* f = player.GetFormat();
            a->channels = f->nChannels;
            a->samplesPerSec = int(f->nSamplesPerSec);
            a->bitsPerSample = f->wBitsPerSample;
            a->enabled = 1;
        }
    }
}

void SlideSaveFlow::RemoveArtFiles()
{
    // The exporter's media entries name these files by path, so they may go only after the job has
    // ended.
    for (const std::u16string& f : m_artFiles)
        RemoveFile(f);
    m_artFiles.clear();
    if (!m_artFolder.empty()) {
        std::error_code ignored;
        // Also takes away anything a failed Save left in the folder; the error code form reports
        // trouble without throwing.
        std::filesystem::remove_all(m_artFolder, ignored);
        m_artFolder.clear();
    }
}

SaveOutcome SlideSaveFlow::Run()
{
    SlideSaveRequest request;
    if (!m_host.askTarget || m_host.askTarget(&request) != IDOK)
        return SaveOutcome::NotSaved;

    CZPEExportRegistry& registry = CZPEExportRegistry::GetInstance();
    const int id = registry.FindExporter(ExporterNameFor(request.path));
    if (id == 0)
        return SaveOutcome::NotSaved;
    IZPEExport* exporter = registry.CreateExporter(id);
    if (!exporter)
        return SaveOutcome::NotSaved;

    // A reference into the exporter, not a copy; it must not be used after DestroyExporter.
    ExportSettings& settings = *exporter->GetSettings();
    settings.themeId = m_host.themeId;
    settings.photoSource = m_host.photoSource;
    settings.targetPath = request.path;
    m_framesPerPhoto = m_host.framesPerPhoto;
    // The settings get pointers to members, not locals, because the parameter in turn points at
    // m_framesPerPhoto and both must stay valid during the export.
    m_framesParam = SlideThemeParam { kParamFramesPerPhoto, sizeof m_framesPerPhoto, &m_framesPerPhoto };
    settings.themeParams = { &m_framesParam };
    bool video = false;
    FillBlocks(settings, request, video);

    // No early return follows, so a stopped show always reaches the restart below.
    if (m_host.stopShow)
        m_host.stopShow();
    // Saved because a video export moves the shared photo index to 1; it is put back after the
    // job.
    const int position = GetSlidePhotoIndex();
    exporter->Open(&settings);
    // Taken after Open, which may change the extension: for "trip.mpg.WMV" the file to delete on
    // failure is "trip.mpg.wmv".
    m_written = settings.targetPath;

    IZPEProgress* progress = exporter;
    CSlideShowHelpWnd* renderHost = nullptr;
    bool started = true;
    if (video) {
        ExportJob job;
        job.themeId = m_host.themeId;
        job.musicPath = m_host.musicOn ? m_host.musicPath : std::u16string();
        job.exporter = exporter;
        job.photoSource = m_host.photoSource;
        job.framePeriod = kFramePeriod;
        ExportParam frames { kParamFramesPerPhoto, std::vector<uint8_t>(sizeof(int32_t)) };
        const int32_t value = m_host.framesPerPhoto;
        // The job carries the value as its own bytes, so it does not depend on the settings'
        // pointers.
        std::memcpy(frames.bytes.data(), &value, sizeof value);
        job.params.push_back(std::move(frames));
        SetSlidePhotoIndex(1);
        renderHost = &CSlideShowHelpWnd::GetInstance(nullptr);
        renderHost->StartExport(std::move(job));
        progress = renderHost;
    } else {
        started = exporter->Begin() != 0;
    }

    // Without a start or a progress dialog the result is IDCANCEL; a failed start is still
    // reported as Failed, because started is tested before the result.
    INT_PTR result = started && m_host.showProgress ? m_host.showProgress(progress) : IDCANCEL;
    // The job must end before the error is read, since ending can itself fail, and before the
    // exporter that it points to is destroyed.
    if (renderHost)
        renderHost->StopExport();
    else
        exporter->End();
    const ExportError error = exporter->GetError();
    SaveOutcome outcome = SaveOutcome::Saved;
    // An error outweighs the dialog's answer, so a job that broke is Failed even if the dialog
    // returned IDOK.
    if (error != ExportError::None || (renderHost && renderHost->Failed()) || !started) {
        outcome = SaveOutcome::Failed;
    } else if (result != IDOK) {
        outcome = SaveOutcome::Cancelled;
    }
    // Uses the copied path, and only after the job has ended and let go of its output.
    if (outcome != SaveOutcome::Saved)
        RemoveFile(m_written);
    RemoveArtFiles();
    registry.DestroyExporter(exporter);
    SetSlidePhotoIndex(position);
    if (outcome == SaveOutcome::Failed && m_host.tellFailure)
        m_host.tellFailure(FailureText(error));
    if (m_host.restartShow)
        m_host.restartShow();
    return outcome;
}

} // namespace slideshow

} // namespace viewer
