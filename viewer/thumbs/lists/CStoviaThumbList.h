#pragma once

// The cloud-drive list: a folder of the signed-in drive's local mirror as cloud cells, sorted by
// upload order, without drops. It shows nothing while no drive is signed in, and nothing for a
// folder outside the drive's mirror: it never lists what is not on the drive.

#include "thumbs/lists/CThumbList.h"

#include <string>

namespace viewer {

class CStoviaThumbList : public CThumbList {
public:
    // Upload order, newest first, until the user sorts otherwise.
    static constexpr int kUploadOrderKey = 7;

    CStoviaThumbList();

    // The signed-in drive's mirror holds the path (whole components); false without a drive.
    static bool IsInDriveMirror(const std::u16string& path);

    void OpenFolder(content::CZPFolder* folder) override;
    // Keeps the key and direction; only a folder of the drive's mirror is laid out again. The
    // drive's own item records (dates, upload order) are not reachable through the drive seam,
    // so the cells keep the order of the rebuild.
    void Sort(int key, int order) override;
    void OpenSelectedItem() override;
    // The drive's own keys: its names are never edited here, and while no drive is signed in
    // nothing is opened or gone up to; selecting and moving stay.
    ListKey KeyFor(int key, bool control) const override;
};

} // namespace viewer
