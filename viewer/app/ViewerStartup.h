#pragma once

// Steps of the viewer's start that stand on their own.

// Loads the per-extension format settings from the "Format" key of the product settings
// into the supported-format table, writing the defaults that are missing.
void LoadFormatSettings();
