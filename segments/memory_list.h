#pragma once

// A text field held in memory, for a caller without controls: dispcode-cli keeps the current
// order of its order-line adoption in one.

#include <string>
#include <string_view>
#include <utility>

#include "segments/pattern_list.h"

namespace segments {

class MemoryTextField final : public TextField {
public:
    MemoryTextField() = default;
    explicit MemoryTextField(std::string text) : m_text(std::move(text)) {}
    std::string Text() const override { return m_text; }
    void SetText(std::string_view text) override { m_text = text; }

private:
    std::string m_text;
};

}  // namespace segments
