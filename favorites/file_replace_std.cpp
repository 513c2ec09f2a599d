#include "favorites/file_replace.h"

#include <cstdio>

// POSIX rename replaces the target atomically.
bool ReplaceFileWith(const char* source, const char* target) {
    return std::rename(source, target) == 0;
}
