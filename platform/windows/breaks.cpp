// Breaks and exit: the console's break handler and its hold, the close
// events, and the layer's own steps of the program's end.
#include "windows_layer.h"

namespace windows_layer {

// Whether Ctrl-C and Ctrl-Break are held from HOLD_BREAKS on, and whether
// one came since.  The handler runs on a thread of its own.
volatile LONG holding_breaks = 0;
volatile LONG break_held = 0;

// The events that end the program however the handler answers: Windows
// ends the process as soon as the handler returns (or after its own wait,
// 5 seconds for a closed console).
bool is_closing_event(DWORD event) {
    return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

// Ends the program as Windows's own handler of Ctrl-C does (Wine's ends it
// with status 0), after giving the console back.  While breaks are held,
// the walk ends after the member in hand: for a Ctrl-C the handler returns
// at once; for a console closed, a logoff or a shutdown it does not return
// (that would end the process there and then), but gives the walk at most
// CLOSING_WAIT_MS to stop and write out its lines, which ends the process
// from the walk's own thread, and ends it itself only after that.
BOOL WINAPI on_console_break(DWORD event) {
    enum { CLOSING_WAIT_MS = 4000 };
    if (holding_breaks != 0) {
        InterlockedExchange(&break_held, 1);
        if (!is_closing_event(event)) {
            return TRUE;
        }
        KERNEL32(Sleep)(CLOSING_WAIT_MS);
    }
    give_console_back_for_good();
    KERNEL32(ExitProcess)(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
}

void catch_console_breaks() { KERNEL32(SetConsoleCtrlHandler)(on_console_break, TRUE); }

}  // namespace windows_layer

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
