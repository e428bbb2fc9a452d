// Compiled into every test program (a hook the leak checker looks up by name).
// Pango keeps its font caches (fontconfig patterns made on its own threads) for the life of
// the process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libpangoft2\nleak:libpango-1.0.so\nleak:libpangocairo\n";
}
