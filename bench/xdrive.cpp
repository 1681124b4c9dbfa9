// Drives a window on a real X server from outside, as a user would, and times each action to
// the last change on the screen and to the program answering again.
//
//   xdrive MODE PROGRAM [OPTIONS]
//
// MODE is one of
//   session   paste the list in --text, then Button1, a click on the last line of Memo1, a
//             segment toggle, a typed character and a Backspace, Enter and a Backspace joining
//             the two lines again, and Ctrl+Z of a typed character, each --runs times
//   paste     --runs fresh starts of PROGRAM, each timing one paste of --text into Memo1 and,
//             unless --no-button1, one Button1 after it, then reading the peak memory
//   idle      paste --text into the field at --field X,Y, wait until it settles and measure
//             the CPU the idle program uses over --idle seconds; --after above|joined first
//             moves the caret beside the long line, or joins a short line to it
//
// Every figure goes to standard output as one JSON object a line. --arg ARG (repeated) passes
// ARG to PROGRAM.
//
// Input goes through XTEST. An action ends when three things hold together: the program's CPU
// time has stopped growing, no DAMAGE event has come for --quiet milliseconds, and then the
// program has answered a _NET_WM_PING sent after that. A frame on the screen is no end: a
// handler can paint what it has so far and go on working for another second.
//
// "Screen" is the time from the input to the last DAMAGE event on the program's window (its
// backing store flushed to the server) before the end. A blinking caret is not a change of the
// content: once the program has answered, damage of a caret-sized rectangle is ignored.
// "Answer" is the time until the program answers again after its work: the later of its third
// answer to _NET_WM_PING messages sent one after the other from the input on (Qt replies to a
// ping while it reads X events, before it delivers the input read in the same pass, so the
// second reply comes after the handler has run and the third after the repaint the handler
// posted), and the end of the last stretch in which it kept more than half a core busy.
//
// "CPU" is the program's CPU time (all its threads) over the action, and "tail CPU" what it
// uses in a short wait after the end: a run whose CPU is far below the others', or whose tail
// is busy, stopped before its work did, and bench/report.py leaves it out and counts it.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "xdrive: %s\n", what.c_str());
    std::exit(1);
}

// Windows come and go while they are searched (the previous run's program closing, a window
// manager's frame being built): a request about a window that is gone is no failure.
int g_badDamage = -1;  // the DAMAGE extension's error for a damage freed with its window

int IgnoreVanishedWindows(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable ||
        error->error_code == g_badDamage) {
        return 0;
    }
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    Fail(std::string("X error: ") + text);
}

struct Options {
    std::string mode;
    std::string program;
    std::vector<std::string> args;
    std::string label = "program";
    std::string text;  // the file to paste
    int lines = 0;     // for the record only
    int runs = 5;
    int quietMs = 200;
    // The CPU the program may use and still count as quiet, in % of a core; 100 or more leaves
    // the CPU out of the end of an action, for a program whose idle caret keeps a core busy.
    double cpuQuietPercent = 5;
    bool button1 = true;
    int fieldX = 100, fieldY = 150;
    double idleSeconds = 5;
    std::string name = "paste";
    // idle: what the keys do after the paste (in a memo): "" leaves the caret at the end of
    // the long line; "above" puts it on a new line just above the long one; "joined" types a
    // short line above it and joins the two with Delete, which moves no caret.
    std::string after;
};

// Places in the client area, in pixels, shared by dispcode and the yardstick.
constexpr int kMemo1X = 8, kMemo1Y = 72, kMemo1H = 193;
constexpr int kButton1X = 8 + 208, kButton1Y = 264 + 12;
constexpr int kSegDX = 464 + 16, kSegDY = 112 + 4;
constexpr int kSegGX = 464 + 16, kSegGY = 64 + 4;

