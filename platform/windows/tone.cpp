// The tone: Windows's Beep, and the wait.
#include "windows_layer.h"

using namespace windows_layer;

namespace {

unsigned tone_hertz = 0;

}  // namespace

void SOUND(unsigned hertz) { tone_hertz = hertz; }

void DELAY(unsigned milliseconds) {
    // Beep sounds and waits at once; where it cannot, or returns early, the
    // rest of the time is waited here.  GetTickCount wraps after 49 days;
    // the difference of two readings does not.
    DWORD start = GetTickCount();
    if (tone_hertz != 0) {
        Beep(tone_hertz, milliseconds);
    }
    DWORD elapsed = GetTickCount() - start;
    if (elapsed < milliseconds) {
        Sleep(milliseconds - elapsed);
    }
}

void NOSOUND() { tone_hertz = 0; }
