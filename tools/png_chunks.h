// The chunk structure of PNG files, walked before decoding: the decoder does
// not check chunk checksums and reads a cut file's missing bytes as zeros, so a
// damaged or truncated file is told apart here. A pure function over bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class PngWalk {
    kOk,
    kTruncated,  // the bytes end before the IEND chunk
    kCorrupt,    // a wrong signature, a first chunk other than IHDR, a bad checksum
};

// Walks signature and chunks up to IEND, checking every chunk's CRC-32.
// *why says what is corrupt.
PngWalk WalkPng(const uint8_t* data, size_t size, std::string* why);

// True when data begins with the eight bytes of the PNG signature.
bool HasPngSignature(const uint8_t* data, size_t size);
