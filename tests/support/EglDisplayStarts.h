#pragma once
// Whether the tests that draw with GL can start the process's surfaceless EGL
// display.

#include "platform/EglOffscreen.h"
#include "tests/support/SkipOrFailUnderCi.h"

namespace quadrel::test {

// True when the display starts; otherwise false, with the running test skipped
// or, under CI=true, failed (SkipOrFailUnderCi). Call from SetUp and return on
// false.
[[nodiscard]] inline bool EglDisplayStarts()
{
    if (EglOffscreen::Available()) {
        return true;
    }
    SkipOrFailUnderCi("no EGL driver: the surfaceless display cannot be initialised");
    return false;
}

}  // namespace quadrel::test
