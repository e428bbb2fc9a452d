/*
 * Checks that a test program links with winuser and reads a screen width of 1920.
 */
#include "winuser.h"
#include <gtest/gtest.h>
TEST(Smoke, Links) { EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920); }
