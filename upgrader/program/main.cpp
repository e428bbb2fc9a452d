/*
 * Passes the command line to RunUpgrader and exits with its result.
 */
#include "upgrader/UpgraderProgram.h"

int main(int argc, char** argv)
{
    return upgrader::RunUpgrader(argc, argv);
}
