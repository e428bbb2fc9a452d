/*
 * Lets shared suite code read and write the viewer's own settings object through the
 * IChangeFormatStore interface.
 */
#pragma once

// The format page's remembered choices in the viewer: its batch store "Dialog\ChangeFormat".

#include "suite/batch/IChangeFormatStore.h"

namespace viewer {

class CZPRegDataChangeFormatDlg;

class ViewerChangeFormatStore : public suite::IChangeFormatStore {
public:
    explicit ViewerChangeFormatStore(CZPRegDataChangeFormatDlg& store)
        : m_store(store)
    {
    }
    bool IsLoaded() override;
    void Load() override;
    suite::ChangeFormatChoices GetChoices() override;
    void SetChoices(const suite::ChangeFormatChoices& choices) override;
    void Save() override;
    suite::ChangeSizeChoices GetSizeChoices() override;
    void SetSizeChoices(const suite::ChangeSizeChoices& choices) override;

private:
    // Borrowed, not owned: the settings object must outlive this adapter, because the calls all go
    // through the reference.
    CZPRegDataChangeFormatDlg& m_store;
};

} // namespace viewer