class Driver {
public:
    explicit Driver(const Options& options) : m_options(options) {
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr) Fail("cannot open the display");
        XSetErrorHandler(IgnoreVanishedWindows);
        m_root = DefaultRootWindow(m_display);
        int major = 0, minor = 0, event = 0, error = 0;
        if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) Fail("no XTEST");
        if (!XDamageQueryExtension(m_display, &m_damageEvent, &error)) Fail("no DAMAGE");
        g_badDamage = error + BadDamage;
        XDamageQueryVersion(m_display, &major, &minor);
        m_wmProtocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
        m_ping = XInternAtom(m_display, "_NET_WM_PING", False);
        m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
        // The replies to _NET_WM_PING are sent to the root window with this mask.
        XSelectInput(m_display, m_root, StructureNotifyMask);
        XSync(m_display, False);
    }

    ~Driver() {
        Quit();
        StopClipboard();
        XCloseDisplay(m_display);
    }

    void Launch() {
        Quit();
        std::vector<char*> argv{const_cast<char*>(m_options.program.c_str())};
        for (const std::string& a : m_options.args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            execv(argv[0], argv.data());
            _exit(127);
        }
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (!(m_window = FindWindow())) {
            if (Clock::now() > deadline) Fail("no window of " + m_options.program);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Window child = 0;
        XTranslateCoordinates(m_display, m_window, m_root, 0, 0, &m_originX, &m_originY, &child);
        m_damage = XDamageCreate(m_display, m_window, XDamageReportRawRectangles);
        XSync(m_display, False);
        Settle();
    }

    void Quit() {
        if (m_pid <= 0) return;
        if (m_damage != 0) XDamageDestroy(m_display, m_damage);
        m_damage = 0;
        XSync(m_display, False);
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        m_window = 0;
        Drain();
    }

    // Peak resident memory of the program so far, in kB.
    long PeakKb() const {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
        }
        return -1;
    }

    // CPU time of all the program's threads so far, in milliseconds, to the nanosecond the
    // scheduler counts (the clock ticks of /proc/PID/stat are 10 ms).
    double CpuMs() const {
        const std::string tasks = "/proc/" + std::to_string(m_pid) + "/task";
        DIR* folder = opendir(tasks.c_str());
        if (folder == nullptr) return 0;
        double ns = 0;
        while (const dirent* entry = readdir(folder)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
            double runtime = 0;
            if (schedstat >> runtime) ns += runtime;
        }
        closedir(folder);
        return ns / 1e6;
    }

    // User and system CPU time of the program so far, in seconds.
    double CpuSeconds() const {
        std::ifstream stat("/proc/" + std::to_string(m_pid) + "/stat");
        std::string all((std::istreambuf_iterator<char>(stat)), {});
        std::istringstream rest(all.substr(all.rfind(')') + 2));
        std::string field;
        long utime = 0, stime = 0;
        for (int k = 3; k <= 15 && rest >> field; ++k) {
            if (k == 14) utime = std::atol(field.c_str());
            if (k == 15) stime = std::atol(field.c_str());
        }
        return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }

    // Serves the file on CLIPBOARD through xclip, which also handles the incremental transfer
    // of a large text, until another program takes the clipboard.
    void OfferClipboard(const std::string& file) {
        StopClipboard();
        const Window before = XGetSelectionOwner(m_display, m_clipboard);
        m_clip = fork();
        if (m_clip == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            execlp("xclip", "xclip", "-quiet", "-i", "-selection", "clipboard", file.c_str(),
                   nullptr);
            _exit(127);
        }
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        for (;;) {
            const Window owner = XGetSelectionOwner(m_display, m_clipboard);
            if (owner != None && owner != before) break;
            if (Clock::now() > deadline) Fail("xclip did not take the clipboard");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    void StopClipboard() {
        if (m_clip <= 0) return;
        kill(m_clip, SIGTERM);
        waitpid(m_clip, nullptr, 0);
        m_clip = -1;
    }

    void Click(int x, int y) {
        XTestFakeMotionEvent(m_display, DefaultScreen(m_display), m_originX + x, m_originY + y,
                             CurrentTime);
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }

    // A key with modifiers held, e.g. Key(XK_v, {XK_Control_L}).
    void Key(KeySym key, std::initializer_list<KeySym> modifiers = {}) {
        for (const KeySym m : modifiers) Fake(m, true);
        Fake(key, true);
        Fake(key, false);
        for (const KeySym m : modifiers) Fake(m, false);
        XFlush(m_display);
    }

    struct Timing {
        double screenMs;
        double answerMs;
        double cpuMs;
        double tailCpuMs;
    };

    // Runs the action and waits for its end (see the top of the file). A click reaches the
    // program only after the window manager has let it through; it answers the click at once
    // with a changed look (a pressed button, a moved caret), so the pings start with that change.
    template <typename Action>
    Timing Measure(Action action, bool pingAfterFirstChange = false) {
        using std::chrono::milliseconds;
        Drain();
        const double cpuBefore = CpuMs();
        const auto start = Clock::now();
        action();
        auto lastDamage = start;
        bool damaged = false;
        // One ping is out at a time, at once after each answer until the third; then one more
        // once the CPU and the screen are quiet. Answering pings costs the program CPU too, so
        // none are sent while it is watched for quiet.
        struct Ping {
            Clock::time_point sent, answered;
        };
        std::vector<Ping> pings;
        long pingId = 0;
        bool started = !pingAfterFirstChange;
        const auto ping = [&] {
            pingId = ++m_pingCounter;
            pings.push_back({Clock::now(), {}});
            SendPing(pingId);
        };
        // The program's CPU time over the last --quiet milliseconds, sampled as the loop turns.
        struct Sample {
            Clock::time_point at;
            double cpuMs;
        };
        std::deque<Sample> samples{{start, cpuBefore}};
        auto lastBusy = start;
        bool closing = false;  // every condition held when the last ping went out
        const auto deadline = start + std::chrono::minutes(5);
        const auto quiet = milliseconds(m_options.quietMs);
        const bool useCpu = m_options.cpuQuietPercent < 100;
        const auto answers = [&] {
            return std::count_if(pings.begin(), pings.end(),
                                 [](const Ping& p) { return p.answered != Clock::time_point{}; });
        };
        for (;;) {
            const auto now = Clock::now();
            if (now > deadline) Fail("the program did not settle within 5 minutes");
            if (now - samples.back().at >= milliseconds(2)) {
                const Sample previous = samples.back();
                samples.push_back({now, CpuMs()});
                while (samples.size() > 2 && now - samples[1].at >= quiet) samples.pop_front();
                // Busy: more than half a core since the last sample. A handler or a layout
                // takes all of it; its work ended no earlier than the CPU it used in the span
                // after the span's start (the span's start alone left out up to a sample's
                // worth of work when the machine kept this program from sampling often).
                const double span = Ms(now - previous.at);
                const double used = samples.back().cpuMs - previous.cpuMs;
                if (useCpu && used > 0.5 * span) {
                    lastBusy = previous.at +
                               std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double, std::milli>(std::min(used, span)));
                }
            }
            if (!started && now - start > milliseconds(100)) started = true;  // no change came
            if (started && pingId == 0) {
                const bool cpuQuiet =
                    !useCpu || (now - samples.front().at >= quiet &&
                                samples.back().cpuMs - samples.front().cpuMs <
                                    m_options.cpuQuietPercent / 100 * Ms(now - samples.front().at));
                closing = answers() >= 3 && cpuQuiet && now - lastDamage >= quiet &&
                          now - pings[2].answered >= quiet;
                if (answers() < 3 || closing) ping();
            }
            if (!WaitForEvent(1)) continue;
            XEvent event;
            XNextEvent(m_display, &event);
            const auto at = Clock::now();
            if (event.type == m_damageEvent + XDamageNotify) {
                const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
                if (m_debug) {
                    std::fprintf(stderr, "damage %.3f ms: %d,%d %dx%d\n", Ms(at - start), d.area.x,
                                 d.area.y, d.area.width, d.area.height);
                }
                // Before the answers, a caret-sized change is the caret the input moved;
                // after, a blink.
                if (answers() < 3 || !IsCaret(d.area)) {
                    lastDamage = at;
                    damaged = true;
                    closing = false;
                }
                started = true;
            } else if (pingId != 0 && IsPingReply(event, pingId)) {
                pingId = 0;
                pings.back().answered = at;
                if (closing && lastBusy < pings.back().sent) break;
                closing = false;
            }
        }
        const double cpuEnd = CpuMs();
        std::this_thread::sleep_for(milliseconds(kTailMs));
        const double tail = CpuMs() - cpuEnd;
        const auto answer = std::max(pings[2].answered, lastBusy);
        // Nothing changed on the screen: the answer is all a user can wait for.
        return {damaged ? Ms(lastDamage - start) : Ms(answer - start), Ms(answer - start),
                cpuEnd - cpuBefore, tail};
    }

    static constexpr int kTailMs = 50;

    // Waits until the program answers and nothing but a caret changes on the screen.
    void Settle() {
        Measure([] {});
    }

    void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

private:
    void Fake(KeySym sym, bool press) {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (code == 0) Fail("no key for a keysym");
        XTestFakeKeyEvent(m_display, code, press, CurrentTime);
    }

    // The caret of an edit repaints a rectangle a few pixels wide, one line high.
    static bool IsCaret(const XRectangle& area) { return area.width <= 16 && area.height <= 24; }

    void SendPing(long id) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = m_window;
        event.xclient.message_type = m_wmProtocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(m_ping);
        event.xclient.data.l[1] = id;  // stands in for the timestamp, to match the reply
        event.xclient.data.l[2] = static_cast<long>(m_window);
        XSendEvent(m_display, m_window, False, NoEventMask, &event);
        XFlush(m_display);
    }

    bool IsPingReply(const XEvent& event, long id) const {
        return event.type == ClientMessage && event.xclient.message_type == m_wmProtocols &&
               static_cast<Atom>(event.xclient.data.l[0]) == m_ping &&
               event.xclient.data.l[1] == id;
    }

    bool WaitForEvent(int ms) {
        if (XPending(m_display) > 0) return true;
        pollfd p{ConnectionNumber(m_display), POLLIN, 0};
        poll(&p, 1, ms);
        return XPending(m_display) > 0;
    }

    void Drain() {
        XSync(m_display, False);
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
        }
    }

    // The viewable top-level client window named Form1 that belongs to the started program.
    Window FindWindow() {
        std::vector<Window> found;
        Collect(m_root, 0, found);
        for (const Window w : found) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m_display, w, &attributes) == 0) continue;
            if (attributes.map_state != IsViewable) continue;
            if (WindowPid(w) == m_pid) return w;
        }
        return 0;
    }

    void Collect(Window w, int depth, std::vector<Window>& found) {
        char* name = nullptr;
        if (XFetchName(m_display, w, &name) != 0 && name != nullptr) {
            if (std::strcmp(name, "Form1") == 0) found.push_back(w);
            XFree(name);
        }
        if (depth >= 2) return;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(m_display, w, &root, &parent, &children, &count) == 0) return;
        for (unsigned k = 0; k < count; ++k) Collect(children[k], depth + 1, found);
        if (children != nullptr) XFree(children);
    }

    long WindowPid(Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(m_display, w, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &count, &after, &data) == Success &&
            data != nullptr) {
            if (count == 1 && format == 32) pid = *reinterpret_cast<long*>(data);
            XFree(data);
        }
        return pid;
    }

    const Options& m_options;
    Display* m_display = nullptr;
    Window m_root = 0;
    Window m_window = 0;
    int m_originX = 0, m_originY = 0;
    int m_damageEvent = 0;
    Damage m_damage = 0;
    Atom m_wmProtocols = 0, m_ping = 0, m_pidAtom = 0, m_clipboard = 0;
    pid_t m_pid = -1;
    pid_t m_clip = -1;
    long m_pingCounter = 0;
    bool m_debug = std::getenv("XDRIVE_DEBUG") != nullptr;
};

