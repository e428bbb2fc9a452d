#pragma once

// The viewer's settings store when the application has a model; null otherwise.

class CZPRegData;

CZPRegData* AppSettings();
