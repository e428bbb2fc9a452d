/*
 * Supplies the fixture that resets the win32 registry before and after each test, and the key path
 * tests share.
 */
#pragma once

#include "TempEnv.h"
#include "winreg.h"

#include <gtest/gtest.h>

// A fresh registry database for every test.
class RegistryTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override { win32::ResetRegistryForTests(); }
    void TearDown() override { win32::ResetRegistryForTests(); }

    static constexpr const char16_t* kBase = u"Software\\Tessaly Corporation\\GlimmoraTest";
};
