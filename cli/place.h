#pragma once

// Where a message about a text points: a line of an input or an argument, put into words only
// when a message needs it.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "cli/errors.h"
#include "cli/message.h"

namespace cli {

// Where a message about the texts points, in the words that lead it.
struct Where {
    // "font.txt:3:2: " for a line of an input, in the form that editors and build logs
    // follow; "argument 2, column 2: " for a text on the command line, which has no file to
    // name and goes after the program's name.
    std::string text;
    bool located = false;  // the first form
};

// Receives each warning, for standard error.
using Warn = std::function<void(const Where& where, const std::string& message)>;

struct Place {
    static Place Line(std::string_view file, std::size_t number) { return {file, number, false}; }
    static Place Argument(std::size_t number) { return {{}, number, true}; }

    Where At(std::size_t column) const {
        if (argument) {
            return {
                "argument " + std::to_string(number) + ", column " + std::to_string(column) + ": ",
                false};
        }
        return {Located(file, number, column), true};
    }

    std::string_view file;
    std::size_t number;
    bool argument;
};

[[noreturn]] inline void Refuse(Place place, std::size_t column, const std::string& reason) {
    const Where where = place.At(column);
    throw BadInput(where.text + reason, where.located);
}

}  // namespace cli
