// Breaks and exit: the layer's own steps of the program's end.
#include "windows_layer.h"

using namespace windows_layer;

// Ends the program as the console's Ctrl-C does, with STATUS_CONTROL_C_EXIT.
// A Ctrl-C read as a key in key mode reached no program on the console, so
// it is sent to all of them now, as the console would have sent it (a batch
// file's cmd.exe then asks whether to stop), and the console's own ending
// of this program is waited for a while; a held one has reached them
// already.
void LAYER_END_BY_BREAK() {
    enum { CONSOLE_ENDING_WAIT_MS = 2000 };
    InterlockedExchange(&holding_breaks, 0);
    if (break_held == 0 && input_is_console && GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        Sleep(CONSOLE_ENDING_WAIT_MS);
    }
    KERNEL32(ExitProcess)(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

void HOLD_BREAKS() { InterlockedExchange(&holding_breaks, 1); }

bool LAYER_BREAK_HELD() { return break_held != 0; }

void LAYER_LEAVE_CONSOLE() { restore_console(); }

void LAYER_EXIT(int status) { KERNEL32(ExitProcess)(static_cast<UINT>(status)); }
