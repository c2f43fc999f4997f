/*
 * Tests the token diagnostics helpers. integrity_level_name turns a RID into a name, and
 * format_token_line writes four fields in a fixed order. is_low_integrity picks out the low level
 * from such a line, and token_diagnostics on this host reports why no token could be read.
 */
#include <gtest/gtest.h>

#include "tessal/system/token_diagnostics.hpp"

namespace tessal::system {
namespace {

// The rows pin both edges of the untrusted and low bands: 0x0fff is still untrusted and 0x1000 is
// already low. A RID above 0x4000, such as 0x5000, still names system. The RID is streamed on
// failure to show which row broke.
TEST(TokenLine, IntegrityLevelsByRid) {
  const struct {
    std::uint32_t rid;
    std::string_view name;
  } cases[] = {
      {0x0000, "untrusted"}, {0x0fff, "untrusted"},   {0x1000, "low"},  {0x1fff, "low"},
      {0x2000, "medium"},    {0x2100, "medium-plus"}, {0x3000, "high"}, {0x4000, "system"},
      {0x5000, "system"},
  };
  for (const auto& row : cases) EXPECT_EQ(integrity_level_name(row.rid), row.name) << row.rid;
}

TEST(TokenLine, FormatsAllFieldsInOrder) {
  EXPECT_EQ(format_token_line({false, false, 0x2000, 0}),
            "Windows token: app_container=false, elevated=false, integrity=medium, restricted_sid_count=0");
  EXPECT_EQ(format_token_line({true, true, 0x1000, 12}),
            "Windows token: app_container=true, elevated=true, integrity=low, restricted_sid_count=12");
  // A default value leaves every field empty, so each prints "unknown" rather than false or 0.
  EXPECT_EQ(format_token_line({}),
            "Windows token: app_container=unknown, elevated=unknown, integrity=unknown, restricted_sid_count=unknown");
}

// Only the exact ", integrity=low," matches. A line start, a missing blank, a missing trailing
// comma or a longer word such as "lower" all fail, and so does the untrusted level 0x0fff.
TEST(TokenLine, LowIntegrityOnlyWithCommaBlankAndComma) {
  EXPECT_TRUE(is_low_integrity(format_token_line({false, false, 0x1000, 0})));
  EXPECT_FALSE(is_low_integrity(format_token_line({false, false, 0x0fff, 0})));
  EXPECT_FALSE(is_low_integrity("integrity=low,"));
  EXPECT_FALSE(is_low_integrity(",integrity=low,"));
  EXPECT_FALSE(is_low_integrity(", integrity=low"));
  EXPECT_FALSE(is_low_integrity(", integrity=lower,"));
  EXPECT_FALSE(is_low_integrity(format_token_line({})));
}

// On this host the real query yields the unavailable line ending in "(os error N)", and that line
// must never read as low integrity.
TEST(TokenLine, UnavailableHereWithTheSystemReason) {
  const std::string line = token_diagnostics();
  EXPECT_EQ(line.rfind("Windows token diagnostics unavailable: ", 0), 0u) << line;
  EXPECT_NE(line.find(" (os error "), std::string::npos) << line;
  EXPECT_EQ(line.back(), ')');
  EXPECT_FALSE(is_low_integrity(line));
}

TEST(TokenLine, OsErrorText) { EXPECT_EQ(os_error_text(2), "No such file or directory (os error 2)"); }

}  // namespace
}  // namespace tessal::system
