// Under LeakSanitizer: fontconfig keeps a few allocations of its own (font cache set-up) that it
// never frees; they belong to the system library, not to this program.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
