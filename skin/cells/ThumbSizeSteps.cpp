/*
 * Finds the neighbouring thumbnail size by one pass over the ascending kSteps.
 */
#include "cells/ThumbSizeSteps.h"

namespace ThumbSizeSteps {

namespace {

constexpr int kStepTolerance = 5;

} // namespace

int Up(int size)
{
    for (int step : kSteps)
        if (step > size)
            return step;
    return kLargest;
}

// Down(155) gives 130, since 150 is not below 150; Down(156) gives 150.
int Down(int size)
{
    int chosen = kSmallest;
    for (int step : kSteps)
        if (step < size - kStepTolerance)
            chosen = step;
    return chosen;
}

} // namespace ThumbSizeSteps
