/*
 * Turns a cell width into a row of metrics and twelve asset paths. SetCellWidth picks the row
 * through FindMetrics and builds a path per slot; the getters then only look up or extend those
 * paths. Until a width has been set there are no paths and the getters return empty strings. The
 * shared instance holds one width at a time, so a caller sets its width before it reads.
 */
#include "cells/CThumbCellLayout.h"

#include <string_view>

namespace skin {

namespace {

// The values fill ThumbCellMetrics by position, so its field order must match. Rows must ascend by
// key width because FindMetrics stops at the first wider one. The picture set is the smallest of
// 154, 201 and 265 that is not below the key width: 161 takes 201, 209 takes 265.
constexpr ThumbCellMetrics kRows[] = {
    { 88, 5, 11, 82, 71, 8, 2, 154, 154, 8, 2 },
    { 103, 6, 11, 85, 73, 10, 5, 154, 154, 10, 5 },
    { 112, 10, 13, 96, 80, 11, 6, 154, 154, 11, 6 },
    { 121, 10, 13, 105, 85, 11, 6, 154, 154, 11, 6 },
    { 129, 10, 13, 113, 92, 11, 8, 154, 154, 11, 8 },
    { 138, 10, 13, 122, 97, 11, 8, 154, 154, 11, 8 },
    { 145, 10, 14, 129, 105, 11, 10, 154, 154, 11, 10 },
    { 154, 10, 15, 138, 111, 11, 10, 154, 154, 11, 10 },
    { 161, 10, 15, 145, 118, 14, 11, 201, 201, 14, 11 },
    { 169, 10, 16, 153, 124, 14, 11, 201, 201, 14, 11 },
    { 177, 10, 16, 161, 132, 14, 13, 201, 201, 14, 13 },
    { 185, 10, 16, 169, 137, 14, 13, 201, 201, 14, 13 },
    { 193, 10, 17, 177, 144, 14, 14, 201, 201, 14, 14 },
    { 201, 10, 17, 185, 150, 14, 14, 201, 201, 14, 14 },
    { 209, 10, 18, 193, 158, 17, 16, 265, 265, 17, 16 },
    { 216, 10, 18, 201, 164, 17, 16, 265, 265, 17, 16 },
    { 225, 10, 18, 209, 171, 17, 17, 265, 265, 17, 17 },
    { 233, 10, 18, 217, 175, 17, 17, 265, 265, 17, 17 },
    { 241, 10, 19, 225, 183, 17, 18, 265, 265, 17, 18 },
    { 249, 10, 19, 233, 190, 17, 18, 265, 265, 17, 18 },
    { 258, 10, 20, 242, 197, 17, 22, 265, 265, 17, 22 },
    { 265, 10, 20, 249, 202, 17, 22, 265, 265, 17, 22 },
};

// How a slot's path is formed from its base at a width.
enum class PathForm { DigitSet, KeyPng, BaseOnly };

struct SlotRow {
    std::u16string_view base;
    PathForm form;
};

// Indexed by CThumbCellLayout::Slot, so the order must match that enum. Every base ends in a
// slash, since names are appended directly.
constexpr SlotRow kSlots[CThumbCellLayout::kSlotCount] = {
    { u"/Assets/Images/Main/ThumnailList/Folder/Number/", PathForm::DigitSet },
    { u"/Assets/Images/Main/ThumnailList/Folder/Folder/", PathForm::KeyPng },
    { u"/Assets/Images/Main/ThumnailList/Folder/Folder/select/", PathForm::KeyPng },
    { u"/Assets/Images/Main/ThumnailList/Folder/img Folder/", PathForm::KeyPng },
    { u"/Assets/Images/Main/ThumnailList/Folder/img Folder/select/", PathForm::KeyPng },
    { u"/Assets/Images/Main/ThumnailList/Folder/Upfolder/", PathForm::KeyPng },
    { u"/Assets/Images/Main/ThumnailList/Folder/Upfolder/select/", PathForm::KeyPng },
    { u"/Assets/Images/Main/ThumnailList/Folder/Compression/Back/", PathForm::KeyPng },
    { u"/Assets/Images/Main/ThumnailList/Folder/Compression/Back/select/", PathForm::KeyPng },
    { u"/Assets/Images/Main/ThumnailList/Folder/Compression/Icon/", PathForm::BaseOnly },
    { u"/Assets/Images/Main/ThumnailList/Folder/DragAndDrop/", PathForm::BaseOnly },
    { u"/Assets/Images/Main/ThumnailList/Folder/TifNumber/", PathForm::DigitSet },
};

// Decimal digits are ASCII, so widening each char gives the right UTF-16 text.
std::u16string Number(int value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

std::span<const ThumbCellMetrics> CThumbCellLayout::Rows()
{
    return kRows;
}

CThumbCellLayout& CThumbCellLayout::GetInstance()
{
    static CThumbCellLayout instance;
    return instance;
}

CThumbCellLayout::CThumbCellLayout()
    : m_rows(std::begin(kRows), std::end(kRows))
{
}

// The rows are not sorted here; they must already ascend by key width.
CThumbCellLayout::CThumbCellLayout(std::vector<ThumbCellMetrics> rows)
    : m_rows(std::move(rows))
{
}

// Takes the last row whose key width is not above the width: 130 gives row 129, and 300 gives row
// 265. A width below the first key, such as 80, gets the first row.
ThumbCellMetrics CThumbCellLayout::FindMetrics(int width) const
{
    if (m_rows.empty())
        return {};
    const ThumbCellMetrics* found = nullptr;
    for (const ThumbCellMetrics& row : m_rows) {
        if (row.keyWidth > width)
            break;
        found = &row;
    }
    return found ? *found : m_rows.front();
}

void CThumbCellLayout::SetCellWidth(int width)
{
    // m_width starts at 0, so a new object gets its paths with the first width other than 0.
    if (width == m_width)
        return;
    m_paths.clear();
    m_current = FindMetrics(width);
    m_width = width;
    for (const SlotRow& slot : kSlots) {
        std::u16string path(slot.base);
        switch (slot.form) {
        // Names come from the chosen row, not the width asked for: width 170 selects row 169,
        // which gives "201/" here and "169.png" below.
        case PathForm::DigitSet: path += Number(m_current.digitSet) + u"/"; break;
        case PathForm::KeyPng: path += Number(m_current.keyWidth) + u".png"; break;
        case PathForm::BaseOnly: break;
        }
        m_paths.push_back(std::move(path));
    }
}

std::u16string CThumbCellLayout::GetPath(unsigned slot) const
{
    return slot < m_paths.size() ? m_paths[slot] : std::u16string();
}

std::u16string CThumbCellLayout::GetDigitPath(int digit, unsigned slot) const
{
    if (slot >= m_paths.size())
        return {};
    std::u16string path = m_paths[slot];
    // Only a KeyPng path lacks the final slash.
    if (path.empty() || path.back() != u'/')
        path += u'/';
    return path + Number(digit) + u".png";
}

// For "zip" at width 170 the base is followed by "zip/201/201.png". The extension is used exactly
// as passed in.
std::u16string CThumbCellLayout::GetArchiveIconPath(const std::u16string& extension) const
{
    if (m_paths.size() < kSlotArchiveIcons + 1)
        return {};
    const std::u16string set = Number(m_current.iconSet);
    return m_paths[kSlotArchiveIcons] + extension + u"/" + set + u"/" + set + u".png";
}

} // namespace skin
