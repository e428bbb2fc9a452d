#pragma once

// Saves a show as a self-running program: the player program's bytes, then a data block with
// the theme id and parameters, the music and theme art files and every photo re-encoded, all
// written by a worker thread of its own. The player is bundled only when its SHA-256 is the
// one recorded when the suite was built.

#include "slideshow/export/IZPEExport.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace viewer {

namespace slideshow {

struct ExeItem {
    int type { 0 };
    uint32_t size { 0 };
    int index { 0 };
    std::u16string path;
};

class CZPEExportExeFile final : public IZPEExport {
public:
    static constexpr int kVersion = 1;
    static constexpr int kPhotoItem = 3;
    static constexpr size_t kBufferSize = 2 * 1024 * 1024;

    CZPEExportExeFile();
    ~CZPEExportExeFile() override;

    int OnData(const void*, int, int) override { return 0; }
    int Open(ExportSettings* settings) override;
    ExportSettings* GetSettings() override { return &m_settings; }
    int Begin() override;
    int End() override;
    int GetTypeId() override;
    SIZE* GetFrameSize(SIZE* out) override;
    ExportError GetError() override { return m_error; }

    int GetProgress() override { return m_progress; }
    void SetNotifyWindow(HWND window) override { m_notify = window; }
    int Finish() override { return 0; }
    bool Failed() override { return m_failed; }

    const std::vector<ExeItem>& Items() const { return m_items; }

    // The player's digest as built; all zero when no player was built with the suite.
    static std::array<uint8_t, 32> ExpectedPlayerDigest();
    static void SetPlayerDigestForTests(const std::array<uint8_t, 32>* digest);

private:
    void Run();
    bool Write(int fd, const void* data, size_t length);
    bool CopyFile(int fd, const std::u16string& path, uint64_t expected);
    void Fail(ExportError error);

    std::atomic<int> m_progress { 0 };
    ExportSettings m_settings;
    int m_themeId { 0 };
    // Copies of the theme's parameter records: the live theme may be gone while this writes.
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> m_params;
    std::vector<ExeItem> m_items;
    bool m_tooLarge { false };
    ExeSourceBlock m_source;
    std::thread m_worker;
    std::atomic<HWND> m_notify { nullptr };
    std::atomic<bool> m_failed { false };
    ExportError m_error { ExportError::None };
    std::string m_target;
    std::vector<uint8_t> m_buffer;
};

} // namespace slideshow

} // namespace viewer
