#pragma once

// The desktop's clipboard for the sdl backend: text through the display library's own
// clipboard, images and file lists as X11 selections of a connection of our own.

#include "userclipboard.h"

#include <functional>
#include <optional>
#include <string>

namespace user::detail {

// Text through the display library (UTF-8). Empty functions leave text to X11 as well.
struct ClipboardTextChannel {
    std::function<void(const std::string&)> set;
    std::function<std::optional<std::string>()> get;
};

// Null when there is neither an X display nor a text channel.
std::shared_ptr<ClipboardProvider> CreateDesktopClipboard(ClipboardTextChannel text);

// File names to "file://" URIs and back (only local files come back).
std::string FileUri(const std::u16string& path);
std::optional<std::u16string> PathOfFileUri(const std::string& uri);

} // namespace user::detail
