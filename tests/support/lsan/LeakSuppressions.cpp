// Leak-checker settings shared by every test executable (compiled into each one, since the sanitizer
// runtime only asks the program itself).

// Leaks that belong to system libraries.
//
// Fontconfig stores the patterns and character sets it keeps (registered font files, matches cached by
// the text layout) with offsets in place of pointers, so the leak checker cannot see that they are
// still held and reports them as lost.
//
// The audio decoder library (Debian's 1.2.0) leaks its Vorbis header state when it refuses a damaged
// Ogg file; the refusal itself is what the audio tests check.
//
// The web engine's JavaScript engine keeps what it makes for the process's life (the heap of its virtual
// machine, its type tables), which the leak checker cannot follow. Matched only where that library made the
// allocation: the project's own objects are made by its own code and stay checked.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:vorbis_info_init\n"
           "leak:libjavascriptcoregtk-4.1.so\n";
}

// The runtime's record of dynamically loaded libraries' thread-local blocks (the GL driver and its code
// generator load that way) guesses each block's bounds from the 16 bytes before it whenever the block
// starts 16 bytes into a page. Under this allocator that guess reads an allocation header instead, so
// the leak check at exit scans from a small bogus address and its thread-suspending tracer dies
// ("Tracer caught signal 11") after every test passed. Whether it happens depends only on where the
// driver's blocks land, so it came and went with the machine's core count. Those blocks belong to the
// system libraries; our own thread-locals live in the static block, which is still scanned.
extern "C" const char *__asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

// The undefined-behaviour checks' suppressions (support/ubsan.supp), for a test program run by hand too; CTest
// names the same file in UBSAN_OPTIONS, which the games a test starts read.
#ifdef VANTOR_UBSAN_SUPPRESSIONS
extern "C" const char *__ubsan_default_options()
{
    return "suppressions=" VANTOR_UBSAN_SUPPRESSIONS;
}
#endif
