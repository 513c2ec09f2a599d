// Bounded copies into the fixed text buffers of the viewer state. Every text
// that lands in a fixed buffer goes through here.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

// Copies at most size - 1 bytes of src and always terminates dst. Returns 1
// when src fit whole, 0 when it was cut. A null src gives the empty text.
inline int CopyText(char* dst, size_t size, const char* src) {
    if (size == 0) return 0;
    if (src == nullptr) {
        dst[0] = '\0';
        return 1;
    }
    size_t n = 0;
    while (n + 1 < size && src[n] != '\0') ++n;
    std::memmove(dst, src, n);
    dst[n] = '\0';
    return src[n] == '\0' ? 1 : 0;
}

// Copies at most `length` bytes of src (which need not be terminated there) and
// at most size - 1 in all, and terminates dst.
inline void CopyTextPart(char* dst, size_t size, const char* src, size_t length) {
    if (size == 0) return;
    const size_t n = length < size - 1 ? length : size - 1;
    std::memmove(dst, src, n);
    dst[n] = '\0';
}

// The length of src, looking at no more than `limit` bytes: for texts in blocks
// that may lack their terminator.
inline size_t BoundedLength(const char* src, size_t limit) {
    size_t n = 0;
    while (n < limit && src[n] != '\0') ++n;
    return n;
}

template <size_t N>
int CopyText(char (&dst)[N], const char* src) {
    return CopyText(dst, N, src);
}

// True when text ends with suffix, told apart without regard to ASCII case;
// suffix is in lower case (a file type such as ".png").
bool EndsWithNoCase(const std::string& text, const char* suffix);

// Leading white space, an optional sign, then decimal digits up to the first
// other character; no digits gives 0. Saturates at the 32-bit limits instead
// of overflowing, so hostile settings and files cannot cause undefined results.
int ParseDecimal(const char* text);
