// The small fixture site under tests/fixture_site, packed at build time by the
// same tool and step as the program's front end.
#pragma once

#include "embedded_assets.hpp"

namespace tessal::shell {
[[nodiscard]] const EmbeddedAssetSet& fixture_assets();
}
