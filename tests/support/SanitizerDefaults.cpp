// Linked into every test program (not through the support library, whose
// objects are only pulled in when referenced): the sanitizers read these
// functions at start-up.
#ifdef RD_SANITIZE
// Defaults of the sanitizer build's test processes (the environment's
// ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS still take precedence).
extern "C" const char* __asan_default_options()
{
    // Qt WebEngine's own Chromium frees some objects with a sized delete of
    // another size (inside libQt6WebEngineCore, when a page goes); that one
    // check is off, every other stays on.
    return "detect_leaks=1:strict_string_checks=1:check_initialization_order=1:new_delete_type_mismatch=0";
}

// Memory that Qt WebEngine's Chromium (and the font and device libraries it
// calls on its own threads), D-Bus and GLib (under the keychain) keep until
// the process ends, what Qt PDF loses on a damaged file or a text read, and
// the pattern strings that the hyphenation library loses while it reads a
// dictionary (inside hnj_hyphen_load, which the dictionary's own free does
// not reach); nothing of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore.so\n"
           "leak:libfontconfig.so\n"
           "leak:libudev.so\n"
           "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libQt6Pdf.so\n"
           "leak:libhyphen.so\n";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

#endif

#ifdef RD_TSAN
// Defaults of the thread-checking build's test processes (the environment's
// TSAN_OPTIONS still take precedence): both stacks of a lock-order inversion,
// a longer memory of past accesses for races between distant turns, and the
// memory work of Qt and the system libraries left out. They are not
// instrumented, so their own reads and writes (the allocations and copies
// inside Qt's thread pool and event queue that carry a call to another
// thread, under Qt's own locks the sanitizer cannot see) would otherwise be
// taken for races with ours; their locks and waits still order ours. The
// keychain tests start a Secret Service (a fork followed at once by exec)
// while threads run, which the sanitizer would otherwise end the test for.
extern "C" const char* __tsan_default_options()
{
    return "second_deadlock_stack=1:history_size=4:ignore_noninstrumented_modules=1:die_after_fork=0";
}
#endif
