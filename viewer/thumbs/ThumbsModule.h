#pragma once

// What the program's window factory calls to make the browser window (viewer window 0).

#include <memory>

class CViewerView;
class CViewerWndBase;

std::unique_ptr<CViewerWndBase> CreateThumbBrowserWindow(CViewerView& view);
