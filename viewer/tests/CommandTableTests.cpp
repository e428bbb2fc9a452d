#include "ViewerCommandTable.h"

#include <gtest/gtest.h>

TEST(ViewerCommandTable, Placeholder) { EXPECT_EQ(ViewerCommandTable().size(), 91u); }
