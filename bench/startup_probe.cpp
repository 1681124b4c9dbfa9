// Starts a program on the X server in DISPLAY and measures the time from its start to the
// mapping of its top-level window and to the first paint into it (the first DAMAGE event on
// the window), and its peak resident memory. Works with or without a window manager: every
// window the program creates on the root is watched from its creation on.
//
//   startup_probe PROGRAM [ARGS...]
//
// Prints one JSON object: {"map_ms": ..., "paint_ms": ..., "peak_kb": ..., "cpu_ms": ...}.
// The program is ended with SIGTERM a moment after its first paint; its peak memory is what
// the kernel reports for it at exit.

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Every window created on the root is watched, also those of other programs that may be gone
// by the time the probe asks about them; such an error says nothing about the program timed.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_probe PROGRAM [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "startup_probe: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    int damageEvent = 0, damageError = 0;
    if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "startup_probe: no DAMAGE extension\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }

    std::map<Window, Damage> watched;
    Window mappedWindow = 0;
    double mapMs = -1, paintMs = -1;
    const auto deadline = start + std::chrono::seconds(20);
    while (paintMs < 0 && Clock::now() < deadline) {
        if (XPending(display) == 0) {
            pollfd p{ConnectionNumber(display), POLLIN, 0};
            poll(&p, 1, 5);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        const auto at = Ms(Clock::now() - start);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root &&
            !event.xcreatewindow.override_redirect) {
            const Window w = event.xcreatewindow.window;
            XSelectInput(display, w, StructureNotifyMask);
            watched[w] = XDamageCreate(display, w, XDamageReportNonEmpty);
            // It may have been mapped before the selection took effect.
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, w, &attributes) != 0 &&
                attributes.map_state == IsViewable && mappedWindow == 0) {
                mappedWindow = w;
                mapMs = Ms(Clock::now() - start);
            }
        } else if (event.type == MapNotify && watched.contains(event.xmap.window) &&
                   mappedWindow == 0) {
            mappedWindow = event.xmap.window;
            mapMs = at;
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (d.drawable == mappedWindow) paintMs = at;
            XDamageSubtract(display, d.damage, None, None);
        }
    }
    for (const auto& [w, damage] : watched) XDamageDestroy(display, damage);
    XCloseDisplay(display);

    // Let it settle as a user would see it before reading its peak.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (paintMs < 0) {
        std::fprintf(stderr, "startup_probe: %s painted no window\n", argv[1]);
        return 1;
    }
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    std::printf("{\"map_ms\": %.2f, \"paint_ms\": %.2f, \"peak_kb\": %ld, \"cpu_ms\": %.1f}\n",
                mapMs, paintMs, usage.ru_maxrss, ms(usage.ru_utime) + ms(usage.ru_stime));
    return 0;
}
