#include "favorites/favorites_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "favorites/file_replace.h"

namespace {

constexpr size_t kPieceChars = kFavoritePieceSize - 1;

int g_failCreationCountdown = 0;

// Every creation of the favorites file goes through here, so tests can make
// one fail: as root, permissions cannot.
std::FILE* CreateFavoriteFile(const char* path, const char* mode) {
    if (g_failCreationCountdown > 0 && --g_failCreationCountdown == 0) return nullptr;
    return std::fopen(path, mode);
}

// Reads the file in pieces through a buffer of its own: a list of 100,000
// entries is read in one pass of block reads, not a library call per byte.
class PieceReader {
   public:
    explicit PieceReader(std::FILE* file) : file_(file), buffer_(1 << 16) {}

    // The next piece: at most 511 characters, up to and including the line
    // end. Returns its length, 0 at the end of the file; the piece is terminated.
    size_t Next(char (&piece)[kFavoritePieceSize]) {
        size_t length = 0;
        while (length < kPieceChars) {
            const int c = NextTextChar();
            if (c == EOF) break;
            piece[length++] = static_cast<char>(c);
            if (c == '\n') break;
        }
        piece[length] = '\0';
        return length;
    }

    bool failed() const { return std::ferror(file_) != 0; }

   private:
    int Peek() {
        if (next_ == end_) {
            next_ = 0;
            end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
            if (end_ == 0) return EOF;
        }
        return buffer_[next_];
    }

    int Get() {
        const int c = Peek();
        if (c != EOF) ++next_;
        return c;
    }

    // One character of the text as the Windows C runtime's text mode delivers
    // it, except that Ctrl-Z is not the end of the file.
    int NextTextChar() {
        const int c = Get();
        if (c != '\r' || Peek() != '\n') return c;
        ++next_;
        return '\n';
    }

    std::FILE* file_;
    std::vector<unsigned char> buffer_;
    size_t next_ = 0;
    size_t end_ = 0;
};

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

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File OpenForReading(const char* path) {
    return File(path != nullptr ? std::fopen(path, "rb") : nullptr);
}

// Piece number `index` of the file at `path`: -1 when the file cannot be
// opened, otherwise 1 when the piece exists and 0 when the list ends first.
// A 64-bit count, so a huge file of empty lines cannot overflow it.
int ReadPieceOfFile(const char* path, int index, char (&piece)[kFavoritePieceSize]) {
    File file = OpenForReading(path);
    if (!file) return -1;
    PieceReader reader(file.get());
    for (int64_t number = 0; reader.Next(piece) != 0; ++number) {
        if (number == index) return 1;
    }
    return 0;
}

// The name of a piece: its first tab-separated field.
const char* NameOfPiece(const char* piece, size_t* length) {
    const char* cursor = piece;
    return NextFavoriteField(cursor, '\t', length);
}

// Whether the file's last piece lacks a line end yet leaves room for one; a
// missing file or an empty one needs none.
bool LastPieceNeedsLineEnd(const char* path) {
    File file = OpenForReading(path);
    if (!file) return false;
    PieceReader reader(file.get());
    char piece[kFavoritePieceSize];
    size_t last = 0;
    bool lineEnd = true;
    for (size_t length; (length = reader.Next(piece)) != 0;) {
        last = length;
        lineEnd = piece[length - 1] == '\n';
    }
    return !lineEnd && last < kPieceChars;
}

bool HoldsLineEnd(const char* text) {
    return std::strpbrk(text, "\r\n") != nullptr;
}

const char* OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

const char* ProblemText(FavoriteLineProblem problem) {
    switch (problem) {
        case FavoriteLineProblem::kNone:
            break;
        case FavoriteLineProblem::kLongerThanAnEntry:
            return "longer than 511 characters, listed as several entries";
        case FavoriteLineProblem::kExtraFields:
            return "more than three tab-separated fields, the rest is not read";
        case FavoriteLineProblem::kAddressTooLong:
            return "an address longer than 255 characters, opened cut";
    }
    return "";
}

// Follows the pieces copied by a rewrite line by line and notes the lines
// that have a problem.
class LineChecker {
   public:
    explicit LineChecker(FavoriteFileReport* report) : report_(report) {}

