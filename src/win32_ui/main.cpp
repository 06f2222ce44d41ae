// The entry of Quarnel.exe: the program (program.h) with the elevation query
// of the process token.
#include <windows.h>

#include "platform/win32_elevation.h"
#include "win32_ui/program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
    return RunProgram(showCommand, quarnel::ProcessIsElevated);
}
