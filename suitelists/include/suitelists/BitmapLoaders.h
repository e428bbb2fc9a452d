#pragma once

// The three loaders behind ILoadBitmap.

#include "suitelists/ILoadBitmap.h"

#include <memory>
#include <string>

namespace content { class CZPArkLib; }

namespace suitelists {

class CLoadBitmapFile : public ILoadBitmap {
public:
    ThumbnailResult LoadThumbnail(
        content::IZPContentBase* content, const content::BitmapPtr& bitmap, const ThumbnailOptions& options) override;
    LoadOutcome LoadFull(content::IZPContentBase* content, const content::BitmapPtr& bitmap, const DecodeOptions& options) override;
    LoadOutcome LoadPage(content::IZPContentBase*, const content::BitmapPtr&, const DecodeOptions&) override
    {
        return LoadOutcome::NothingToLoad;
    }
    LoadOutcome LoadFitted(content::IZPContentBase* content, const content::BitmapPtr& bitmap, const DecodeOptions& options) override;
    int IsArchive() override { return 0; }
    int NeedsReopen(content::IZPContentBase*) override { return 0; }
    int IsReady() override { return 1; }
};

class CLoadBitmapTifFile : public ILoadBitmap {
public:
    ThumbnailResult LoadThumbnail(
        content::IZPContentBase* content, const content::BitmapPtr& bitmap, const ThumbnailOptions& options) override;
    LoadOutcome LoadFull(content::IZPContentBase*, const content::BitmapPtr&, const DecodeOptions&) override
    {
        return LoadOutcome::NothingToLoad;
    }
    LoadOutcome LoadPage(content::IZPContentBase* content, const content::BitmapPtr& bitmap, const DecodeOptions& options) override;
    int IsArchive() override { return 0; }
    int NeedsReopen(content::IZPContentBase*) override { return 0; }
    int IsReady() override { return 1; }

    // The page a page content names ("3" is page 3) and the TIFF file it belongs to.
    static int PageOf(content::IZPContentBase* content);
    static std::u16string FileOf(content::IZPContentBase* content);
};

// Decodes an entry of an archive. The entry is extracted into a folder of its own, made with
// mkdtemp under the temporary folder, never into a shared folder by its archive path; the
// folder and everything in it are removed before the call returns.
class CLoadBitmapZipFile : public ILoadBitmap {
public:
    explicit CLoadBitmapZipFile(std::u16string password);
    ~CLoadBitmapZipFile() override;

    // The archive's thumbnail is the entry decoded whole and fitted: it has no embedded one to ask for.
    ThumbnailResult LoadThumbnail(
        content::IZPContentBase* content, const content::BitmapPtr& bitmap, const ThumbnailOptions& options) override;
    // The archive is not read with progress: the options are not used.
    LoadOutcome LoadFull(content::IZPContentBase* content, const content::BitmapPtr& bitmap, const DecodeOptions& options) override;
    LoadOutcome LoadPage(content::IZPContentBase*, const content::BitmapPtr&, const DecodeOptions&) override
    {
        return LoadOutcome::NothingToLoad;
    }
    int IsArchive() override { return 1; }
    int NeedsReopen(content::IZPContentBase* content) override;
    int IsReady() override;

private:
    LoadOutcome ExtractAndLoad(content::IZPContentBase* content, const content::BitmapPtr& bitmap);

    std::u16string m_password;
    std::u16string m_openPath;
    std::unique_ptr<content::CZPArkLib> m_reader;
};

// Fits w × h into a box keeping the aspect ratio; smaller pictures keep their size (archive
// thumbnails).
SIZE FitArchiveThumbnail(int width, int height, int boxWidth, int boxHeight);

} // namespace suitelists
