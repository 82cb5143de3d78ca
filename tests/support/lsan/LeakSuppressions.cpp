// Leaks that belong to system libraries, suppressed in every test executable (compiled into each one,
// since the leak checker only asks the program itself).
//
// Fontconfig stores the patterns and character sets it keeps (registered font files, matches cached by
// the text layout) with offsets in place of pointers, so the leak checker cannot see that they are
// still held and reports them as lost.
//
// The audio decoder library (Debian's 1.2.0) leaks its Vorbis header state when it refuses a damaged
// Ogg file; the refusal itself is what the audio tests check.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:vorbis_info_init\n";
}
