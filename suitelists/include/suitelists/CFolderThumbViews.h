#pragma once

// Folder-like cells: a folder picture with its first photos inside and its item count, a
// drive's shell icon, the way up, an archive box with the archive type's icon. Their pictures
// come from the cell layout table at the cell's width.

#include "suitelists/CThumbView.h"

namespace suitelists {

class CLocalFolderThumbView : public CBaseLocalView {
public:
    CLocalFolderThumbView();
    void Draw(HDC dc) override;
    int GetViewType() const override { return kViewFolder; }
    RECT DrawDragImage(HDC dc, const RECT& drag, int x, int y) override;
    virtual void DrawCountBadge(HDC dc);
};

class CStoviaFolderThumbView : public CLocalFolderThumbView {
public:
    int GetViewType() const override { return kViewCloudFolder; }
    void DrawCountBadge(HDC) override { }
};

class CLocalIconThumbView : public CBaseLocalView {
public:
    CLocalIconThumbView();
    void Draw(HDC dc) override;
    int GetViewType() const override { return kViewNamespaceFolder; }
};

class CLocalUpFolderView : public CBaseLocalView {
public:
    void Draw(HDC dc) override;
    int GetViewType() const override { return kViewUpFolder; }
};

class CLocalZipFolderThumbView : public CBaseLocalView {
public:
    CLocalZipFolderThumbView();
    void Draw(HDC dc) override;
    int GetViewType() const override { return kViewArchive; }
    RECT DrawDragImage(HDC dc, const RECT& drag, int x, int y) override;
};

// The archive-type key of a name: its extension without dots, upper case ("a.b.zip" → "ZIP").
std::u16string ArchiveTypeOfName(const std::u16string& name);
// The index of the folder's content that the mouse scrubs to over picture P (0 outside it).
int ScrubbedContentIndex(const RECT& picture, POINT mouse, int contentCount);

// Where a folder picture draws its first photo in its photo window: `target` in the cell, and
// `part`, the piece of the thumbnail drawn there (all of it unless `cropped`). The thumbnail is
// fitted into the window keeping its shape, never larger than the photo itself (a source size
// below 0 is unknown); a photo larger than the window both ways fills it with its middle.
struct FolderPhotoPlace {
    RECT target {};
    RECT part {};
    bool cropped { false };
};
FolderPhotoPlace PlaceFolderPhoto(SIZE thumbnail, SIZE source, const RECT& window);

} // namespace suitelists
