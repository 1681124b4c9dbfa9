#pragma once

// The --match filter: a regular expression in RE2's syntax, searched for in the bytes of a
// line. RE2 runs in time linear in the line and in bounded memory, whatever the pattern, so no
// pattern or line can make a run crash or hang. A build without RE2 (the Windows one) takes the
// pattern as plain text, and refuses a pattern that means more than that.

#include <functional>
#include <string>
#include <string_view>

namespace cli {

// Throws BadUsage when `pattern` cannot be used.
std::function<bool(std::string_view)> MakeLineFilter(const std::string& pattern);

// Whether --match takes regular expressions in this build.
bool LineFilterTakesRegex();

}  // namespace cli
