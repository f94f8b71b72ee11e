// The screen: the video BIOS's text mode, its clear in the attribute.
#include "dos_layer.h"

namespace dos_layer {

enum { SCREEN_ROWS = 25, COLOUR_TEXT_80x25 = 3 };

uint8_t screen_columns = 80;
uint8_t screen_page = 0;
uint8_t text_attribute = 7;

bool is_standard_text_mode(uint8_t mode) { return mode <= 3 || mode == 7; }

// Switches a display that is not in a 40- or 80-column text mode to 80x25
// colour text, and learns its width and page.
void set_up_screen() {
    REGISTERS r = {0x0F00, 0, 0, 0};
    video_bios(r);
    if (!is_standard_text_mode(static_cast<uint8_t>(r.ax & 0x7F))) {
        REGISTERS set = {COLOUR_TEXT_80x25, 0, 0, 0};
        video_bios(set);
        r = {0x0F00, 0, 0, 0};
        video_bios(r);
    }
    screen_columns = static_cast<uint8_t>((r.ax >> 8) & 0xFF);
    screen_page = static_cast<uint8_t>((r.bx >> 8) & 0xFF);
}

}  // namespace dos_layer

using namespace dos_layer;

void TEXTATTR(int attribute) { text_attribute = static_cast<uint8_t>(attribute); }

void CLRSCR() {
    FLUSH_OUTPUT();
    REGISTERS scroll = {0x0600, static_cast<uint16_t>(text_attribute << 8), 0,
                        static_cast<uint16_t>(((SCREEN_ROWS - 1) << 8) | (screen_columns - 1))};
    video_bios(scroll);
    REGISTERS home = {0x0200, static_cast<uint16_t>(screen_page << 8), 0, 0};
    video_bios(home);
}
