// Starts a program on the X server in DISPLAY and measures the time from its start to the
// mapping of its first top-level window, and its peak resident memory. Without a window
// manager the window is a child of the root window, so its MapNotify reaches us directly.
//
//   startup_probe RUNS PROGRAM [ARGS...]
//
// Prints one JSON object with the medians over the runs: {"map_ms": ..., "peak_kb": ...,
// "cpu_ms": ...}.
// The program is ended with SIGTERM a moment after it has mapped and painted; its peak
// memory is what the kernel reports for it at exit.

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double mapMs;
    long peakKb;
    double cpuMs;  // user and system time over the whole run, the settling included
};

// Waits for a MapNotify of a window that is not override-redirect (a menu or tooltip).
bool WaitForMap(xcb_connection_t* connection, Clock::time_point deadline) {
    const int fd = xcb_get_file_descriptor(connection);
    while (Clock::now() < deadline) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool mapped =
                (event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                !reinterpret_cast<xcb_map_notify_event_t*>(event)->override_redirect;
            std::free(event);
            if (mapped) return true;
        }
        if (xcb_connection_has_error(connection)) return false;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 5);
    }
    return false;
}

bool Measure(char** argv, Run& run) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "startup_probe: cannot open the display\n");
        std::exit(2);
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    // A round trip, so that the server has the event mask before the program starts.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    const bool mapped = WaitForMap(connection, start + std::chrono::seconds(20));
    const auto mappedAt = Clock::now();
    xcb_disconnect(connection);
    // Let it paint and settle, as a user would see it, before reading its peak.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!mapped) return false;
    run.mapMs = std::chrono::duration<double, std::milli>(mappedAt - start).count();
    run.peakKb = usage.ru_maxrss;
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    run.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    return true;
}

template <typename T>
T Median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_probe RUNS PROGRAM [ARGS...]\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    std::vector<double> times;
    std::vector<long> peaks;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        Run run{};
        if (!Measure(argv + 2, run)) {
            std::fprintf(stderr, "startup_probe: %s mapped no window\n", argv[2]);
            return 1;
        }
        times.push_back(run.mapMs);
        peaks.push_back(run.peakKb);
        cpu.push_back(run.cpuMs);
    }
    std::printf("{\"map_ms\": %.2f, \"peak_kb\": %ld, \"cpu_ms\": %.1f, \"runs\": %d}\n",
                Median(times), Median(peaks), Median(cpu), runs);
    return 0;
}
