/*
 * Turns rendered frames and PCM music into an AVI file through a media::VideoFileWriter. Begin
 * checks the format blocks, adds the streams and opens the target, OnData scales and writes what
 * arrives, and End completes the file. A non-null m_file means that a file is open; Fail and End
 * both clear it, after which video frames are refused until the next Begin. The first error of a
 * job is kept for GetError.
 */
#include "slideshow/export/CZPEExportAVIFile.h"

#include "slideshow/export/CZPEExportRegistry.h"
#include "slideshow/export/FrameScale.h"

#include "fileapi.h"
#include "media/VideoFileWriter.h"

#include <cstring>

namespace viewer {

namespace slideshow {

namespace {
constexpr int kKeyFrameInterval = 200;
constexpr int64_t kAviTicksPerSecond = 10'000'000;
}

CZPEExportAVIFile::CZPEExportAVIFile()
{
    // The settings carry the addresses of the two format members, so values stored through these
    // blocks are the ones Begin reads.
    m_settings.blocks = { { kBlockVideoFormat, &m_video }, { kBlockAudioFormat, &m_audio } };
}

CZPEExportAVIFile::~CZPEExportAVIFile()
{
    End();
}

int CZPEExportAVIFile::GetTypeId() { return kExporterAvi; }

SIZE* CZPEExportAVIFile::GetFrameSize(SIZE* out)
{
    out->cx = m_video.renderWidth;
    out->cy = m_video.renderHeight;
    return out;
}

int CZPEExportAVIFile::Open(ExportSettings* settings)
{
    // Begin takes its path from m_settings, so the new ending reaches the file when `settings` is
    // the object GetSettings hands out.
    ReplaceExportExtension(settings->targetPath, u".avi");
    return 1;
}

void CZPEExportAVIFile::Fail(ExportError error)
{
    if (m_error == ExportError::None)
        m_error = error;
    // The job stops here: what was written is no usable file.
    if (m_file)
        m_file->Abort();
    m_file.reset();
}

int CZPEExportAVIFile::Begin()
{
    // A file still open from an earlier job is completed first; the error is cleared afterwards
    // because End may set one.
    End();
    m_error = ExportError::None;
    if (m_video.width <= 0 || m_video.height <= 0 || m_video.framesPerSecond <= 0 || m_video.renderWidth <= 0
        || m_video.renderHeight <= 0) {
        m_error = ExportError::NoStream;
        return 0;
    }
    auto file = std::make_unique<media::VideoFileWriter>(media::Container::Avi);
    media::VideoStreamSettings video;
    video.codec = media::VideoCodec::MsMpeg4v3;
    video.width = m_video.width;
    video.height = m_video.height;
    video.framesPerSecond = m_video.framesPerSecond;
    video.keyFrameInterval = kKeyFrameInterval;
    if (!file->AddVideoStream(video)) {
        m_error = ExportError::NoStream;
        return 0;
    }
    if (m_audio.enabled) {
        media::AudioStreamSettings audio;
        audio.codec = media::AudioCodec::Pcm;
        audio.channels = m_audio.channels;
        audio.samplesPerSec = m_audio.samplesPerSec;
        audio.bitsPerSample = m_audio.bitsPerSample;
        if (!file->AddAudioStream(audio)) {
            m_error = ExportError::NoStream;
            return 0;
        }
    }
    if (!file->Begin(win32::NativePath(m_settings.targetPath))) {
        m_error = ExportError::CannotCreate;
        return 0;
    }
    // Stored only after every step has succeeded, so a failed Begin leaves m_file null and OnData
    // writes nothing.
    m_file = std::move(file);
    // Four bytes per pixel at the size of the file, not of the rendering: 640 x 480 takes 1228800
    // bytes.
    m_frameBuffer.assign(size_t(m_video.width) * size_t(m_video.height) * 4, 0);
    m_framesWritten = 0;
    m_audioPosition = 0;
    return 1;
}

int CZPEExportAVIFile::OnData(const void* data, int length, int type)
{
    if (type == kVideoFrame) {
        if (!m_file)
            return 0;
        const size_t renderBytes = size_t(m_video.renderWidth) * size_t(m_video.renderHeight) * 4;
        // The copy and the scaler read a full rendered frame, so a buffer of any other length is
        // refused.
        if (!data || length < 0 || size_t(length) != renderBytes)
            return 0;
        const auto* pixels = static_cast<const uint8_t*>(data);
        if (m_video.width == m_video.renderWidth && m_video.height == m_video.renderHeight)
            std::memcpy(m_frameBuffer.data(), pixels, renderBytes);
        else
            ScaleFrame(pixels, m_video.renderWidth, m_video.renderHeight, m_frameBuffer.data(), m_video.width,
                m_video.height);
        // The time comes from the frame number in 100 ns ticks, so rounding does not add up: frame
        // 31 at 30 frames per second is 310000000 / 30 = 10333333.
        const int64_t time = int64_t(m_framesWritten) * kAviTicksPerSecond / m_video.framesPerSecond;
        if (!m_file->WriteVideoFrame(m_frameBuffer.data(), time)) {
            Fail(ExportError::WriteFailed);
            return 0;
        }
        ++m_framesWritten;
        return 1;
    }
    if (type == kAudio) {
        if (!m_audio.enabled)
            return 1;
        if (!m_file)
            return 0;
        const int blockSize = m_audio.bitsPerSample / 8 * m_audio.channels;
        // Only whole sample blocks are written: 10 bytes of 16-bit stereo, at 4 bytes a block,
        // give 2 samples, and the last 2 bytes are dropped.
        const int samples = blockSize > 0 && length > 0 ? length / blockSize : 0;
        if (!data || samples == 0)
            return 1;
        if (!m_file->WriteAudio(static_cast<const uint8_t*>(data), samples * blockSize)) {
            Fail(ExportError::WriteFailed);
            return 0;
        }
        m_audioPosition += samples;
        return 1;
    }
    return 1;
}

int CZPEExportAVIFile::End()
{
    if (!m_file)
        return 0;
    // Taking the writer out of the member first makes a repeated End, such as the destructor's,
    // return 0 without touching the finished file.
    std::unique_ptr<media::VideoFileWriter> file = std::move(m_file);
    m_frameBuffer.clear();
    m_frameBuffer.shrink_to_fit();
    if (!file->Finish()) {
        // Finish removed the file it could not complete.
        if (m_error == ExportError::None)
            m_error = ExportError::WriteFailed;
        return 0;
    }
    return m_framesWritten;
}

} // namespace slideshow

} // namespace viewer
