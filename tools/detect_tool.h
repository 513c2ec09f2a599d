// tarven-detect: runs the auto capture-area detection over saved frames, as
// the capture does while the mode is on, with clicks in the view in between.
#pragma once

#include <cstdio>

// argv[1..]: BMP frames and `click:X,Y` seed clicks, taken in order, starting
// as the mode does when it is switched on. After each frame prints
// "phase=P area=L,T,R,B seed=X,Y" to `out`. Returns 0 on success, 2 for a
// usage error or an unreadable frame (message on `err`), 3 when a frame yields
// no image.
int RunDetectTool(int argc, char** argv, FILE* out, FILE* err);
