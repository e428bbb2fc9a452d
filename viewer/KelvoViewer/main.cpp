#include "CViewerProgram.h"
#include "winuser.h"

int main(int argc, char** argv)
{
    return RunKelvoViewer(ViewerCommandLine(argc, argv), SW_SHOWNORMAL);
}