void Print(const Options& o, const char* name, const std::vector<Driver::Timing>& timings) {
    std::printf("{\"program\": \"%s\", \"lines\": %d, \"case\": \"%s\", \"screen_ms\": [",
                o.label.c_str(), o.lines, name);
    for (std::size_t k = 0; k < timings.size(); ++k) {
        std::printf("%s%.3f", k ? ", " : "", timings[k].screenMs);
    }
    std::printf("], \"answer_ms\": [");
    for (std::size_t k = 0; k < timings.size(); ++k) {
        std::printf("%s%.3f", k ? ", " : "", timings[k].answerMs);
    }
    std::printf("], \"cpu_ms\": [");
    for (std::size_t k = 0; k < timings.size(); ++k) {
        std::printf("%s%.3f", k ? ", " : "", timings[k].cpuMs);
    }
    std::printf("], \"tail_cpu_ms\": [");
    for (std::size_t k = 0; k < timings.size(); ++k) {
        std::printf("%s%.3f", k ? ", " : "", timings[k].tailCpuMs);
    }
    std::printf("], \"tail_ms\": %d, \"cpu_criterion\": %s}\n", Driver::kTailMs,
                o.cpuQuietPercent < 100 ? "true" : "false");
    std::fflush(stdout);
}

void PrintValues(const Options& o, const char* name, const char* key,
                 const std::vector<double>& values) {
    std::printf("{\"program\": \"%s\", \"lines\": %d, \"case\": \"%s\", \"%s\": [", o.label.c_str(),
                o.lines, name, key);
    for (std::size_t k = 0; k < values.size(); ++k) {
        std::printf("%s%.3f", k ? ", " : "", values[k]);
    }
    std::printf("]}\n");
    std::fflush(stdout);
}

