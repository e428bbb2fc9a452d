#pragma once

// The viewer application over fake windows, with a secret store of its own, for one test.

#include "../../tests/FakeWindows.h"

#include "core/app/CViewerApplication.h"
#include "secret/MemorySecretStore.h"
#include "secretstore.h"

namespace viewer {

namespace dialogtest {

struct RunningViewer {
    RunningViewer() { secret::SetDefaultStoreForTests(&secrets); }
    ~RunningViewer()
    {
        CViewerApplication::GetInstance()->Terminate();
        CViewerApplication::DestroyInstance();
        secret::SetDefaultStoreForTests(nullptr);
    }
    // The view once the application started; null when it did not.
    CViewerView* Start()
    {
        CViewerApplication* app = CViewerApplication::GetInstance();
        return app->Initialize() == 1 ? app->GetViewerView() : nullptr;
    }

    MemorySecretStore secrets;
    viewertest::FakeFactories factories;
};

} // namespace dialogtest

} // namespace viewer
