// The "Save picture" command: the picture on show, taken when the command is
// given, written to a file chosen in the standard Save As dialog through WIC.
#pragma once

#include <windows.h>

// With no picture on show says so and opens no dialog. The capture timer keeps
// running while the dialog is open. A failed write is reported in a message box
// naming the file and the reason, and leaves no file behind.
void OnSavePicture(HWND mainWindow);
