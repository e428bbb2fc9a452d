#pragma once

// The input handlers of the four viewer windows: keys, the middle button and the wheel turned
// into viewer commands. A window hands every message it pre-translates to its handler; an
// answer of 1 means the message was consumed.

#include "core/input/ViewerKeyTables.h"
#include "wintypes.h"
#include "winuser.h"

#include <functional>

namespace viewer {

class CViewerView;
class IImageViewContent;

// Click statistics of the image-view keys (window kind 11), and of the thumbnail lists and cells.
// The statistics part installs the sender; without it nothing is counted.
using ClickCodeSender = std::function<void(int kind, int entry)>;
void SetClickCodeSender(ClickCodeSender sender);
// Sends one click through the installed sender (the dialogs' kinds too); nothing without one.
void SendClickCode(int kind, int entry);

class IViewerInputHandler {
public:
    virtual ~IViewerInputHandler() = default;
    virtual int HandleMessage(const MSG& message);
    virtual int OnKeyDown(int key) = 0;
    virtual int OnKeyUp(int key) = 0;
    virtual int OnMouseWheel(int keyFlags, int delta, int x, int y) = 0;
    virtual int OnMiddleButton() { return 0; }
};

// The image view (windowType 1) and full screen (3) share their rules where the tables agree.
class CPhotoInputHandler : public IViewerInputHandler {
public:
    CPhotoInputHandler(CViewerView* view, int windowType = 1);
    int OnKeyDown(int key) override;
    int OnKeyUp(int key) override;
    int OnMouseWheel(int keyFlags, int delta, int x, int y) override;
    int OnMiddleButton() override;

protected:
    int RunRow(const KeyRow& row);
    IImageViewContent* Content() const;

    CViewerView* m_view;
    int m_type;
};

class CFullScreenInputHandler : public CPhotoInputHandler {
public:
    explicit CFullScreenInputHandler(CViewerView* view)
        : CPhotoInputHandler(view, 3)
    {
    }
};

class CSlideShowInputHandler : public IViewerInputHandler {
public:
    explicit CSlideShowInputHandler(CViewerView* view)
        : m_view(view)
    {
    }
    int OnKeyDown(int key) override;
    int OnKeyUp(int) override { return 0; }
    int OnMouseWheel(int, int, int, int) override { return 0; }

private:
    CViewerView* m_view;
};

class CThumbInputHandler : public IViewerInputHandler {
public:
    explicit CThumbInputHandler(CViewerView* view)
        : m_view(view)
    {
    }
    int OnKeyDown(int) override { return 0; }
    int OnKeyUp(int key) override;
    int OnMouseWheel(int keyFlags, int delta, int x, int y) override;

private:
    CViewerView* m_view;
};

} // namespace viewer
