#pragma once

// Where the My PC pane puts its five sections for a client size and the fold states.

#include "wintypes.h"

namespace viewer {

struct MyPCLayoutInput {
    RECT client {};
    bool bookmarksFolded { false };
    bool myPCFolded { false };
    bool toolsFolded { false };
    bool stoviaFolded { false };
    int bookmarkContentHeight { 0 };
    int toolsWantedHeight { 0 };
    bool loginShown { true };
};

struct MyPCLayoutResult {
    bool placed { false };
    RECT bookmarkFold {};
    RECT bookmarks {}; // empty while folded
    RECT myPCFold {};
    bool myPCTopLine { false };
    RECT folderTree {}; // empty when not shown
    RECT stoviaFold {};
    bool stoviaTopLine { false };
    RECT stoviaPane {};
    RECT toolsFold {};
    RECT toolButtons {};
    RECT basket {};
};

constexpr int kFoldHeight = 33;
constexpr int kToolsFoldHeight = 9;
constexpr int kBasketHeight = 112;
constexpr int kLoginPaneHeight = 130;

MyPCLayoutResult LayoutMyPC(const MyPCLayoutInput& in);

} // namespace viewer
