// The marker structure of JPEG files, walked before any decoding: where a
// picture ends, whether it is whole, and the two application segments that make
// a JPEG a stereo file: the multi-picture index of an MPO (APP2 "MPF") and the
// stereo descriptor of a JPS (APP3 "_JPSJPS_"). Pure functions over bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class JpegWalk {
    kOk,
    kTruncated,  // the bytes end before the end-of-image marker
    kCorrupt,    // a marker or segment length that no JPEG has
};

struct JpegLayout {
    size_t end = 0;  // one past the end-of-image marker
    // The MP index of the first APP2 "MPF" segment: where its byte-order field
    // starts (the origin of the index's offsets) and how many bytes follow.
    bool hasMpf = false;
    size_t mpfStart = 0;
    size_t mpfLength = 0;
    bool hasJps = false;  // an APP3 segment opens with "_JPSJPS_"
};

// Walks the segments of the JPEG at data[0..size): start-of-image, segments by
// their lengths, entropy-coded data up to the next marker, until end-of-image.
// Bytes after the end-of-image marker are not looked at (an MPO keeps its next
// pictures there). *why says what is corrupt.
JpegWalk WalkJpeg(const uint8_t* data, size_t size, JpegLayout* layout, std::string* why);

// One picture of a multi-picture file, by absolute file position.
struct MpoPicture {
    uint64_t offset = 0;
    uint64_t size = 0;
    uint32_t attribute = 0;  // the individual image attribute: flags and type code
};

// True for the MP type codes of multi-frame pictures (panorama, disparity,
// multi-angle), as opposed to thumbnails and undefined extra pictures such as
// the gain maps some cameras append to an ordinary photograph.
bool IsMultiFramePicture(uint32_t attribute);

enum class MpfIndex {
    kOk,
    kCorrupt,     // the index contradicts itself or its segment
    kOnePicture,  // fewer than two pictures: no stereo pair
};

// Reads the first two entries of the MP index whose byte-order field is at
// data[mpfStart] with mpfLength bytes of segment behind it. The first picture
// starts at file offset 0 by definition; the others are counted from mpfStart.
// The pictures' ends are not checked against the file here.
MpfIndex ReadMpfPair(const uint8_t* data, size_t mpfStart, size_t mpfLength, MpoPicture* left,
                     MpoPicture* right, std::string* why);
