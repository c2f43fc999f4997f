/*
 * Tests the two JSON body readers on their own, without any network. The status reader takes an
 * object with exactly the four string members in any order, or an array of four strings in that
 * order. The error reader takes the string member "error" from an object, skipping every other
 * member, or a one-string array. Escapes are decoded in keys and values, and each refusal is
 * matched against fail() with the JsonBodyError kind.
 */
#include "explorer_response_readers.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tessal::node {
namespace {

using Error = JsonBodyError;

// White space around tokens is allowed, and an empty string is still read; judging the values is
// left to later checks.
TEST(ExplorerStatusReader, ReadsTheObjectOrTheArrayForm) {
  struct Case {
    std::string body;
    ExplorerStatusResponse expected;
  };
  const Case cases[] = {
      {R"({"network_id":"n","height":"h","tip_hash":"t","cumulative_work":"w"})", {"n", "h", "t", "w"}},
      {R"({"cumulative_work":"w","tip_hash":"t","height":"h","network_id":"n"})", {"n", "h", "t", "w"}},
      {" \r\n\t{ \"network_id\" : \"n\" , \"height\":\"\",\"tip_hash\":\"t\",\"cumulative_work\":\"w\" }\n ",
       {"n", "", "t", "w"}},
      {R"({"network\u005fid":"\u006e","height":"h","tip_hash":"t","cumulative_work":"w"})", {"n", "h", "t", "w"}},
      {R"(["n","h","t","w"])", {"n", "h", "t", "w"}},
      {" [ \"n\" , \"h\",\"t\",\"w\" ] ", {"n", "h", "t", "w"}},
  };
  for (const Case& test : cases) {
    const auto read = read_explorer_status_response(test.body);
    ASSERT_TRUE(read.has_value()) << test.body;
    EXPECT_EQ(read->network_id, test.expected.network_id) << test.body;
    EXPECT_EQ(read->height, test.expected.height) << test.body;
    EXPECT_EQ(read->tip_hash, test.expected.tip_hash) << test.body;
    EXPECT_EQ(read->cumulative_work, test.expected.cumulative_work) << test.body;
  }
}

// Keys are matched with case, and a repeated key is reported even when another key is missing. Any
// non-string value is a shape error. Anything after the value, a leading byte-order mark or a
// trailing NUL byte makes the body malformed.
TEST(ExplorerStatusReader, RefusesEveryOtherShape) {
  struct Case {
    std::string body;
    Error error;
  };
  const Case cases[] = {
      {R"({"network_id":"n","height":"h","tip_hash":"t","cumulative_work":"w","version":"1"})", Error::UnexpectedKey},
      {R"({"network_id":"n","height":"h","tip_hash":"t"})", Error::MissingKey},
      {R"({"network_id":"n","height":"h","tip_hash":"t","cumulative_work":"w","height":"h"})", Error::RepeatedKey},
      {R"({"network_id":"n","height":"1","height":"2","tip_hash":"t"})", Error::RepeatedKey},
      {R"({"network_id":"n","height":7,"tip_hash":"t","cumulative_work":"w"})", Error::UnexpectedShape},
      {R"({"network_id":"n","height":null,"tip_hash":"t","cumulative_work":"w"})", Error::UnexpectedShape},
      {R"({"Network_id":"n","height":"h","tip_hash":"t","cumulative_work":"w"})", Error::UnexpectedKey},
      {R"({})", Error::MissingKey},
      {R"(["n","h","t"])", Error::UnexpectedShape},
      {R"(["n","h","t","w","x"])", Error::UnexpectedShape},
      {R"(["n","h","t",4])", Error::UnexpectedShape},
      {R"([])", Error::UnexpectedShape},
      {R"("n")", Error::UnexpectedShape},
      {R"(42)", Error::UnexpectedShape},
      {R"({"network_id":"n","height":"h","tip_hash":"t","cumulative_work":"w"} x)", Error::Malformed},
      {R"({"network_id":"n","height":"h","tip_hash":"t","cumulative_work":"w"}{})", Error::Malformed},
      {R"({"network_id":"n","height":"h","tip_hash":"t","cumulative_work":"w")", Error::Malformed},
      {R"(["n","h","t","w"] [])", Error::Malformed},
      {"\xEF\xBB\xBF" R"(["n","h","t","w"])", Error::Malformed},
      {std::string(R"(["n","h","t","w"])") + '\0', Error::Malformed},
      {"", Error::Malformed},
      {"<html>", Error::Malformed},
  };
  // fail() builds the expected failed result, so the whole result is compared and any value that
  // is read counts as a mismatch.
  for (const Case& test : cases) {
    EXPECT_EQ(read_explorer_status_response(test.body), fail(test.error)) << test.body;
  }
}

// Only the top-level "error" counts: the nested one is skipped with the rest, and a "}" inside a
// skipped string does not end the object.
TEST(ExplorerErrorReader, ReadsTheWordAndSkipsEveryOtherMember) {
  struct Case {
    std::string body;
    std::string word;
  };
  const Case cases[] = {
      {R"({"error":"chain_not_initialized"})", "chain_not_initialized"},
      {R"({"detail":{"error":"nested","list":[1,-2.5e3,true,null,"}"]},"error":"busy","n":0})", "busy"},
      {R"( ["busy"] )", "busy"},
      {R"({"error":"\u0063hain"})", "chain"},
      {R"({"error":""})", ""},
  };
  for (const Case& test : cases) {
    const auto read = read_explorer_error_response(test.body);
    ASSERT_TRUE(read.has_value()) << test.body;
    EXPECT_EQ(read->error, test.word) << test.body;
  }
}

// Unlike the status reader, this reader does not treat unknown keys as an error, so a missing or
// capitalised "error" gives MissingKey rather than UnexpectedKey.
TEST(ExplorerErrorReader, RefusesEveryOtherShape) {
  struct Case {
    std::string body;
    Error error;
  };
  const Case cases[] = {
      {R"({"error":"a","error":"a"})", Error::RepeatedKey},
      {R"({"error":1})", Error::UnexpectedShape},
      {R"({"error":["a"]})", Error::UnexpectedShape},
      {R"({"message":"a"})", Error::MissingKey},
      {R"({"Error":"a"})", Error::MissingKey},
      {R"({})", Error::MissingKey},
      {R"(["a","b"])", Error::UnexpectedShape},
      {R"([])", Error::UnexpectedShape},
      {R"("a")", Error::UnexpectedShape},
      {R"({"error":"a","x":01})", Error::Malformed},  // a skipped member must still be JSON
      {R"({"x":[1,2,"error"})", Error::Malformed},
      {R"({"error":"a"},)", Error::Malformed},
      {"", Error::Malformed},
      {"<html><body>503</body></html>", Error::Malformed},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(read_explorer_error_response(test.body), fail(test.error)) << test.body;
  }
}

}  // namespace
}  // namespace tessal::node
