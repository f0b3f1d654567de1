#include "common/setup_log.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(SetupLog, LineFormat) {
  EXPECT_EQ(qv::setup_log_line({2025, 3, 7, 9, 5, 1}, "installing 1.3.1"),
            "2025-03-07 09:05:01  installing 1.3.1\n");
  EXPECT_EQ(qv::setup_log_line({12345, 12, 31, 23, 59, 59}, ""), "12345-12-31 23:59:59  \n");
  // Only the first line of a message carries the time.
  EXPECT_EQ(qv::setup_log_line({2026, 1, 2, 3, 4, 5}, "a\nb"), "2026-01-02 03:04:05  a\nb\n");
  // Bytes that are not UTF-8 are shown, never written raw.
  EXPECT_EQ(qv::setup_log_line({2026, 1, 2, 3, 4, 5}, "read '\"\xFF' \xC3\xA9"),
            "2026-01-02 03:04:05  read '\"\\xFF' \xC3\xA9\n");
  // Its own line feeds stay; every other control character is shown, so no text ends or turns
  // a line but the log's.
  EXPECT_EQ(qv::setup_log_line({2026, 1, 2, 3, 4, 5}, std::string("a\r\nb\0c\u202Ed\xFF", 11)),
            "2026-01-02 03:04:05  a\\r\nb\\u0000c\\u202ed\\xFF\n");
}

}  // namespace
