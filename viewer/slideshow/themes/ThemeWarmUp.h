#pragma once

// An OpenGL theme's first frame drawn on small made pictures in the context current on the
// calling thread. llvmpipe compiles a draw's shader variants the first time a context meets
// them (90 to 130 ms for a theme's first frame); a context warmed this way ahead of the show
// has them ready when the show's first frame comes.

namespace viewer {

namespace slideshow {

// Makes the theme of `themeId`, runs its Init and its frames up to the first that draws one of
// three made pictures (the first frame, or PhotoFly's first with a print in view; at most 20)
// at width x height with the package's art, and releases it. False for a theme that is not an
// OpenGL one or cannot be made, or an empty size; nothing is drawn then.
bool WarmUpTheme(int themeId, int width, int height);

} // namespace slideshow

} // namespace viewer
