// Its own program, so that the first lookup of SHA3-384 in the process is the
// one made to fail: a failed lookup must not be kept, a successful one is.
#include <gtest/gtest.h>

#include "tessal/core/domain_hash.hpp"
#include "tessal/platform/fault_injection.hpp"

namespace tessal {
namespace {

using platform::PlatformCall;
using platform::ScopedFault;

TEST(DigestFetch, AFailedLookupIsTriedAgainAndASuccessfulOneIsKept) {
  {
    ScopedFault failing(PlatformCall::DigestFetch, 0, 0, 2);
    const auto first = domain_hash(as_bytes("label"), {}, as_bytes("message"));
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error(), DomainHashError::Unavailable);
    EXPECT_FALSE(domain_hash(as_bytes("label"), {}, as_bytes("message")));
    EXPECT_EQ(failing.calls_seen(), 2);  // looked up again, not answered from a kept failure
  }
  const auto recovered = domain_hash(as_bytes("label"), {}, as_bytes("message"));
  ASSERT_TRUE(recovered);
  {
    ScopedFault failing(PlatformCall::DigestFetch, 0, 0, 1);
    EXPECT_EQ(domain_hash(as_bytes("label"), {}, as_bytes("message")), recovered);
    EXPECT_EQ(failing.calls_seen(), 0);  // the found method is kept
  }
}

}  // namespace
}  // namespace tessal
