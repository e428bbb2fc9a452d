/*
 * Turns rendered 32-bit frames and PCM music into an ASF file. CZPEExportWMVFile exposes its
 * format blocks through the settings; once they are filled, Begin builds a CWMVBufferEncode,
 * OnData scales frames to the output size and passes data on, and End finishes the file. The
 * encoder needs its calls in order: writer, inputs, streams, output path, StartWriting. A failed
 * write drops the encoder, so later data is refused and the first error stays readable.
 */
#include "slideshow/export/CZPEExportWMVFile.h"

#include "slideshow/export/CZPEExportRegistry.h"
#include "slideshow/export/FrameScale.h"

#include "fileapi.h"
#include "media/VideoFileWriter.h"

namespace viewer {

namespace slideshow {

namespace {
constexpr int64_t kWmvTicksPerSecond = 10'000'000;
}

CWMVBufferEncode::CWMVBufferEncode() = default;

CWMVBufferEncode::~CWMVBufferEncode()
{
    // An encoder dropped while its writer is still open gives the file up instead of finishing it.
    if (m_writer && m_writer->IsOpen())
        m_writer->Abort();
}

bool CWMVBufferEncode::CreateWriter()
{
    m_writer = std::make_unique<media::VideoFileWriter>(media::Container::Asf);
    return true;
}

bool CWMVBufferEncode::SetVideoInput(int width, int height, int bitsPerPixel, double framesPerSecond)
{
    // The frames come as uncompressed 32-bit RGB; nothing else is taken.
    if (bitsPerPixel != 32 || width <= 0 || height <= 0 || framesPerSecond < 1)
        return false;
    // Kept as a fraction for the time stamps; the check for at least 1 keeps the whole-number rate
    // in AddVideoStream from becoming 0.
    m_framesPerSecond = framesPerSecond;
    m_inputWidth = width;
    m_inputHeight = height;
    return true;
}

bool CWMVBufferEncode::AddVideoStream(int width, int height)
{
    // Needs CreateWriter and SetVideoInput first; an input width of 0 means the latter has not
    // succeeded yet.
    if (!m_writer || m_inputWidth <= 0)
        return false;
    media::VideoStreamSettings settings;
    settings.codec = media::VideoCodec::Wmv2;
    settings.width = width;
    settings.height = height;
    settings.framesPerSecond = int(m_framesPerSecond);
    settings.bitRate = kVideoBitRate;
    // The interval is counted in frames: at 30 frames per second, 3 seconds give 90.
    settings.keyFrameInterval = kKeyFrameSeconds * settings.framesPerSecond;
    // No encoder: the file goes without video.
    m_writer->AddVideoStream(settings);
    // True does not prove that a stream exists, so callers ask HasVideoStream afterwards.
    return true;
}

bool CWMVBufferEncode::SetAudioInput(int channels, int samplesPerSec, int bitsPerSample)
{
    if (channels <= 0 || samplesPerSec <= 0 || (bitsPerSample != 8 && bitsPerSample != 16))
        return false;
    m_channels = channels;
    m_samplesPerSec = samplesPerSec;
    m_bitsPerSample = bitsPerSample;
    // Bytes of one sample across the channels: 2 channels of 16 bits give 4. It stays 0 until an
    // input is accepted, which AddAudioStream and WriteAudio use as their test.
    m_blockAlign = channels * bitsPerSample / 8;
    return true;
}

bool CWMVBufferEncode::AddAudioStream(int channels)
{
    if (!m_writer || m_blockAlign <= 0)
        return false;
    media::AudioStreamSettings settings;
    settings.codec = media::AudioCodec::Wma2;
    settings.channels = channels;
    settings.samplesPerSec = m_samplesPerSec;
    settings.bitsPerSample = m_bitsPerSample;
    settings.bitRate = kAudioBitRate;
    // Unlike video, a refused audio stream is reported, and Begin then fails.
    return m_writer->AddAudioStream(settings);
}

bool CWMVBufferEncode::SetOutputFile(const std::u16string& path)
{
    if (!m_writer)
        return false;
    // Only remembered here; the writer gets the path in StartWriting.
    m_outputPath = path;
    return true;
}

bool CWMVBufferEncode::StartWriting()
{
    if (!m_writer || m_outputPath.empty())
        return false;
    // A writer with no input has nothing to write.
    if (!m_writer->HasVideo() && !m_writer->HasAudio())
        return false;
    m_videoFrames = 0;
    m_audioSamples = 0;
    m_writing = m_writer->Begin(win32::NativePath(m_outputPath));
    return m_writing;
}

int64_t CWMVBufferEncode::NextVideoTime() const
{
    if (m_framesPerSecond <= 0)
        return 0;
    // Worked out from the total frame count, so rounding does not add up: at 30 frames per second,
    // frame 1 is at 333,333 and frame 3 at exactly 1,000,000.
    return int64_t(double(m_videoFrames) * double(kWmvTicksPerSecond) / m_framesPerSecond);
}

int64_t CWMVBufferEncode::NextAudioTime() const
{
    return m_samplesPerSec > 0 ? m_audioSamples * kWmvTicksPerSecond / m_samplesPerSec : 0;
}

bool CWMVBufferEncode::HasVideoStream() const { return m_writer && m_writer->HasVideo(); }
bool CWMVBufferEncode::HasAudioStream() const { return m_writer && m_writer->HasAudio(); }

bool CWMVBufferEncode::WriteVideoFrame(const void* data, int length)
{
    // The length must match the size given to SetVideoInput exactly, because the writer receives
    // no length of its own.
    if (!m_writing || !m_writer->HasVideo() || length != m_inputWidth * m_inputHeight * 4)
        return false;
    if (!m_writer->WriteVideoFrame(static_cast<const uint8_t*>(data), NextVideoTime()))
        return false;
    // Counted only after a successful write, so the first frame is stamped 0 and a failed one does
    // not move the clock.
    ++m_videoFrames;
    return true;
}

bool CWMVBufferEncode::WriteAudio(const void* data, int length)
{
    if (!m_writing || !m_writer->HasAudio() || m_blockAlign <= 0)
        return false;
    // Only whole sample blocks are written: 10 bytes with a block of 4 give 2 samples, and the
    // last 2 bytes are dropped.
    const int samples = length / m_blockAlign;
    // Less than one block counts as success, since OnData treats false as a failed write and gives
    // up the file.
    if (samples <= 0)
        return true;
    if (!m_writer->WriteAudio(static_cast<const uint8_t*>(data), samples * m_blockAlign))
        return false;
    m_audioSamples += samples;
    return true;
}

bool CWMVBufferEncode::StopWriting()
{
    if (!m_writer || !m_writing)
        return false;
    // Cleared before finishing, so a second call returns false instead of finishing twice.
    m_writing = false;
    const bool ok = m_writer->Finish();
    // With the rate back at 0, NextVideoTime answers 0 until SetVideoInput is called again.
    m_framesPerSecond = 0;
    m_videoFrames = 0;
    m_audioSamples = 0;
    return ok;
}

void CWMVBufferEncode::AbortWriting()
{
    if (m_writer)
        m_writer->Abort();
    m_writing = false;
}

CZPEExportWMVFile::CZPEExportWMVFile()
{
    // The blocks point at this object's own members, so whoever fills them writes straight into
    // what Begin reads; the pointers are good only while the exporter lives.
    m_settings.blocks = { { kBlockVideoFormat, &m_video }, { kBlockAudioFormat, &m_audio } };
}

CZPEExportWMVFile::~CZPEExportWMVFile()
{
    // A job still running is finished, not aborted, when the exporter is destroyed.
    End();
}

int CZPEExportWMVFile::GetTypeId() { return kExporterWmv; }

SIZE* CZPEExportWMVFile::GetFrameSize(SIZE* out)
{
    // The size the theme has to render at, which can differ from the size of the video written.
    out->cx = m_video.renderWidth;
    out->cy = m_video.renderHeight;
    return out;
}

int CZPEExportWMVFile::Open(ExportSettings* settings)
{
    // Changes the settings passed in, while Begin takes the path from m_settings; the caller
    // therefore passes what GetSettings returned.
    ReplaceExportExtension(settings->targetPath, u".wmv");
    return 1;
}

// Records the error, drops the half-built encoder and returns 0 so that Begin can return the
// result directly.
int CZPEExportWMVFile::FailBegin(ExportError error)
{
    m_error = error;
    if (m_encoder)
        m_encoder->AbortWriting();
    m_encoder.reset();
    return 0;
}

// Called from OnData with a live encoder. Dropping it makes further data return 0 and keeps End
// from trying to finish an aborted file.
void CZPEExportWMVFile::FailWrite()
{
    if (m_error == ExportError::None)
        m_error = ExportError::WriteFailed;
    m_encoder->AbortWriting();
    m_encoder.reset();
}

int CZPEExportWMVFile::Begin()
{
    End();
    // Reset after End, because closing an earlier job may itself set WriteFailed.
    m_error = ExportError::None;
    if (m_video.renderWidth <= 0 || m_video.renderHeight <= 0)
        return FailBegin(ExportError::NoStream);
    m_encoder = std::make_unique<CWMVBufferEncode>();
    if (!m_encoder->CreateWriter())
        return FailBegin(ExportError::NoStream);
    // The encoder's input is the output size, not the render size, since OnData scales before it
    // writes.
    if (!m_encoder->SetVideoInput(m_video.width, m_video.height, 32, m_video.framesPerSecond)
        || !m_encoder->AddVideoStream(m_video.width, m_video.height))
        return FailBegin(ExportError::NoStream);
    if (m_audio.enabled
        && (!m_encoder->SetAudioInput(m_audio.channels, m_audio.samplesPerSec, m_audio.bitsPerSample)
            || !m_encoder->AddAudioStream(m_audio.channels)))
        return FailBegin(ExportError::NoStream);
    // A missing video stream is tolerated only when there is audio; with neither there is nothing
    // to save.
    if (!m_encoder->HasVideoStream() && !m_encoder->HasAudioStream())
        return FailBegin(ExportError::NoStream);
    if (!m_encoder->SetOutputFile(m_settings.targetPath) || !m_encoder->StartWriting())
        return FailBegin(ExportError::CannotCreate);
    // Holds one scaled frame, 640 x 480 x 4 = 1,228,800 bytes for instance. Widening to size_t
    // before multiplying avoids int overflow.
    m_frameBuffer.assign(size_t(m_video.width) * size_t(m_video.height) * 4, 0);
    return 1;
}

int CZPEExportWMVFile::OnData(const void* data, int length, int type)
{
    if (!m_encoder || !data)
        return 0;
    if (type == kVideoFrame) {
        // Without a video stream the frames are dropped.
        if (!m_encoder->HasVideoStream())
            return 0;
        const int renderBytes = m_video.renderWidth * m_video.renderHeight * 4;
        // A frame of another size is refused without setting an error, so the job goes on; at 720
        // x 576 exactly 1,658,880 bytes are expected.
        if (length != renderBytes)
            return 0;
        bool ok;
        // Equal sizes skip the copy, and the fourth byte of each pixel then goes through as it
        // came instead of being set to 0.
        if (m_video.width == m_video.renderWidth && m_video.height == m_video.renderHeight) {
            ok = m_encoder->WriteVideoFrame(data, length);
        } else {
            ScaleFrame(static_cast<const uint8_t*>(data), m_video.renderWidth, m_video.renderHeight,
                m_frameBuffer.data(), m_video.width, m_video.height);
            ok = m_encoder->WriteVideoFrame(m_frameBuffer.data(), m_video.width * m_video.height * 4);
        }
        if (!ok)
            FailWrite();
        return ok ? 1 : 0;
    }
    if (type == kAudio) {
        if (!m_audio.enabled || !m_encoder->HasAudioStream())
            return 0;
        const bool ok = m_encoder->WriteAudio(data, length);
        if (!ok)
            FailWrite();
        return ok ? 1 : 0;
    }
    return 0;
}

int CZPEExportWMVFile::End()
{
    if (m_encoder) {
        // StopWriting also returns false when nothing was being written; an earlier error is not
        // overwritten.
        if (!m_encoder->StopWriting() && m_error == ExportError::None)
            m_error = ExportError::WriteFailed;
        m_encoder.reset();
    }
    // Reached without an encoder too, so End may be called repeatedly. Clearing alone would keep
    // the memory, hence the request to shrink.
    m_frameBuffer.clear();
    m_frameBuffer.shrink_to_fit();
    return 1;
}

} // namespace slideshow

} // namespace viewer
