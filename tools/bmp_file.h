// Reading and writing DibImages as .bmp files, so that the imaging pipeline can
// be run on saved frames. Portable: plain stdio in binary mode.
#pragma once

#include "base/dib_image.h"

enum BmpStatus {
    kBmpOk = 0,
    kBmpMissing,      // the file cannot be opened
    kBmpNotBmp,       // no "BM" signature, or headers that contradict themselves
    kBmpUnsupported,  // a BMP, but not uncompressed 24-bit or 32-bit
    kBmpTruncated,    // the file ends before its headers or pixel rows do
    kBmpTooLarge,     // a side above 65535, or more pixels than an image may hold
    kBmpWriteFailed,  // the output cannot be created or written
};

// Reads uncompressed 24-bit (bottom-up or top-down) and 32-bit (BI_RGB, or
// BI_BITFIELDS with the standard masks) files. On success *out is a new image
// owned by the caller, stored row 0 being the bottom line of the picture; on
// failure *out is nullptr. Sizes are checked against the file's length before
// anything is allocated, so a hostile header cannot ask for a huge block.
BmpStatus ReadBmpFile(const char* path, DibImage* out);

// Writes a standard 24-bit bottom-up file: the 14-byte file header, the image's
// 40-byte header and its rows (no slack). Height 0 is valid. A partly written
// file is removed.
BmpStatus WriteBmpFile(const char* path, DibImage image);

// "missing", "not a BMP", "unsupported format", "truncated", "too large",
// "cannot write" (and "ok").
const char* BmpStatusText(BmpStatus status);
