#pragma once

// The one clipboard operation of the window: replace the whole system clipboard by a plain
// text, or fail so that the error box says so.

#include <stdexcept>
#include <string_view>

namespace app {

// A failure inside a handler: the handler stops, and the application shows the text in its
// error box (see Application::notify).
class HandlerFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
