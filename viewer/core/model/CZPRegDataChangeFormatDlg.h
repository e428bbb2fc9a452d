#pragma once

// The remembered choices of the batch convert and batch resize pages, each under a key of
// its own below "SOFTWARE\Tessaly Corporation\Glimmora\Dialog". Setters only store; Save
// writes every value (an empty list of save folders too, so a cleared list stays cleared).

#include "common/settings/CZPRegDataBase.h"
#include "common/settings/RegDataChangedEvent.h"

#include <string>
#include <vector>

namespace viewer {

class CZPRegDataChangeFormatDlg : public common::CZPRegDataBase {
public:
    static constexpr int kDefaultFormat = 10; // JPEG
    static constexpr int kDefaultQuality = 90;
    static constexpr int kDefaultResizePercent = 100;

    CZPRegDataChangeFormatDlg();
    ~CZPRegDataChangeFormatDlg() override;

    void Load() override;
    // notify 1 raises OnRegDataChanged with 47 after the writes.
    void Save(int notify) override;

    const std::u16string& GetKeyPath() const { return m_keyPath; }

    int GetSavePathRadioSelect() const { return m_savePathRadioSelect; }
    void SetSavePathRadioSelect(int value) { m_savePathRadioSelect = value; }
    int GetCheckAddName() const { return m_checkAddName; }
    void SetCheckAddName(int value) { m_checkAddName = value; }
    int GetImageOverlap() const { return m_imageOverlap; }
    void SetImageOverlap(int value) { m_imageOverlap = value; }
    int GetOriginalDel() const { return m_originalDel; }
    void SetOriginalDel(int value) { m_originalDel = value; }
    std::u16string GetSaveSubFolder() const { return m_saveSubFolder; }
    void SetSaveSubFolder(const std::u16string& value) { m_saveSubFolder = value; }
    std::u16string GetAddName() const { return m_addName; }
    void SetAddName(const std::u16string& value) { m_addName = value; }
    std::vector<std::u16string>& GetSavePathList() { return m_savePathList; }
    void SetSavePathList(const std::vector<std::u16string>& list) { m_savePathList = list; }
    // The save-as dialog's format (the imaging kit's format id), JPEG quality and bits per
    // pixel (0: the format's usual depth). Kept as stored; the dialog judges what it can show.
    int GetFormat() const { return m_format; }
    void SetFormat(int value) { m_format = value; }
    int GetQuality() const { return m_quality; }
    void SetQuality(int value) { m_quality = value; }
    int GetBitsPerPixel() const { return m_bitsPerPixel; }
    void SetBitsPerPixel(int value) { m_bitsPerPixel = value; }
    // The batch size page's choices: by size (0) or percentage (1), the size rule (0 width,
    // 1 height, 2 both), the width and height (0: the first photo's) and the percentage.
    int GetResizeMode() const { return m_resizeMode; }
    void SetResizeMode(int value) { m_resizeMode = value; }
    int GetResizeRule() const { return m_resizeRule; }
    void SetResizeRule(int value) { m_resizeRule = value; }
    int GetResizeWidth() const { return m_resizeWidth; }
    void SetResizeWidth(int value) { m_resizeWidth = value; }
    int GetResizeHeight() const { return m_resizeHeight; }
    void SetResizeHeight(int value) { m_resizeHeight = value; }
    int GetResizePercent() const { return m_resizePercent; }
    void SetResizePercent(int value) { m_resizePercent = value; }

    common::RegDataChangedEvent OnRegDataChanged;

    // "a;b;" <-> {a, b}: every piece ended by ";" (empty pieces included), text after the
    // last ";" dropped. A folder name with ";" in it cannot be kept and is left out.
    static std::vector<std::u16string> SplitPathList(const std::u16string& text);
    static std::u16string JoinPathList(const std::vector<std::u16string>& list);

protected:
    explicit CZPRegDataChangeFormatDlg(const char16_t* dialogName);

private:
    std::u16string m_keyPath;
    int m_savePathRadioSelect { 0 };
    std::u16string m_saveSubFolder;
    std::vector<std::u16string> m_savePathList;
    int m_checkAddName { 1 };
    std::u16string m_addName;
    int m_imageOverlap { 0 };
    int m_originalDel { 0 };
    int m_format { kDefaultFormat };
    int m_quality { kDefaultQuality };
    int m_bitsPerPixel { 0 };
    int m_resizeMode { 0 };
    int m_resizeRule { 0 };
    int m_resizeWidth { 0 };
    int m_resizeHeight { 0 };
    int m_resizePercent { kDefaultResizePercent };
};

class CZPRegDataChangeSizeDlg : public CZPRegDataChangeFormatDlg {
public:
    CZPRegDataChangeSizeDlg();
};

} // namespace viewer
