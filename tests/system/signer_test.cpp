#include "system/signer.h"

#include <gtest/gtest.h>

// clang-format off
#include <windows.h>
#include <softpub.h>
// clang-format on

namespace {

// What Wine's trust provider does not show: on Windows each check may otherwise wait on
// revocation lists and chain downloads, for minutes on a machine without network.
TEST(Signer, AsksForNothingFromTheNetwork) {
  WINTRUST_FILE_INFO file{};
  const qv::SignerTrustData full = qv::signer_trust_data(&file);
  const WINTRUST_DATA& data = full.data;
  EXPECT_EQ(data.cbStruct, sizeof full);
  EXPECT_EQ(data.dwUIChoice, static_cast<DWORD>(WTD_UI_NONE));
  EXPECT_EQ(data.fdwRevocationChecks, static_cast<DWORD>(WTD_REVOKE_NONE));
  EXPECT_EQ(data.dwProvFlags & WTD_CACHE_ONLY_URL_RETRIEVAL,
            static_cast<DWORD>(WTD_CACHE_ONLY_URL_RETRIEVAL));
  // An expired certificate of a time-stamped signature still counts.
  EXPECT_EQ(data.dwProvFlags & WTD_LIFETIME_SIGNING_FLAG, 0u);
  EXPECT_EQ(data.dwUnionChoice, static_cast<DWORD>(WTD_CHOICE_FILE));
  EXPECT_EQ(data.pFile, &file);
  EXPECT_EQ(data.dwStateAction, static_cast<DWORD>(WTD_STATEACTION_VERIFY));
}

}  // namespace
