#include "favorites/favorites_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/text.h"

namespace {

constexpr size_t kPieceChars = kFavoritePieceSize - 1;

int g_failCreationCountdown = 0;

// Every creation of the favorites file goes through here, so tests can make
// one fail: as root, permissions cannot.
std::FILE* CreateFavoriteFile(const char* path, const char* mode) {
    if (g_failCreationCountdown > 0 && --g_failCreationCountdown == 0) return nullptr;
    return std::fopen(path, mode);
}

// One character of the text as the Windows C runtime's text mode delivers it,
// except that Ctrl-Z is not the end of the file.
int NextTextChar(std::FILE* file) {
    const int c = std::getc(file);
    if (c != '\r') return c;
    const int next = std::getc(file);
    if (next == '\n') return '\n';
    if (next != EOF) std::ungetc(next, file);
    return '\r';
}

// The next piece: at most 511 characters, up to and including the line end.
// Returns its length, 0 at the end of the file; the piece is terminated.
size_t ReadPiece(std::FILE* file, char (&piece)[kFavoritePieceSize]) {
    size_t length = 0;
    while (length < kPieceChars) {
        const int c = NextTextChar(file);
        if (c == EOF) break;
        piece[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    piece[length] = '\0';
    return length;
}

// Reads pieces up to number `index`; 1 when it exists. A 64-bit count, so a
// huge file of empty lines cannot overflow it.
int ReadPieceAt(std::FILE* file, int index, char (&piece)[kFavoritePieceSize]) {
    for (int64_t number = 0; ReadPiece(file, piece) != 0; ++number) {
        if (number == index) return 1;
    }
    return 0;
}

bool WriteTextChars(std::FILE* file, const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (text[i] == '\n' && std::fputc('\r', file) == EOF) return false;
        if (std::fputc(static_cast<unsigned char>(text[i]), file) == EOF) return false;
    }
    return true;
}

bool WriteText(std::FILE* file, const char* text) {
    return WriteTextChars(file, text, std::strlen(text));
}

// Piece number `index` of the file at `path`: -1 when the file cannot be
// opened, otherwise 1 when the piece exists and 0 when the list ends first.
int ReadPieceOfFile(const char* path, int index, char (&piece)[kFavoritePieceSize]) {
    if (path == nullptr) return -1;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return -1;
    const int found = ReadPieceAt(file, index, piece);
    std::fclose(file);
    return found;
}

bool HoldsLineEnd(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// Puts the old list back after a failed rewrite. MoveFileA does not replace,
// so whatever was made of the new file goes first.
void RestoreFromTemporary(const char* path, const std::string& temporary) {
    std::remove(path);
    std::rename(temporary.c_str(), path);
}

}  // namespace

const char* NextFavoriteField(const char*& cursor, char separator, size_t* length) {
    const char* p = cursor;
    if (separator != '\0') {
        while (*p == separator) ++p;
    }
    if (*p == '\0') {
        cursor = p;
        return nullptr;
    }
    const char* begin = p;
    while (*p != '\0' && *p != separator) ++p;
    *length = static_cast<size_t>(p - begin);
    cursor = p;
    return begin;
}

int ReadFavoriteName(const char* path, int index, char (&name)[kFavoriteFieldSize]) {
    char piece[kFavoritePieceSize];
    const int found = ReadPieceOfFile(path, index, piece);
    if (found < 0) return 0;  // no file: the buffer stays as it was
    name[0] = '\0';
    if (found == 0) return 0;
    const char* cursor = piece;
    size_t length = 0;
    if (const char* field = NextFavoriteField(cursor, '\t', &length)) {
        CopyTextPart(name, sizeof name, field, length);
    }
    return 1;
}

int ReadFavoriteEntry(const char* path, int index, char* address, size_t addressSize,
                      char (&params)[kFavoriteFieldSize]) {
    if (address == nullptr) addressSize = 0;
    char piece[kFavoritePieceSize];
    const int found = ReadPieceOfFile(path, index, piece);
    if (found < 0) return 0;  // no file: both buffers stay as they were
    CopyTextPart(address, addressSize, "", 0);
    params[0] = '\0';
    if (found == 0) return 0;
    const char* cursor = piece;
    size_t length = 0;
    if (NextFavoriteField(cursor, '\t', &length) == nullptr) return 1;  // the name
    if (const char* field = NextFavoriteField(cursor, '\t', &length)) {
        CopyTextPart(address, addressSize, field, length);
    }
    if (const char* field = NextFavoriteField(cursor, '\t', &length)) {
        CopyTextPart(params, sizeof params, field, length);
    }
    return 1;
}

bool FavoriteEntryAcceptable(const char* name, const char* address, const char* params) {
    address = OrEmpty(address);
    params = OrEmpty(params);
    name = OrEmpty(name);
    if (name[0] == '\0') name = address;
    if (address[0] == '\0') return false;
    if (HoldsLineEnd(name) || HoldsLineEnd(address) || HoldsLineEnd(params)) return false;
    // Two tabs and the line end, which reads back as one character.
    const size_t length = std::strlen(name) + std::strlen(address) + std::strlen(params) + 3;
    return length <= kPieceChars;
}

FavoriteFileResult AppendFavorite(const char* path, const char* name, const char* address,
                                  const char* params) {
    if (!FavoriteEntryAcceptable(name, address, params)) return FavoriteFileResult::kRefused;
    if (path == nullptr) return FavoriteFileResult::kCannotMakeFile;
    address = OrEmpty(address);
    params = OrEmpty(params);
    name = OrEmpty(name);
    if (name[0] == '\0') name = address;

    std::FILE* file = CreateFavoriteFile(path, "a+b");
    if (file == nullptr) return FavoriteFileResult::kCannotMakeFile;
    bool ok = true;
    // A last line without its line end (edited by hand) would swallow the new
    // entry. An empty file fails the seek and needs nothing.
    if (std::fseek(file, -1, SEEK_END) == 0) {
        const int last = std::getc(file);
        ok = std::fseek(file, 0, SEEK_END) == 0;
        if (ok && last != '\n') ok = WriteText(file, "\n");
    }
    ok = ok && WriteText(file, name) && WriteText(file, "\t") && WriteText(file, address) &&
         WriteText(file, "\t") && WriteText(file, params) && WriteText(file, "\n");
    if (std::fclose(file) != 0) ok = false;
    return ok ? FavoriteFileResult::kWritten : FavoriteFileResult::kCannotMakeFile;
}

FavoriteFileResult DeleteFavorite(const char* path, int index) {
    if (path == nullptr) return FavoriteFileResult::kUnchanged;
    const std::string temporary = std::string(path) + ".tmp";
    // MoveFileA refuses to replace an existing file; POSIX rename would not.
    if (std::FILE* stale = std::fopen(temporary.c_str(), "rb")) {
        std::fclose(stale);
        return FavoriteFileResult::kUnchanged;
    }
    if (std::rename(path, temporary.c_str()) != 0) return FavoriteFileResult::kUnchanged;

    std::FILE* out = CreateFavoriteFile(path, "wb");
    if (out == nullptr) {
        std::rename(temporary.c_str(), path);
        return FavoriteFileResult::kCannotMakeFile;
    }
    std::FILE* in = std::fopen(temporary.c_str(), "rb");
    bool ok = in != nullptr;
    if (in != nullptr) {
        char piece[kFavoritePieceSize];
        size_t length = 0;
        for (int64_t number = 0; ok && (length = ReadPiece(in, piece)) != 0; ++number) {
            if (number != index) ok = WriteTextChars(out, piece, length);
        }
        if (std::ferror(in) != 0) ok = false;
        std::fclose(in);
    }
    if (std::fclose(out) != 0) ok = false;
    if (!ok) {
        RestoreFromTemporary(path, temporary);
        return FavoriteFileResult::kCannotMakeFile;
    }
    std::remove(temporary.c_str());
    return FavoriteFileResult::kWritten;
}

void FailFavoriteCreationAfter(int countdown) {
    g_failCreationCountdown = countdown > 0 ? countdown : 0;
}
