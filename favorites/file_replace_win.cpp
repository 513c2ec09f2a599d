#include <windows.h>

#include "favorites/file_replace.h"

// The C runtime's rename refuses an existing target; MoveFileEx replaces it,
// and write-through returns only once the move is on the disk.
bool ReplaceFileWith(const char* source, const char* target) {
    return MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