// Memo1 emptied by the user's keys, then the clipboard pasted into it.
Driver::Timing PasteIntoMemo1(Driver& d, const Options& o) {
    d.Click(kMemo1X + 100, kMemo1Y + 80);
    d.Key(XK_a, {XK_Control_L});
    d.Key(XK_Delete);
    d.Settle();
    d.OfferClipboard(o.text);
    d.Settle();
    return d.Measure([&] { d.Key(XK_v, {XK_Control_L}); });
}

void RunPaste(const Options& o) {
    Driver d(o);
    std::vector<Driver::Timing> paste, button1;
    std::vector<double> peak;
    for (int run = 0; run < o.runs; ++run) {
        d.Launch();
        paste.push_back(PasteIntoMemo1(d, o));
        if (o.button1) button1.push_back(d.Measure([&] { d.Click(kButton1X, kButton1Y); }, true));
        peak.push_back(static_cast<double>(d.PeakKb()));
        d.Quit();
    }
    Print(o, o.name.c_str(), paste);
    if (o.button1) Print(o, (o.name + "_button1").c_str(), button1);
    PrintValues(o, (o.name + (o.button1 ? "_button1" : "") + "_peak").c_str(), "peak_kb", peak);
}

void RunSession(const Options& o) {
    Driver d(o);
    d.Launch();
    PasteIntoMemo1(d, o);
    std::vector<Driver::Timing> timings;

    for (int run = 0; run < o.runs; ++run) {
        timings.push_back(d.Measure([&] { d.Click(kButton1X, kButton1Y); }, true));
    }
    Print(o, "button1", timings);

    // The last line of Memo1 stands at the bottom once the caret is at the end. Two places on
    // it in turn, far enough apart that no two clicks make a double click.
    d.Click(kMemo1X + 100, kMemo1Y + 80);
    d.Key(XK_End, {XK_Control_L});
    d.Settle();
    timings.clear();
    for (int run = 0; run < o.runs; ++run) {
        const int x = kMemo1X + (run % 2 ? 120 : 40);
        timings.push_back(d.Measure([&] { d.Click(x, kMemo1Y + kMemo1H - 10); }, true));
    }
    Print(o, "click_last_line", timings);

    timings.clear();
    for (int run = 0; run < o.runs; ++run) {
        const bool g = run % 2 != 0;
        timings.push_back(
            d.Measure([&] { d.Click(g ? kSegGX : kSegDX, g ? kSegGY : kSegDY); }, true));
    }
    Print(o, "toggle", timings);

    d.Key(XK_Home, {XK_Control_L});
    d.Settle();
    // Each key of a pair undoes the other, so every run starts from the same text.
    const auto measurePair = [&](const char* firstName, KeySym first, const char* secondName,
                                 KeySym second) {
        std::vector<Driver::Timing> firsts, seconds;
        for (int run = 0; run < o.runs; ++run) {
            firsts.push_back(d.Measure([&] { d.Key(first); }));
            seconds.push_back(d.Measure([&] { d.Key(second); }));
        }
        Print(o, firstName, firsts);
        Print(o, secondName, seconds);
    };
    measurePair("type", XK_x, "backspace", XK_BackSpace);

    // The keys that change lines, which a memo's layout handles otherwise than an edit inside
    // one line: Enter splits the top line, Backspace at the start of the new line joins the
    // two again; and Ctrl+Z of a character typed there.
    measurePair("enter", XK_Return, "join", XK_BackSpace);
    std::vector<Driver::Timing> undo;
    for (int run = 0; run < o.runs; ++run) {
        d.Key(XK_x);
        d.Settle();
        undo.push_back(d.Measure([&] { d.Key(XK_z, {XK_Control_L}); }));
    }
    Print(o, "undo", undo);
}

