// Starts a program on the X server in DISPLAY and measures the time from its start to the
// mapping of its top-level window, to the first paint into it (the first DAMAGE event on the
// window) and to its first full frame, and its peak resident memory. Works with or without a
// window manager: every window created on the root is watched from its creation on, and the
// window timed is the first of the program's own (the process id Qt puts on each) to be mapped;
// a window manager's frame, created on the root too, is never it.
//
//   startup_probe [--late-starts N] PROGRAM [ARGS...]
//
// --late-starts makes the first N starts late on purpose (the probe waits 200 ms before it
// watches each new window, as a busy machine can make it), for the test of the harness.
//
// Prints one JSON object:
//   {"map_ms": ..., "first_damage_ms": ..., "paint_ms": ..., "peak_kb": ..., "cpu_ms": ...,
//    "late_starts": ...}
// "paint_ms" is the first full frame: the moment the damage on the window since its mapping
// covers all of its client rectangle. The first damage alone can be a strip or two, such as a
// window manager's resize right after the map leaves, with the controls still unpainted.
// The program is ended with SIGTERM a moment after its full frame; its peak memory is what the
// kernel reports for it at exit. "late_starts" counts the starts made again because the probe
// came to watch the window only once it was on the screen (see TimeOneStart).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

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

bool OwnedBy(Display* display, Window w, pid_t pid) {
    const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(display, w, netWmPid, 0, 1, False, XA_CARDINAL, &type,
                                         &format, &items, &left, &data) == Success;
    const bool owned = read && data != nullptr && format == 32 && items == 1 &&
                       static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
    if (data != nullptr) XFree(data);
    return owned;
}

// The pixels of a window that some damage has reached since it was mapped. The window's size
// can change after the map (a window manager's placement); what was painted before stays
// counted, and the new size is what must be covered.
class Coverage {
public:
    void Resize(int width, int height) {
        if (width == m_width && height == m_height) return;
        std::vector<bool> grown(static_cast<std::size_t>(width) * height, false);
        for (int y = 0; y < std::min(height, m_height); ++y) {
            for (int x = 0; x < std::min(width, m_width); ++x) {
                grown[Index(x, y, width)] = m_painted[Index(x, y, m_width)];
            }
        }
        m_painted.swap(grown);
        m_width = width;
        m_height = height;
        m_count = static_cast<std::size_t>(std::count(m_painted.begin(), m_painted.end(), true));
    }

    void Add(int x, int y, int width, int height) {
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = std::min(x + width, m_width), y1 = std::min(y + height, m_height);
        for (int row = y0; row < y1; ++row) {
            for (int column = x0; column < x1; ++column) {
                const std::size_t at = Index(column, row, m_width);
                if (!m_painted[at]) {
                    m_painted[at] = true;
                    ++m_count;
                }
            }
        }
    }

    bool Full() const {
        return m_width > 0 && m_count == static_cast<std::size_t>(m_width) * m_height;
    }

private:
    static std::size_t Index(int x, int y, int width) {
        return static_cast<std::size_t>(y) * width + x;
    }

    std::vector<bool> m_painted;
    int m_width = 0, m_height = 0;
    std::size_t m_count = 0;
};

// One start of the program, timed. `late` is set when the probe came to watch the program's
// window only once it was on the screen: the server then reports the whole window as damaged
// at once, which says nothing of what the program has painted, and the start counts for
// nothing.
struct Start {
    double mapMs = -1, firstDamageMs = -1, paintMs = -1;
    bool late = false;
    rusage usage{};
};

Start TimeOneStart(Display* display, int damageEvent, char** argv, bool watchLate) {
    const Window root = DefaultRootWindow(display);
    Start result;
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }

    std::map<Window, Damage> watched;
    Window mappedWindow = 0;
    Coverage coverage;
    const auto mapped = [&](Window w, double at) {
        mappedWindow = w;
        result.mapMs = at;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, w, &attributes) != 0) {
            coverage.Resize(attributes.width, attributes.height);
        }
    };
    // Returns the window's map state when it is the program's, else IsUnmapped.
    const auto programsMapState = [&](Window w) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, w, &attributes) == 0 || !OwnedBy(display, w, pid)) {
            return IsUnmapped;
        }
        return attributes.map_state;
    };
    const auto deadline = start + std::chrono::seconds(20);
    while (result.paintMs < 0 && !result.late && Clock::now() < deadline) {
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
            if (watchLate) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            XSelectInput(display, w, StructureNotifyMask);
            watched[w] = XDamageCreate(display, w, XDamageReportRawRectangles);
            const int state = programsMapState(w);
            if (state == IsViewable) {
                result.late = true;
            } else if (state == IsUnviewable && mappedWindow == 0) {
                // Mapped inside a window manager's frame before the selection took effect.
                mapped(w, Ms(Clock::now() - start));
            }
        } else if (event.type == MapNotify && watched.contains(event.xmap.window) &&
                   mappedWindow == 0) {
            if (OwnedBy(display, event.xmap.window, pid)) {
                mapped(event.xmap.window, at);
            } else {
                // A window manager's frame, mapped after the window inside it, whose own map
                // the probe missed when it came to watch the window too late.
                for (const auto& [w, damage] : watched) {
                    if (mappedWindow == 0 && programsMapState(w) != IsUnmapped) mapped(w, at);
                }
            }
        } else if (event.type == ConfigureNotify && event.xconfigure.window == mappedWindow) {
            coverage.Resize(event.xconfigure.width, event.xconfigure.height);
            if (coverage.Full()) result.paintMs = at;
        } else if (event.type == damageEvent + XDamageNotify) {
            const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (d.drawable == mappedWindow) {
                if (result.firstDamageMs < 0) result.firstDamageMs = at;
                coverage.Add(d.area.x, d.area.y, d.area.width, d.area.height);
                if (coverage.Full()) result.paintMs = at;
            }
        }
    }
    for (const auto& [w, damage] : watched) XDamageDestroy(display, damage);
    XSync(display, True);  // what is still queued belongs to this start

    // Let it settle as a user would see it before reading its peak.
    if (!result.late) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGTERM);
    int status = 0;
    wait4(pid, &status, 0, &result.usage);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    int lateOnPurpose = 0;
    if (argc > 2 && std::strcmp(argv[1], "--late-starts") == 0) {
        lateOnPurpose = std::atoi(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_probe [--late-starts N] PROGRAM [ARGS...]\n");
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
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    // A busy machine can keep the probe from watching in time; such a start is made again.
    const int tries = 5 + lateOnPurpose;
    Start result;
    int late = 0;
    for (; late < tries; ++late) {
        result = TimeOneStart(display, damageEvent, argv, late < lateOnPurpose);
        if (!result.late) break;
    }
    XCloseDisplay(display);
    if (result.late) {
        std::fprintf(stderr, "startup_probe: came to watch %s too late in %d starts\n", argv[1],
                     tries);
        return 1;
    }
    if (result.paintMs < 0) {
        std::fprintf(stderr, "startup_probe: %s painted no full frame\n", argv[1]);
        return 1;
    }
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    std::printf(
        "{\"map_ms\": %.2f, \"first_damage_ms\": %.2f, \"paint_ms\": %.2f, \"peak_kb\": %ld, "
        "\"cpu_ms\": %.1f, \"late_starts\": %d}\n",
        result.mapMs, result.firstDamageMs, result.paintMs, result.usage.ru_maxrss,
        ms(result.usage.ru_utime) + ms(result.usage.ru_stime), late);
    return 0;
}
