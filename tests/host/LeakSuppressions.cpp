// Fontconfig stores the patterns and character sets it keeps (registered font files, matches cached by
// the text layout) with offsets in place of pointers, so the leak checker cannot see that they are
// still held and reports them as lost.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