void RunIdle(const Options& o) {
    Driver d(o);
    std::vector<double> cpu;
    for (int run = 0; run < o.runs; ++run) {
        d.Launch();
        d.OfferClipboard(o.text);
        d.Click(o.fieldX, o.fieldY);
        d.Key(XK_a, {XK_Control_L});
        d.Settle();
        d.Measure([&] { d.Key(XK_v, {XK_Control_L}); });
        if (!o.after.empty()) {
            d.Key(XK_Home, {XK_Control_L});
            d.Key(XK_Return);
            d.Key(XK_Up);
            if (o.after == "joined") {
                d.Key(XK_x);
                d.Key(XK_Delete);
            }
            d.Settle();
        }
        // The caret stays in the field; let the first blinks pass before measuring.
        d.Sleep(1500);
        const double before = d.CpuSeconds();
        d.Sleep(static_cast<int>(o.idleSeconds * 1000));
        const double used = d.CpuSeconds() - before;
        cpu.push_back(100.0 * used / o.idleSeconds);
        d.Quit();
    }
    PrintValues(o, o.name.c_str(), "cpu_percent", cpu);
}

Options Parse(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: xdrive session|paste|idle PROGRAM [--label L] [--text FILE] "
                     "[--lines N] [--runs R] [--quiet MS] [--cpu-quiet PERCENT] [--name NAME] "
                     "[--no-button1] [--field X,Y] [--idle SECONDS] [--after above|joined] "
                     "[--arg ARG]...\n");
        std::exit(2);
    }
    Options o;
    o.mode = argv[1];
    o.program = argv[2];
    for (int k = 3; k < argc; ++k) {
        const std::string a = argv[k];
        const auto value = [&]() -> std::string {
            if (k + 1 >= argc) Fail(a + " needs a value");
            return argv[++k];
        };
        if (a == "--label")
            o.label = value();
        else if (a == "--text")
            o.text = value();
        else if (a == "--lines")
            o.lines = std::atoi(value().c_str());
        else if (a == "--runs")
            o.runs = std::atoi(value().c_str());
        else if (a == "--quiet")
            o.quietMs = std::atoi(value().c_str());
        else if (a == "--cpu-quiet")
            o.cpuQuietPercent = std::atof(value().c_str());
        else if (a == "--arg")
            o.args.push_back(value());
        else if (a == "--name")
            o.name = value();
        else if (a == "--after")
            o.after = value();
        else if (a == "--no-button1")
            o.button1 = false;
        else if (a == "--idle")
            o.idleSeconds = std::atof(value().c_str());
        else if (a == "--field") {
            const std::string v = value();
            if (std::sscanf(v.c_str(), "%d,%d", &o.fieldX, &o.fieldY) != 2) Fail("bad --field");
        } else {
            Fail("unknown option " + a);
        }
    }
    if (o.text.empty()) Fail("--text is needed");
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = Parse(argc, argv);
    signal(SIGPIPE, SIG_IGN);
    if (o.mode == "session")
        RunSession(o);
    else if (o.mode == "paste")
        RunPaste(o);
    else if (o.mode == "idle")
        RunIdle(o);
    else
        Fail("unknown mode " + o.mode);
    return 0;
}
