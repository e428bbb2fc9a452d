/*
 * Supplies dialog texts and message boxes through two replaceable functions held for the whole
 * process. Without a text source the strings come from ZipManager, and without a hook the real
 * MessageBoxW is shown.
 */
#include "suite/texts/DialogTexts.h"

#include "xamlui/ZipManager.h"

#include "winuser.h"

namespace suite {

namespace dialogtexts {

namespace {

TextSource& Source()
{
    static TextSource source;
    return source;
}

MessageHook& Hook()
{
    static MessageHook hook;
    return hook;
}

} // namespace

void SetMessageHook(MessageHook hook)
{
    Hook() = std::move(hook);
}

int ShowMessage(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type)
{
    // The hook's return value stands in for the button pressed; the owner window is not passed to
    // it.
    if (Hook())
        return Hook()(text, caption, type);
    return MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

void SetTextSource(TextSource source)
{
    Source() = std::move(source);
}

std::u16string Text(std::u16string_view key, std::u16string_view fallback)
{
    std::u16string text;
    if (Source())
        text = Source()(key);
    else if (auto* zip = XamlUi::ZipManager::GetInstance())
        text = zip->GetString(std::u16string(key));
    if (text.empty())
        return std::u16string(fallback);
    // Turns the four typed characters \r\n into a real line break of two, then resumes just behind
    // it.
    for (size_t at = text.find(u"\\r\\n"); at != std::u16string::npos; at = text.find(u"\\r\\n", at + 2))
        text.replace(at, 4, u"\r\n");
    return text;
}

// Replaces each %d in order: "%d of %d" with 3 and 10 gives "3 of 10". A %d with no number left
// stays in the text, and surplus numbers are ignored.
std::u16string FormatNumbers(std::u16string_view text, std::initializer_list<long long> numbers)
{
    std::u16string out;
    auto next = numbers.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] == u'd' && next != numbers.end()) {
            std::string digits = std::to_string(*next++);
            out.append(digits.begin(), digits.end());
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace dialogtexts

} // namespace suite
