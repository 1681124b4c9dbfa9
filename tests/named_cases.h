#pragma once

// Rows of a table of cases carry a `name`. With `using named_cases::operator<<;` in the
// namespace of the row types, GoogleTest prints a failing row as its name instead of its
// bytes, and `named_cases::CaseName{}` as the last argument of INSTANTIATE_TEST_SUITE_P
// makes it the case's name too.

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

namespace named_cases {

template <typename Row>
concept NamedRow = requires(const Row& row) {
    { row.name } -> std::convertible_to<std::string_view>;
};

template <NamedRow Row>
std::ostream& operator<<(std::ostream& os, const Row& row) {
    return os << std::string_view(row.name);
}

struct CaseName {
    template <NamedRow Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const {
        return std::string(info.param.name);
    }
};

}  // namespace named_cases
