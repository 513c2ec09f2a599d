// tarven-compose: the viewer's imaging pipeline (zoom, crop, stereo mode) run
// on a saved frame.
//
//   tarven-compose [--mode N] [--dx N] [--dy N] [--zoom N] [--double-width]
//                  [--double-height] [--swap] IN OUT
//   tarven-compose [options] --out-dir DIR [--format png|jpg|bmp] [--force] IN...
//
// IN is a BMP, PNG, JPEG, MPO or JPS file, told by its content (an MPO's pair
// side by side; a JPS composed as if swapped, so --swap puts it back); OUT is
// written as BMP, PNG or JPEG by its extension.
//
// Defaults: mode 3, offsets 0, zoom 100, flags off. Exit codes: 0 written; 2
// usage error, unreadable input or unwritable output (the message names the
// file and the problem); 3 the pipeline yields no image (the message says why).
// Nothing is written unless the exit code is 0.
//
// With --out-dir every IN is composed into DIR/NAME.png (or the --format's
// extension), one progress line each; see compose_batch.h for its exit codes.
#pragma once

#include <cstdio>

int RunComposeTool(int argc, char** argv, FILE* out, FILE* err);
