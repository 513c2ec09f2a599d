// Replacing a file by another in one step, so that a reader finds either the
// old file or the complete new one, never a part.
#pragma once

// Moves `source` over `target`, replacing it. True on success; on failure both
// files stay as they were.
bool ReplaceFileWith(const char* source, const char* target);
