/*
 * Carries change-format and change-size choices between plain structs and the viewer's settings
 * object, field by field. Both getters build a fresh struct from that object and neither loads it,
 * so the caller checks IsLoaded and calls Load first. The two setters only hand values over; Save
 * is a separate call that has to follow them.
 */
#include "dialogs/batch/ViewerChangeFormatStore.h"

#include "core/model/CZPRegDataChangeFormatDlg.h"

using namespace suite;

namespace viewer {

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
    choices.formatId = m_store.GetFormat();
    choices.quality = m_store.GetQuality();
    choices.bits = m_store.GetBitsPerPixel();
    return choices;
}

void ViewerChangeFormatStore::SetChoices(const ChangeFormatChoices& choices)
{
    m_store.SetSavePathRadioSelect(choices.savePathChoice);
    m_store.SetSaveSubFolder(choices.subFolder);
    m_store.SetSavePathList(choices.folders);
    m_store.SetImageOverlap(choices.duplicateMode);
    m_store.SetOriginalDel(choices.deleteSource);
    // A run that kept the photos' own formats leaves the format chosen last as it was.
    if (choices.formatId > 0) {
        // Format and bit depth are replaced as a pair or not at all: a formatId of 0 keeps both
        // stored values, any positive id overwrites both.
        m_store.SetFormat(choices.formatId);
        m_store.SetBitsPerPixel(choices.bits);
    }
    // A negative quality stands for no choice and keeps the stored one; 0 is a value and is
    // written.
    if (choices.quality >= 0)
        m_store.SetQuality(choices.quality);
}

void ViewerChangeFormatStore::Save()
{
    m_store.Save(0);
}

ChangeSizeChoices ViewerChangeFormatStore::GetSizeChoices()
{
    ChangeSizeChoices choices;
    choices.mode = m_store.GetResizeMode();
    choices.rule = m_store.GetResizeRule();
    choices.width = m_store.GetResizeWidth();
    choices.height = m_store.GetResizeHeight();
    choices.percent = m_store.GetResizePercent();
    return choices;
}

void ViewerChangeFormatStore::SetSizeChoices(const ChangeSizeChoices& choices)
{
    m_store.SetResizeMode(choices.mode);
    m_store.SetResizeRule(choices.rule);
    m_store.SetResizeWidth(choices.width);
    m_store.SetResizeHeight(choices.height);
    m_store.SetResizePercent(choices.percent);
}

} // namespace viewer
