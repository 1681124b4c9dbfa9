// Linked into every program and test of the sanitizer build (scripts/test-sanitizers.sh), so
// the settings hold also where a test starts the program with a cleared environment. Options
// given in ASAN_OPTIONS, UBSAN_OPTIONS or LSAN_OPTIONS still come on top of these.

extern "C" {

const char* __asan_default_options() {
    return "halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:"
           "check_initialization_order=1";
}

const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}

// Leaks of the system libraries the window loads, which they keep for the life of the
// process on purpose. Each entry names the library's own frames, never ours.
const char* __lsan_default_suppressions() {
    // D-Bus, which Qt's X11 platform opens for the desktop's services, keeps its connection
    // buffers until exit; its own frame pointers are gone, so only the library is named.
    // fontconfig leaves 288 bytes of its own state unreferenced when the process ends without
    // Qt's clean-up, as it does when the X server goes away and Qt calls exit(1) from inside
    // its event handling; its frames carry no names either.
    return "leak:libdbus-1.so\n"
           "leak:libfontconfig.so\n";
}

}  // extern "C"
