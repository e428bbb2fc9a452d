/*
 * Hands messages and questions to an installed sink, or else to a CDlgOk box and MessageBoxW. The
 * two sinks are independent and hold for the whole process.
 */
#include "dialogs/xaml/DialogMessages.h"

#include "dialogs/xaml/CDlgOk.h"

#include "winuserdlg.h"

#include <string>

namespace viewer {

namespace {

DialogMessageSink& Sink()
{
    // Being local, the sink is constructed at first use, even if that is during static
    // initialisation.
    static DialogMessageSink sink;
    return sink;
}

DialogQuestionSink& Questions()
{
    static DialogQuestionSink sink;
    return sink;
}

} // namespace

void SetDialogQuestionSink(DialogQuestionSink sink)
{
    Questions() = std::move(sink);
}

int AskDialogQuestion(HWND owner, std::u16string_view text, std::u16string_view caption, UINT flags)
{
    if (Questions())
        return Questions()(owner, text, caption, flags);
    // A view need not end in a null character, so both are copied; the copies live until the call
    // returns.
    return MessageBoxW(owner, std::u16string(text).c_str(), std::u16string(caption).c_str(), flags);
}

void SetDialogMessageSink(DialogMessageSink sink)
{
    Sink() = std::move(sink);
}

void ShowDialogMessage(HWND owner, std::u16string_view message)
{
    if (Sink()) {
        Sink()(owner, message);
        return;
    }
    CDlgOk box { std::u16string(message) };
    box.DoModal(owner);
}

} // namespace viewer
