/*
 * Runs a command in two steps: Init copies the sender's arguments into m_args, by the count and
 * kinds in the table row, then Do calls the row's function with them. Init must come first;
 * without it the action sees zero words, empty text and a null object.
 */
#include "core/commands/CViewerCommand.h"

#include "core/control/CViewerControl.h"
#include "common/controls/CommandArgs.h"

namespace viewer {

using namespace common;

BOOL CViewerCommand::Do()
{
    if (!DoExecute())
        return FALSE;
    if (!IsUndoable())
        return TRUE;
    m_control->GetCommandCenter().PushUndo(this, TRUE);
    return TRUE;
}

BOOL CViewerCommand::Undo()
{
    if (!DoUndo())
        return FALSE;
    if (!IsRecorded())
        return TRUE;
    m_control->GetCommandCenter().PushRedo(this);
    return TRUE;
}

BOOL CViewerOnewayCommand::Init(const CommandArgs& args)
{
    for (size_t i = 0; i < m_info.argCount; ++i) {
        switch (m_info.argKinds[i]) {
        case ArgKind::Word: m_args.words[i] = args.Get<int>(i); break;
        case ArgKind::Window: m_args.words[i] = reinterpret_cast<intptr_t>(args.Get<HWND>(i)); break;
        case ArgKind::Text:
            // A wide pointer that is present but null falls through to the u16string lookup; if
            // that finds nothing either, the text stays empty and Init still succeeds.
            if (const LPCWSTR* text = args.Find<LPCWSTR>(i); text && *text)
                m_args.text = *text;
            else if (const std::u16string* copy = args.Find<std::u16string>(i))
                m_args.text = *copy;
            break;
        case ArgKind::Object: m_args.object = args.Get<void*>(i); break;
        }
    }
    return TRUE;
}

BOOL CViewerOnewayCommand::DoExecute()
{
    if (m_control)
        m_info.run(*m_control, m_args);
    return TRUE;
}

} // namespace viewer
