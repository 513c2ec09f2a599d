// Writing a DibImage to a picture file through the Windows Imaging Component,
// which every Windows since XP SP3 has: PNG, JPEG or BMP by container format.
#pragma once

#include <windows.h>

#include "base/dib_image.h"

// Writes the image to `path` (created or replaced) in the container format
// (GUID_ContainerFormatPng, GUID_ContainerFormatJpeg, GUID_ContainerFormatBmp)
// as 24-bit BGR pixels, the image's own, so PNG and BMP hold them unchanged;
// a JPEG is written at `jpegQuality` (0..1). COM must be initialised on the
// calling thread. Returns S_OK or the HRESULT of the step that failed; a
// failure can leave a partial file behind, which the caller removes.
HRESULT WriteDibWithWic(const wchar_t* path, DibImage image, REFGUID containerFormat,
                        float jpegQuality);
