// Reading and writing the picture files people keep stereo pairs in: BMP, PNG,
// JPEG, and the two stereo JPEG kinds, MPO (a multi-picture file: left and right
// picture one after the other) and JPS (one side-by-side picture, right eye
// first). The format is told by the file's content, never by its name. PNG and
// JPEG go through stb_image; BMP through the BMP reader beside this one.
#pragma once

#include <cstdint>
#include <string>

#include "base/dib_image.h"

enum class PictureFormat { kBmp, kPng, kJpeg, kMpo, kJps };

// "BMP", "PNG", "JPEG", "MPO", "JPS".
const char* PictureFormatName(PictureFormat format);

// The largest picture the readers decode: a DibImage side holds 16 bits, and
// 256 Mpixels (768 MB of pixels) is far beyond any photograph.
constexpr uint64_t kMaxPictureSide = 65535;
constexpr uint64_t kMaxPicturePixels = uint64_t{256} << 20;

// Why a picture of these sides may not be decoded, or "" when it may.
std::string PictureSizeProblem(uint64_t width, uint64_t height);

// Why a whole file of `bytes` bytes cannot hold a picture of these sides, or ""
// when it can. Checked before decoding, so that a few hostile bytes declaring a
// huge picture cost neither gigabytes nor minutes: the decoders read missing
// data as zeros and would fill the whole declared picture.
// - JPEG: a Huffman-coded scan spends at least one bit on every 8 x 8 block of
//   the full-resolution component (two in a baseline scan), so a file holds at
//   most 8 blocks a byte; twice that is allowed.
// - PNG: deflate expands its data at most 1032-fold, and the filtered rows of
//   `bitsPerPixel` bits need a filter byte each.
std::string JpegCodedSizeProblem(uint64_t width, uint64_t height, uint64_t bytes);
std::string PngCodedSizeProblem(uint64_t width, uint64_t height, uint64_t bitsPerPixel,
                                uint64_t bytes);

// A JPS holds the right eye's picture in its left half.
inline bool HasRightEyeFirst(PictureFormat format) {
    return format == PictureFormat::kJps;
}

// Reads a picture as one frame: an MPO's left and right pictures side by side,
// left first, as a captured page with the pair would hold them. On success
// returns true with *image a new image owned by the caller and *format what the
// file held; on failure *image is nullptr and *problem names what is wrong
// ("missing", "truncated PNG", "corrupt JPEG: ...", "too large: ...").
// Sizes are checked from the headers before any pixel block is allocated.
bool ReadPictureFile(const char* path, DibImage* image, PictureFormat* format,
                     std::string* problem);

// The output format by the name's extension (.bmp, .png, .jpg, .jpeg, in any
// case); false for any other name.
bool PictureFormatForOutput(const std::string& path, PictureFormat* format);

// Writes the image as BMP, PNG or JPEG (quality 95) by the name's extension.
// Nothing is left behind on failure; *problem says why it failed.
bool WritePictureFile(const char* path, DibImage image, std::string* problem);
