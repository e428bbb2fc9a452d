// Compiled into every test program (a hook the leak checker looks up by name), so a test run
// alone by its discovered name gets the same suppressions as the whole suite.
// Pango keeps its font caches (fontconfig patterns made on its own threads) for the life of
// the process, and the display libraries behind the sdl backend keep theirs; they are not ours
// to free. Mesa keeps its driver screen for the process's one EGL display.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libpangoft2\nleak:libpango-1.0.so\nleak:libpangocairo\n"
           "leak:libdbus-1.so\nleak:libSDL2\nleak:libX11.so\n"
           "leak:swrast_dri.so\nleak:libEGL_mesa.so\n";
}
