/*
 * Builds the predicate that tells whether a line matches a pattern. With DISPCODE_HAVE_RE2 the
 * pattern is compiled once and searched for in each line; otherwise it is a plain substring.
 * Either way an unusable pattern throws before a line is tested.
 */
#include "cli/line_filter.h"

#include <memory>

#include "cli/errors.h"

#if DISPCODE_HAVE_RE2
#include <re2/re2.h>
#endif

namespace cli {

#if DISPCODE_HAVE_RE2

std::function<bool(std::string_view)> MakeLineFilter(const std::string& pattern) {
    RE2::Options options;
    // Byte for byte: a source may be Windows-1251 or UTF-8, and a UTF-8 pattern then matches
    // its own bytes in a UTF-8 file.
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_log_errors(false);
    // An RE2 object cannot be copied but a std::function must be, so copies of the filter share
    // one compiled pattern.
    auto regex = std::make_shared<const RE2>(pattern, options);
    if (!regex->ok()) {
        throw BadUsage("--match \"" + pattern + "\": not a regular expression (" + regex->error() +
                       ")");
    }
    return [regex](std::string_view line) {
        // The match may start anywhere: "A8" takes "0xA8", while "^A8" does not.
        return RE2::PartialMatch(re2::StringPiece(line.data(), line.size()), *regex);
    };
}

bool LineFilterTakesRegex() {
    return true;
}

#else

std::function<bool(std::string_view)> MakeLineFilter(const std::string& pattern) {
    if (pattern.find_first_of("\\^$.|?*+()[]{}") != std::string::npos) {
        throw BadUsage("--match \"" + pattern +
                       "\": this build of dispcode-cli takes --match as plain text only, "
                       "without \\ ^ $ . | ? * + ( ) [ ] { }");
    }
    return
        [pattern](std::string_view line) { return line.find(pattern) != std::string_view::npos; };
}

bool LineFilterTakesRegex() {
    return false;
}

#endif

}  // namespace cli
