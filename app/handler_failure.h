#pragma once

#include <stdexcept>

namespace app {

// A failure inside a handler: the handler stops, and its text goes to the application's error
// box (TForm1::Run, Application::ReportFailure).
class HandlerFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace app
