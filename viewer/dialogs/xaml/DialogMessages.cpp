#include "dialogs/xaml/DialogMessages.h"

#include "dialogs/xaml/CDlgOk.h"

namespace {

DialogMessageSink& Sink()
{
    static DialogMessageSink sink;
    return sink;
}

} // namespace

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
