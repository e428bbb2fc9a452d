#pragma once

// The format page's remembered choices in the viewer: its batch store "Dialog\ChangeFormat".

#include "suite/batch/IChangeFormatStore.h"

namespace viewer {

class CZPRegDataChangeFormatDlg;

class ViewerChangeFormatStore : public IChangeFormatStore {
public:
    explicit ViewerChangeFormatStore(CZPRegDataChangeFormatDlg& store)
        : m_store(store)
    {
    }
    bool IsLoaded() override;
    void Load() override;
    ChangeFormatChoices GetChoices() override;
    void SetChoices(const ChangeFormatChoices& choices) override;
    void Save() override;
    ChangeSizeChoices GetSizeChoices() override;
    void SetSizeChoices(const ChangeSizeChoices& choices) override;

private:
    CZPRegDataChangeFormatDlg& m_store;
};

} // namespace viewer
