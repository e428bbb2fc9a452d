#pragma once

#include "TempEnv.h"
#include "winreg.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <string>

namespace viewer {

// A fresh registry database and temporary XDG folders for every test.
class DialogsRegistryTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override { win32::ResetRegistryForTests(); }
    void TearDown() override { win32::ResetRegistryForTests(); }

    static std::u16string Wide(const std::string& text) { return win32::FromUtf8(text); }
    static std::string Narrow(const std::u16string& text) { return win32::ToUtf8(text); }
};

} // namespace viewer
