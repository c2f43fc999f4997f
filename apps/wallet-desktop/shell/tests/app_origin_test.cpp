/*
 * Checks that is_app_origin accepts only the tessal scheme with host localhost, in any letter case
 * and with any path, query or fragment. A port, user info, a longer host, another scheme or empty
 * text is refused. It also checks that app_url never doubles the slash.
 */
#include <gtest/gtest.h>

#include "app_origin.hpp"

namespace tessal::shell {
namespace {

TEST(AppOrigin, OnlyTheApplicationSchemeAndHost) {
  const struct {
    std::string_view uri;
    bool own;
  } cases[] = {
      {"tessal://localhost/index.html", true},  {"tessal://localhost", true},
      {"TESSAL://LocalHost/x?y#z", true},       {"tessal://localhost:80/index.html", false},
      {"tessal://user@localhost/", false},      {"tessal://localhost.evil/", false},
      {"tessal://other/index.html", false},     {"http://127.0.0.1:8787/", false},
      {"https://localhost/", false},            {"about:blank", false},
      {"data:text/html,x", false},              {"tessalx://localhost/", false},
      {"", false},
  };
  for (const auto& row : cases) EXPECT_EQ(is_app_origin(row.uri), row.own) << row.uri;
  EXPECT_EQ(app_url("index.html"), "tessal://localhost/index.html");
  EXPECT_EQ(app_url("/index.html"), "tessal://localhost/index.html");
}

}  // namespace
}  // namespace tessal::shell
