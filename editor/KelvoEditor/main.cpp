#include "EditorProgram.h"
#include "fileapi.h"
#include "winuser.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::u16string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(win32::WidePath(argv[i]));
    return editor::RunKelvoEditor(arguments, SW_SHOWNORMAL);
}
