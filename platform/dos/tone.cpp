// The tone: the PC speaker, driven by the timer's channel 2.
#include "dos_layer.h"

using namespace dos_layer;

void SOUND(unsigned hertz) {
    enum { SPEAKER_PORT = 0x61, TIMER_CONTROL = 0x43, TIMER_2 = 0x42 };
    uint32_t divisor = PIT_CLOCK_HZ / hertz;
    uint8_t speaker = port_in(SPEAKER_PORT);
    if ((speaker & 3) == 0) {
        port_out(SPEAKER_PORT, static_cast<uint8_t>(speaker | 3));
        port_out(TIMER_CONTROL, 0xB6);   // channel 2, low then high byte, square wave
    }
    port_out(TIMER_2, static_cast<uint8_t>(divisor & 0xFF));
    port_out(TIMER_2, static_cast<uint8_t>(divisor >> 8));
}

// Every AT-class BIOS, and so every machine with the 80386 the program
// needs, has the wait of INT 15h AH=86h.
void DELAY(unsigned milliseconds) { bios_wait(static_cast<uint32_t>(milliseconds) * 1000); }

void NOSOUND() { port_out(0x61, static_cast<uint8_t>(port_in(0x61) & ~3)); }
