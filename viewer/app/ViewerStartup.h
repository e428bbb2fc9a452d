#pragma once

// Steps of the viewer's start that stand on their own.

// Loads the per-extension format settings from HKCU "SOFTWARE\Tessaly Corporation\Glimmora\
// Format" into the supported-format table, writing the defaults that are missing.
void LoadFormatSettings();
