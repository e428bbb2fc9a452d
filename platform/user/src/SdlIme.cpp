/*
 * Keeps the process's IME text in one lock-guarded record and serves it through the Imm functions.
 * SetComposition stores the unfinished text and its cursor, and SetResult stores the finished text
 * and empties the composition. DefImeResult turns the stored result into character messages, while
 * ImmGetCompositionStringW lets a program read either string itself.
 */
#include "imm.h"
#include "WindowSurface.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace user::detail {

namespace {

struct Composition {
    std::mutex lock;
    std::u16string text;
    std::u16string result;
    int cursor { 0 };
};

Composition& Ime()
{
    // Allocated once and never deleted, so it stays usable during static destruction at exit.
    static auto* ime = new Composition;
    return *ime;
}

} // namespace

void SetComposition(std::u16string text, int cursor)
{
    std::lock_guard g(Ime().lock);
    Ime().text = std::move(text);
    Ime().cursor = cursor;
}

void SetResult(std::u16string text)
{
    std::lock_guard g(Ime().lock);
    Ime().result = std::move(text);
    Ime().text.clear();
    Ime().cursor = 0;
}

void DefImeResult(HWND hwnd)
{
    std::u16string text;
    {
        // Copied out so that the lock is not held while the messages are posted.
        std::lock_guard g(Ime().lock);
        text = Ime().result;
    }
    for (char16_t c : text)
        PostMessageW(hwnd, WM_CHAR, c, 1);
}

} // namespace user::detail

HIMC ImmGetContext(HWND hwnd)
{
    // One input context for the process: there is one keyboard focus.
    return IsWindow(hwnd) ? reinterpret_cast<HIMC>(static_cast<uintptr_t>(1)) : nullptr;
}

BOOL ImmReleaseContext(HWND, HIMC)
{
    return TRUE;
}

LONG ImmGetCompositionStringW(HIMC imc, DWORD index, void* buffer, DWORD bytes)
{
    if (!imc)
        return IMM_ERROR_GENERAL;
    auto& ime = user::detail::Ime();
    std::lock_guard g(ime.lock);
    if (index == GCS_CURSORPOS)
        return ime.cursor;
    const std::u16string* text = nullptr;
    if (index == GCS_COMPSTR)
        text = &ime.text;
    else if (index == GCS_RESULTSTR)
        text = &ime.result;
    else
        return IMM_ERROR_NODATA;
    LONG size = static_cast<LONG>(text->size() * sizeof(char16_t));
    if (!buffer || bytes == 0)
        return size;
    // Sizes are in bytes, rounded down to whole UTF-16 units with no terminator: a 5-byte buffer
    // for three characters gets 4 bytes.
    LONG copied = std::min<LONG>(size, static_cast<LONG>(bytes) / 2 * 2);
    std::memcpy(buffer, text->data(), static_cast<size_t>(copied));
    return copied;
}
