#pragma once
// The window system's beep as the sound of Beep(); called once by each
// program before its first window opens.

void InstallWindowBeep();
