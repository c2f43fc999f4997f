// Results as values: every fallible function of the wallet returns Expected<T, E>.
#pragma once

#include <tl/expected.hpp>

namespace tessal {

template <class T, class E>
using Expected = tl::expected<T, E>;

template <class E>
[[nodiscard]] constexpr tl::unexpected<std::decay_t<E>> fail(E&& error) {
  return tl::unexpected<std::decay_t<E>>(std::forward<E>(error));
}

}  // namespace tessal
