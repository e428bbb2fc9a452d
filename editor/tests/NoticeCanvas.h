#pragma once

#include "Effect/CBaseEffectFunction.h"
#include "workspace/CWorkspace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editor::test {

// A canvas that notes what its effects tell it and answers their progress as told.
class NoticeCanvas : public CWorkspace {
public:
    void OnEffectStart(CBaseEffectFunction* f) override
    {
        notices.push_back("start");
        CWorkspace::OnEffectStart(f);
    }
    void OnEffectProgress(CBaseEffectFunction* f, int percent, bool* cancel) override
    {
        percents.push_back(percent);
        if (answer < 0) {
            CWorkspace::OnEffectProgress(f, percent, cancel);
            return;
        }
        EXPECT_FALSE(*cancel); // the function asks with a clear flag
        *cancel = answer == 1;
    }
    void OnEffectFinish(CBaseEffectFunction* f, const HistoryPtr& record) override
    {
        notices.push_back(record ? "finish with record" : "finish");
        CWorkspace::OnEffectFinish(f, record);
    }
    void OnEffectCancel(CBaseEffectFunction* f) override
    {
        notices.push_back("cancel");
        CWorkspace::OnEffectCancel(f);
    }
    std::vector<std::string> notices;
    std::vector<int> percents;
    int answer { -1 }; // -1: as the canvas does; 0: go on; 1: cancel
};

} // namespace editor::test
