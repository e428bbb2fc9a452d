/*
 * Points the format table's load at the current user's registry hive.
 */
#include "ViewerStartup.h"

#include "CSupportFileFormat.h"
#include "winreg.h"

void LoadFormatSettings()
{
    LoadFormatTable(HKEY_CURRENT_USER, u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Format", TRUE);
}
