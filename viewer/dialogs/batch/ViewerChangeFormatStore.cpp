#include "dialogs/batch/ViewerChangeFormatStore.h"

#include "CZPRegDataChangeFormatDlg.h"

bool ViewerChangeFormatStore::IsLoaded()
{
    return m_store.IsLoaded() != 0;
}

void ViewerChangeFormatStore::Load()
{
    m_store.Load();
}

ChangeFormatChoices ViewerChangeFormatStore::GetChoices()
{
    ChangeFormatChoices choices;
    choices.savePathChoice = m_store.GetSavePathRadioSelect();
    choices.subFolder = m_store.GetSaveSubFolder();
    choices.folders = m_store.GetSavePathList();
    choices.duplicateMode = m_store.GetImageOverlap();
    choices.deleteSource = m_store.GetOriginalDel();
    return choices;
}

void ViewerChangeFormatStore::SetChoices(const ChangeFormatChoices& choices)
{
    m_store.SetSavePathRadioSelect(choices.savePathChoice);
    m_store.SetSaveSubFolder(choices.subFolder);
    m_store.SetSavePathList(choices.folders);
    m_store.SetImageOverlap(choices.duplicateMode);
    m_store.SetOriginalDel(choices.deleteSource);
}

void ViewerChangeFormatStore::Save()
{
    m_store.Save(0);
}
