// The favorites file: one entry per line, name TAB address TAB parameters,
// CR LF line ends, editable by hand. The Win32 layer passes g_state.favoritesPath
// and turns a failed result into the "Can not make a favorite file!" box.
//
// The file is read through pieces of at most 511 characters, up to and
// including the line end; every piece is one entry, so a line longer than a
// piece lists as several entries and indices agree between the operations.
//
// The file is opened in binary mode and the Windows text-mode translation is
// done here, so that the same bytes give the same entries on every platform:
// - CR LF reads as one '\n' and '\n' is written as CR LF; a lone LF is also a
//   line end, a lone CR is an ordinary character.
// - A Ctrl-Z (0x1A) byte is an ordinary character. The C runtime of Windows
//   would end the file there, which would hide every entry behind it, also the
//   ones appended later.
// - A NUL byte ends the visible text of its piece (names and fields are C
//   texts), but the piece still runs to its line end, and deleting another
//   entry copies it byte for byte.
#pragma once

#include <cstddef>

constexpr size_t kFavoritePieceSize = 512;  // one read: at most 511 characters
constexpr size_t kFavoriteFieldSize = 512;  // name and parameter buffers

enum class FavoriteFileResult {
    kWritten,         // appended, or deleted and the file rewritten
    kUnchanged,       // delete: no file, or a stale ".tmp" blocks it (silent)
    kCannotMakeFile,  // the file could not be created or rewritten
    kRefused,         // append: the entry would not read back as one entry
};

// 1 when entry `index` exists, with its name (the text before its first tab,
// leading tabs skipped; the whole piece, line end included, when it holds no
// tab). 0 at the end of the list; when the file cannot be opened the buffer is
// left as it was, otherwise it is emptied.
int ReadFavoriteName(const char* path, int index, char (&name)[kFavoriteFieldSize]);

// 1 when entry `index` exists. Its second tab-separated field goes to the
// address, cut to addressSize (terminator included), the third to the
// parameters; a missing field gives the empty text. When the file cannot be
// opened both buffers are left as they were, otherwise they are emptied first.
int ReadFavoriteEntry(const char* path, int index, char* address, size_t addressSize,
                      char (&params)[kFavoriteFieldSize]);

// Appends "name TAB address TAB params" and a line end. An empty name is
// written as the address, so the entry lists under its address instead of
// shifting its fields. Refused, before anything is written: an empty address
// (its parameters would read back as the address), a line end in any field,
// and an entry longer than one piece (it would read back as several entries).
// When the file does not end with a line end (edited by hand), one is written
// first so the new entry does not run into the last one.
FavoriteFileResult AppendFavorite(const char* path, const char* name, const char* address,
                                  const char* params);

// Rewrites the file without entry `index` (an index beyond the list rewrites it
// unchanged). The old file is first renamed to path + ".tmp"; when that fails
// (no file, or a ".tmp" already exists) nothing changes: kUnchanged. When the
// new file cannot be made or written, the old file is put back from the ".tmp"
// (it stays there if even that fails): kCannotMakeFile.
FavoriteFileResult DeleteFavorite(const char* path, int index);

// Whether AppendFavorite would write these fields rather than refuse them, for
// a dialog that wants to say so before it closes.
bool FavoriteEntryAcceptable(const char* name, const char* address, const char* params);

// Field splitting shared by the file and the parameter text: `separator` is
// the only separator, a run of them counts as one and leading ones are
// skipped. Returns the start of the next field and its length, or nullptr when
// the text has no more fields; `cursor` moves past the field.
const char* NextFavoriteField(const char*& cursor, char separator, size_t* length);

// Test hook: make the creation of the favorites file that comes `countdown`
// creations from now fail (1 = the next one). 0 switches the hook off.
void FailFavoriteCreationAfter(int countdown);
