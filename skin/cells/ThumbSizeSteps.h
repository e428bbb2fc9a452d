#pragma once

// The thumbnail sizes the lists' size buttons, Ctrl+wheel and sliders step through, in both
// programs. The sliders run from the first to the last step.

namespace ThumbSizeSteps {

inline constexpr int kSteps[] = { 103, 130, 150, 170, 200, 220, 240, 265 };
inline constexpr int kSmallest = kSteps[0];
inline constexpr int kLargest = kSteps[sizeof(kSteps) / sizeof(kSteps[0]) - 1];

// The first step above the size; the largest when none is.
int Up(int size);
// The last step more than 5 px below the size (a size within 5 px above a step counts as that
// step); the smallest when none is.
int Down(int size);

} // namespace ThumbSizeSteps
