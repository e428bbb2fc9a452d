#pragma once

// The seam between our clipboard and the desktop's. A display backend that can reach the
// desktop's clipboard implements ClipboardProvider; without one (the null backend) the
// clipboard stays in the process.
//
// Shared formats travel as the bytes of their global blocks: CF_UNICODETEXT (UTF-16 with its
// terminating zero), CF_DIB (a packed DIB) and CF_HDROP (a DROPFILES block); the provider
// turns them into the desktop's forms (text, image, file list) and back.

#include "winuser.h"

#include <memory>
#include <optional>
#include <vector>

namespace user {

class ClipboardProvider {
public:
    virtual ~ClipboardProvider() = default;
    // Our clipboard changed and now holds these shared formats: the provider takes the
    // desktop's clipboard and answers other programs with ReadSharedClipboardFormat.
    virtual void Publish(const std::vector<UINT>& formats) = 0;
    // The bytes of a format another program offers (after ClipboardTakenByDesktop).
    virtual std::optional<std::vector<BYTE>> Fetch(UINT format) = 0;
};

// Installs (or, with null, removes) the provider.
void SetClipboardProvider(std::shared_ptr<ClipboardProvider> provider);

// For the provider, from any thread: another program took the desktop's clipboard and
// offers these shared formats. Our clipboard is emptied (its owner gets
// WM_DESTROYCLIPBOARD) and reads of the formats go to ClipboardProvider::Fetch.
void ClipboardTakenByDesktop(const std::vector<UINT>& formats);

// For the provider, from any thread: the bytes of one of our formats, rendering a delayed
// format through its owner first. Nothing when the format is not on the clipboard.
std::optional<std::vector<BYTE>> ReadSharedClipboardFormat(UINT format);

// The formats that cross to the desktop.
bool IsSharedClipboardFormat(UINT format);

} // namespace user
