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
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kFavoritePieceSize = 512;  // one read: at most 511 characters
constexpr size_t kFavoriteFieldSize = 512;  // name and parameter buffers
// GO reads the address into requestedUrl (256 bytes); a longer one would be
// navigated to cut.
constexpr size_t kFavoriteMaxAddress = 255;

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

// Every entry's name, in order, as ReadFavoriteName gives them, from one pass
// over the file. False when the file cannot be opened (names left as they were).
bool ReadFavoriteNames(const char* path, std::vector<std::string>* names);

// Why an entry cannot be added as it stands: each of these would read back
// different from what was typed.
enum class FavoriteRefusal {
    kNone,
    kNoAddress,       // the parameters would read back as the address
    kTab,             // the tab would split the field
    kLineEnd,         // the line end would split the entry
    kAddressTooLong,  // longer than kFavoriteMaxAddress: GO would cut it
    kTooLong,         // longer than one piece: it would list as several entries
};

// The first reason, in the order of the enum, why AppendFavorite refuses these
// fields (null texts count as empty, an empty name is the address).
FavoriteRefusal CheckFavoriteEntry(const char* name, const char* address, const char* params);

// The sentence that tells the user why, for the add dialog's message box.
const char* FavoriteRefusalText(FavoriteRefusal refusal);

// Whether AppendFavorite would write these fields rather than refuse them.
bool FavoriteEntryAcceptable(const char* name, const char* address, const char* params);

// Appends "name TAB address TAB params" and a line end, or refuses, before
// anything is written, whatever CheckFavoriteEntry refuses. An empty name is
// written as the address, so the entry lists under its address instead of
// shifting its fields. When the file's last piece has no line end (edited by
// hand) and is shorter than a whole piece, a line end is written first so the
// new entry does not run into it; after a whole piece the reader starts a new
// entry anyway, and a line end there would read as an extra empty entry.
FavoriteFileResult AppendFavorite(const char* path, const char* name, const char* address,
                                  const char* params);

// Lines of the file that the readers do not show as they are written. They are
// copied unchanged when the file is rewritten, and the user is told.
enum class FavoriteLineProblem {
    kNone,
    kLongerThanAnEntry,  // lists as several entries
    kExtraFields,        // more than three tab-separated fields: the rest is ignored
    kAddressTooLong,     // GO cuts the address to kFavoriteMaxAddress characters
};

struct FavoriteFileReport {
    static constexpr int kListed = 5;
    int64_t problemLines = 0;     // how many lines have a problem
    int64_t lines[kListed] = {};  // the first ones, counted from 1
    FavoriteLineProblem problems[kListed] = {};
};

// What the readers make of one line, given the pieces it was read as (the last
// one with its line end, if it has one).
FavoriteLineProblem CheckFavoriteLine(const std::string& line, int pieces);

// The report as the message box shows it; empty when no line has a problem.
std::string FormatFavoriteReport(const FavoriteFileReport& report);

// Rewrites the file without entry `index` (an index beyond the list rewrites it
// unchanged), every other entry as the readers saw it. The new list is written
// to path + ".tmp" and replaces the old file only once it is complete, so a
// failure at any point leaves the old file as it was. No file, or a ".tmp"
// already there (left by an interrupted rewrite, and perhaps the user's only
// copy): kUnchanged. The new file cannot be made or written: kCannotMakeFile.
// When `report` is given it lists the lines that kept a problem.
FavoriteFileResult DeleteFavorite(const char* path, int index,
                                  FavoriteFileReport* report = nullptr);

// Field splitting shared by the file and the parameter text: `separator` is
// the only separator, a run of them counts as one and leading ones are
// skipped. Returns the start of the next field and its length, or nullptr when
// the text has no more fields; `cursor` moves past the field.
const char* NextFavoriteField(const char*& cursor, char separator, size_t* length);

// Test hook: make the creation of the favorites file that comes `countdown`
// creations from now fail (1 = the next one). 0 switches the hook off.
void FailFavoriteCreationAfter(int countdown);
