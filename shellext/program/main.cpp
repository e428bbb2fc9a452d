/*
 * Passes the arguments after the program name on and returns the result as exit code.
 */
#include "shellext/OrbixShellExtProgram.h"

int main(int argc, char** argv)
{
    return shellext::RunOrbixShellExt(std::vector<std::string>(argv + 1, argv + argc));
}
