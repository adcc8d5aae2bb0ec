// `Dialmere --check-skin FILE`: the skin checker from the command line, for
// skin authors. Runs before any window exists, so it needs no display.
#pragma once

#include <optional>

namespace Dialmere::Clock {

// The exit code when the arguments ask for a skin check (0: the clock shows
// the skin as meant; 1: something falls back or is refused; 2: a usage
// error), with the findings on standard output; none otherwise.
std::optional<int> runSkinCheck(int argc, char* argv[]);

} // namespace Dialmere::Clock
