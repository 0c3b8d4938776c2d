/*
 * Checks that result codes classify as success or failure and that packed words survive unpacking.
 */
#include <gtest/gtest.h>

#include "host/win32/types.h"

TEST(HostTypes, ResultCodesClassify) {
  EXPECT_TRUE(SUCCEEDED(S_OK));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_EQ(static_cast<DWORD>(E_FAIL), 0x80004005u);
  EXPECT_EQ(HIWORD(MAKEWPARAM(1, 0xFF88)), 0xFF88);
}
