// The sources that call the OS or libcrypto are compiled in two forms (see
// modules/platform_calls.cmake). The form that test programs link defines
// TESSAL_TEST_SEAMS: there TESSAL_PLANNED_FAILURE(Call) asks the test seam
// (fault_injection.hpp) whether a failure of that call is planned. In the
// shipped program's form it is always empty, nothing of the seam is compiled
// in, and every call goes straight to the OS.
#pragma once

#include <optional>

#ifdef TESSAL_TEST_SEAMS
#include "tessal/platform/fault_injection.hpp"
#define TESSAL_PLANNED_FAILURE(call) (::tessal::platform::injected_failure(::tessal::platform::PlatformCall::call))
#else
#define TESSAL_PLANNED_FAILURE(call) (std::optional<int>{})
#endif
