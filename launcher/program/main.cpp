/*
 * Hands the arguments after the program's name to RunLauncher, whose result becomes the exit code.
 */
#include "launcher/LauncherProgram.h"

int main(int argc, char** argv)
{
    return launcher::RunLauncher(std::vector<std::string>(argv + 1, argv + argc));
}
