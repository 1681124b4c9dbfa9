#pragma once

// The one clipboard operation of the window: replace the whole system clipboard by a plain
// text, or fail so that the error box says so.

#include <string_view>

#include "app/handler_failure.h"

namespace app {

inline constexpr const char* kClipboardFailure = "Cannot open clipboard";

class ClipboardWriter {
public:
    virtual ~ClipboardWriter() = default;
    // Replaces the whole clipboard by `cp1251Text` as plain text; throws HandlerFailure with
    // kClipboardFailure when the clipboard does not take it.
    virtual void PutText(std::string_view cp1251Text) = 0;
};

class SystemClipboard final : public ClipboardWriter {
public:
    void PutText(std::string_view cp1251Text) override;
};

}  // namespace app