    void Add(const char* piece, size_t length) {
        if (report_ == nullptr) return;
        if (pieces_ == 0) first_.assign(piece, length);
        ++pieces_;
        if (piece[length - 1] == '\n') EndLine();
    }

    void EndLine() {
        if (report_ == nullptr || pieces_ == 0) return;
        ++line_;
        const FavoriteLineProblem problem = CheckFavoriteLine(first_, pieces_);
        if (problem != FavoriteLineProblem::kNone) {
            if (report_->problemLines < FavoriteFileReport::kListed) {
                report_->lines[report_->problemLines] = line_;
                report_->problems[report_->problemLines] = problem;
            }
            ++report_->problemLines;
        }
        pieces_ = 0;
    }

   private:
    FavoriteFileReport* report_;
    std::string first_;  // the line's first piece
    int pieces_ = 0;
    int64_t line_ = 0;
};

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
    size_t length = 0;
    if (const char* field = NameOfPiece(piece, &length)) {
        CopyTextPart(name, sizeof name, field, length);
    }
    return 1;
}

bool ReadFavoriteNames(const char* path, std::vector<std::string>* names) {
    File file = OpenForReading(path);
    if (!file) return false;
    names->clear();
    PieceReader reader(file.get());
    char piece[kFavoritePieceSize];
    while (reader.Next(piece) != 0) {
        size_t length = 0;
        const char* field = NameOfPiece(piece, &length);
        names->emplace_back(field != nullptr ? field : "", field != nullptr ? length : 0);
    }
    return true;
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

FavoriteRefusal CheckFavoriteEntry(const char* name, const char* address, const char* params) {
    address = OrEmpty(address);
    params = OrEmpty(params);
    name = OrEmpty(name);
    if (name[0] == '\0') name = address;
    if (address[0] == '\0') return FavoriteRefusal::kNoAddress;
    const char* fields[] = {name, address, params};
    for (const char* field : fields) {
        if (std::strchr(field, '\t') != nullptr) return FavoriteRefusal::kTab;
    }
    for (const char* field : fields) {
        if (HoldsLineEnd(field)) return FavoriteRefusal::kLineEnd;
    }
    if (std::strlen(address) > kFavoriteMaxAddress) return FavoriteRefusal::kAddressTooLong;
    // Two tabs and the line end, which reads back as one character.
    const size_t length = std::strlen(name) + std::strlen(address) + std::strlen(params) + 3;
    return length <= kPieceChars ? FavoriteRefusal::kNone : FavoriteRefusal::kTooLong;
}

const char* FavoriteRefusalText(FavoriteRefusal refusal) {
    switch (refusal) {
        case FavoriteRefusal::kNone:
            break;
        case FavoriteRefusal::kNoAddress:
            return "This entry has no address.";
        case FavoriteRefusal::kTab:
            return "A name, address or parameter text cannot hold a tab: the favorites file "
                   "separates its fields with tabs.";
        case FavoriteRefusal::kLineEnd:
            return "A name, address or parameter text cannot hold a line end: the favorites "
                   "file keeps one entry per line.";
        case FavoriteRefusal::kAddressTooLong:
            return "The address is longer than 255 characters, more than GO can open.";
        case FavoriteRefusal::kTooLong:
            return "This entry is too long: name, address and parameters together may have "
                   "508 characters.";
    }
    return "";
}

bool FavoriteEntryAcceptable(const char* name, const char* address, const char* params) {
    return CheckFavoriteEntry(name, address, params) == FavoriteRefusal::kNone;
}

FavoriteFileResult AppendFavorite(const char* path, const char* name, const char* address,
                                  const char* params) {
    if (!FavoriteEntryAcceptable(name, address, params)) return FavoriteFileResult::kRefused;
    if (path == nullptr) return FavoriteFileResult::kCannotMakeFile;
    address = OrEmpty(address);
    params = OrEmpty(params);
    name = OrEmpty(name);
    if (name[0] == '\0') name = address;

    const bool lineEndFirst = LastPieceNeedsLineEnd(path);
    std::FILE* file = CreateFavoriteFile(path, "ab");
    if (file == nullptr) return FavoriteFileResult::kCannotMakeFile;
    bool ok = !lineEndFirst || WriteText(file, "\n");
    ok = ok && WriteText(file, name) && WriteText(file, "\t") && WriteText(file, address) &&
         WriteText(file, "\t") && WriteText(file, params) && WriteText(file, "\n");
    if (std::fclose(file) != 0) ok = false;
    return ok ? FavoriteFileResult::kWritten : FavoriteFileResult::kCannotMakeFile;
}

FavoriteLineProblem CheckFavoriteLine(const std::string& line, int pieces) {
    if (pieces > 1) return FavoriteLineProblem::kLongerThanAnEntry;
    const std::string visible = line.substr(0, line.find('\0'));
    const char* cursor = visible.c_str();
    size_t length = 0;
    int fields = 0;
    while (const char* field = NextFavoriteField(cursor, '\t', &length)) {
        ++fields;
        if (fields == 2 && length - (field[length - 1] == '\n' ? 1 : 0) > kFavoriteMaxAddress) {
            return FavoriteLineProblem::kAddressTooLong;
        }
    }
    return fields > 3 ? FavoriteLineProblem::kExtraFields : FavoriteLineProblem::kNone;
}

std::string FormatFavoriteReport(const FavoriteFileReport& report) {
    if (report.problemLines == 0) return "";
    std::string text = "The favorites file has " + std::to_string(report.problemLines) +
                       (report.problemLines == 1 ? " line" : " lines") +
                       " that the list does not show as written; they were kept unchanged:";
    const int64_t listed = report.problemLines < FavoriteFileReport::kListed
                               ? report.problemLines
                               : FavoriteFileReport::kListed;
    for (int64_t i = 0; i < listed; ++i) {
        text +=
            "\nline " + std::to_string(report.lines[i]) + ": " + ProblemText(report.problems[i]);
    }
    if (report.problemLines > listed) text += "\n...";
    return text;
}

FavoriteFileResult DeleteFavorite(const char* path, int index, FavoriteFileReport* report) {
    if (path == nullptr) return FavoriteFileResult::kUnchanged;
    const std::string temporary = std::string(path) + ".tmp";
    std::error_code error;
    if (std::filesystem::exists(temporary, error)) return FavoriteFileResult::kUnchanged;
    File in = OpenForReading(path);
    if (!in) {
        // No file is an empty list; one that is there but cannot be read (a
        // folder of that name, under Windows) is a failure the user hears of.
        return std::filesystem::exists(path, error) ? FavoriteFileResult::kCannotMakeFile
                                                    : FavoriteFileResult::kUnchanged;
    }

    std::FILE* out = CreateFavoriteFile(temporary.c_str(), "wb");
    if (out == nullptr) return FavoriteFileResult::kCannotMakeFile;
    if (report != nullptr) *report = FavoriteFileReport{};
    LineChecker checker(report);
    PieceReader reader(in.get());
    char piece[kFavoritePieceSize];
    size_t length = 0;
    bool ok = true;
    for (int64_t number = 0; ok && (length = reader.Next(piece)) != 0; ++number) {
        if (number == index) continue;
        ok = WriteTextChars(out, piece, length);
        checker.Add(piece, length);
    }
    checker.EndLine();
    if (reader.failed()) ok = false;
    in.reset();
    if (std::fclose(out) != 0) ok = false;
    // Only a complete new list replaces the old one.
    if (!ok || !ReplaceFileWith(temporary.c_str(), path)) {
        std::remove(temporary.c_str());
        if (report != nullptr) *report = FavoriteFileReport{};
        return FavoriteFileResult::kCannotMakeFile;
    }
    return FavoriteFileResult::kWritten;
}

void FailFavoriteCreationAfter(int countdown) {
    g_failCreationCountdown = countdown > 0 ? countdown : 0;
}
