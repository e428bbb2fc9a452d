#pragma once

// Another X client dragging files onto our windows, the way a file manager does: the source
// side of XDND (enter, position, drop, leave), the answer to the drop target's request for the
// selection, and the target's status and finished replies. It runs on the test's thread: call
// Step() while waiting. Kept apart so that Xlib's macros stay out of the tests' sources.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace editor::tools::test {

class XdndSource {
public:
    // Connects to the server named by DISPLAY; Connected() is false without one.
    XdndSource();
    ~XdndSource();
    XdndSource(const XdndSource&) = delete;
    XdndSource& operator=(const XdndSource&) = delete;

    bool Connected() const;
    // What is offered from now on: a text/uri-list of these URIs, among `types` types (more
    // than three go in the type-list property, as file managers offer them).
    void Offer(const std::vector<std::string>& uris, int types = 1);
    // Moves the pointer to a screen point and tells the XDND-aware window under it: enter the
    // first time over it, position every time. False when no such window is there.
    bool MoveTo(int x, int y);
    // Lets go over the window last told of: a drop, or a leave when `drop` is false.
    void LetGo(bool drop = true);
    // Handles what the server sent: status, the selection request, finished.
    void Step();

    int StatusCount() const;
    bool LastStatusAccepted() const;
    int SelectionRequests() const;
    bool Finished() const;
    bool FinishedAccepted() const;
    // The colour the screen shows at a point (0xRRGGBB); 0xFFFFFFFF when it cannot be read.
    uint32_t ScreenColour(int x, int y) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace editor::tools::test
