#include "favorites/favorites_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Result = FavoriteFileResult;

struct Entry {
    std::string name;
    std::string address;
    std::string params;
};

// An independent model of the file: translate the whole text at once, cut it
// into pieces, split each piece with string operations.
std::string Translate(const std::string& raw) {
    std::string text;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        text += raw[i];
    }
    return text;
}

std::vector<std::string> Pieces(const std::string& raw) {
    const std::string text = Translate(raw);
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        if (end - start > 511) end = start + 511;
        pieces.push_back(text.substr(start, end - start));
        start = end;
    }
    return pieces;
}

std::vector<std::string> Fields(const std::string& piece) {
    const std::string visible = piece.substr(0, piece.find('\0'));
    std::vector<std::string> fields;
    size_t i = 0;
    while (i < visible.size()) {
        if (visible[i] == '\t') {
            ++i;
            continue;
        }
        const size_t end = std::min(visible.find('\t', i), visible.size());
        fields.push_back(visible.substr(i, end - i));
        i = end;
    }
    return fields;
}

Entry ModelEntry(const std::string& piece) {
    const std::vector<std::string> f = Fields(piece);
    Entry e;
    if (f.size() > 0) e.name = f[0];
    if (f.size() > 1) e.address = f[1];
    if (f.size() > 2) e.params = f[2];
    return e;
}

std::string WriteBack(const std::vector<std::string>& pieces) {
    std::string raw;
    for (const std::string& piece : pieces) {
        for (char c : piece) {
            if (c == '\n') raw += '\r';
            raw += c;
        }
    }
    return raw;
}

class FavoritesFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("tarven_fav_" + std::string(info->name()) + "_" +
                                            std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
        path_ = (dir_ / "fvtarven.txt").string();
        tmp_ = path_ + ".tmp";
    }
    void TearDown() override {
        FailFavoriteCreationAfter(0);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static void WriteRaw(const std::string& path, const std::string& bytes) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    static std::string ReadRaw(const std::string& path) {
        std::string bytes;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr) return "<absent>";
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes += static_cast<char>(c);
        std::fclose(f);
        return bytes;
    }
    static bool Exists(const std::string& path) {
        std::error_code ec;
        return fs::exists(path, ec);
    }

    // Every entry through both readers, which must agree on the count.
    std::vector<Entry> ReadAll() const {
        std::vector<Entry> entries;
        for (int i = 0; i < 100000; ++i) {
            char name[kFavoriteFieldSize];
            char address[256];
            char params[kFavoriteFieldSize];
            const int hasName = ReadFavoriteName(path_.c_str(), i, name);
            const int hasEntry = ReadFavoriteEntry(path_.c_str(), i, address, sizeof address, params);
            EXPECT_EQ(hasName, hasEntry) << "index " << i;
            if (hasName == 0 || hasEntry == 0) break;
            entries.push_back({name, address, params});
        }
        return entries;
    }

    void ExpectEntries(const std::vector<Entry>& expected, const char* what) const {
        const std::vector<Entry> got = ReadAll();
        ASSERT_EQ(got.size(), expected.size()) << what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, expected[i].name) << what << ", entry " << i;
            EXPECT_EQ(got[i].address, expected[i].address.substr(0, 255)) << what << ", entry " << i;
            EXPECT_EQ(got[i].params, expected[i].params) << what << ", entry " << i;
        }
    }

    fs::path dir_;
    std::string path_;
    std::string tmp_;
};

TEST_F(FavoritesFileTest, NoFileIsAnEmptyListAndDeleteDoesNothing) {
    char name[kFavoriteFieldSize] = "keep";
    char address[256] = "keep address";
    char params[kFavoriteFieldSize] = "keep params";
    EXPECT_EQ(ReadFavoriteName(path_.c_str(), 0, name), 0);
    EXPECT_EQ(ReadFavoriteEntry(path_.c_str(), 0, address, sizeof address, params), 0);
    EXPECT_STREQ(name, "keep");
    EXPECT_STREQ(address, "keep address");
    EXPECT_STREQ(params, "keep params");

    EXPECT_EQ(DeleteFavorite(path_.c_str(), 0), Result::kUnchanged);
    EXPECT_FALSE(Exists(path_));
    EXPECT_FALSE(Exists(tmp_));

    EXPECT_EQ(AppendFavorite(path_.c_str(), "Name", "http://a/", "1,2"), Result::kWritten);
    EXPECT_EQ(ReadRaw(path_), "Name\thttp://a/\t1,2\r\n");
}

TEST_F(FavoritesFileTest, AppendWritesCrLfAndReadsBack) {
    ASSERT_EQ(AppendFavorite(path_.c_str(), "Stereo", "http://x/s.html", "1,0,0"), Result::kWritten);
    ASSERT_EQ(AppendFavorite(path_.c_str(), "Plain", "http://x/p.html", ""), Result::kWritten);
    ASSERT_EQ(AppendFavorite(path_.c_str(), "", "http://x/untitled", ""), Result::kWritten);
    EXPECT_EQ(ReadRaw(path_),
              "Stereo\thttp://x/s.html\t1,0,0\r\n"
              "Plain\thttp://x/p.html\t\r\n"
              "http://x/untitled\thttp://x/untitled\t\r\n");
    // Without parameters the line end alone comes back as the parameters.
    ExpectEntries({{"Stereo", "http://x/s.html", "1,0,0\n"},
                   {"Plain", "http://x/p.html", "\n"},
                   {"http://x/untitled", "http://x/untitled", "\n"}},
                  "appended");
}

TEST_F(FavoritesFileTest, HandWrittenFilesReadAsPieces) {
    const std::string x600(600, 'x');
    const std::string y510(510, 'y');
    const std::string z511(511, 'z');
    const char nulRaw[] = "a\0x\tb\tc\r\nd\te\tf\r\n";
    struct Case {
        const char* what;
        std::string raw;
        std::vector<Entry> expected;
    };
    const Case cases[] = {
        {"empty file", "", {}},
        {"600 characters are two entries", x600 + "\r\n",
         {{x600.substr(0, 511), "", ""}, {std::string(89, 'x') + "\n", "", ""}}},
        {"line end fills the piece", y510 + "\r\n", {{y510 + "\n", "", ""}}},
        {"line end starts the next piece", z511 + "\r\nn\ta\r\n",
         {{z511, "", ""}, {"\n", "", ""}, {"n", "a\n", ""}}},
        {"no parameters", "name\thttp://a\r\n", {{"name", "http://a\n", ""}}},
        {"empty name shifts the fields", "\thttp://a\t1,2\r\n", {{"http://a", "1,2\n", ""}}},
        {"empty address shifts the fields", "n\t\t1,2\r\n", {{"n", "1,2\n", ""}}},
        {"tab runs are one separator", "\t\tn\t\t\ta\t\tp\tmore\r\n", {{"n", "a", "p"}}},
        {"only tabs", "\t\t\r\n", {{"\n", "", ""}}},
        {"lone LF ends a line", "a\tb\tc\nd\te\tf\n", {{"a", "b", "c\n"}, {"d", "e", "f\n"}}},
        {"lone CR is a character", "a\tb\tc\rd\te\tf\r\n", {{"a", "b", "c\rd"}}},
        {"CR CR LF", "a\tb\tc\r\r\n", {{"a", "b", "c\r\n"}}},
        {"CR at the end of the file", "a\tb\tc\r", {{"a", "b", "c\r"}}},
        {"no line end at the end", "a\tb\tc", {{"a", "b", "c"}}},
        {"Ctrl-Z does not end the file", "a\tb\x1a\tc\r\n\x1a",
         {{"a", "b\x1a", "c\n"}, {"\x1a", "", ""}}},
        {"NUL hides the rest of its piece only", std::string(nulRaw, sizeof nulRaw - 1),
         {{"a", "", ""}, {"d", "e", "f\n"}}},
    };
    for (const Case& c : cases) {
        WriteRaw(path_, c.raw);
        ExpectEntries(c.expected, c.what);
    }
}

TEST_F(FavoritesFileTest, LongAddressIsCutToItsBuffer) {
    const std::string address(300, 'u');
    WriteRaw(path_, "n\t" + address + "\t1,2\r\n");
    char buffer[300];
    std::memset(buffer, '#', sizeof buffer);
    char params[kFavoriteFieldSize];
    ASSERT_EQ(ReadFavoriteEntry(path_.c_str(), 0, buffer, 256, params), 1);
    EXPECT_EQ(std::string(buffer), address.substr(0, 255));
    for (size_t i = 256; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << i;
    EXPECT_STREQ(params, "1,2\n");
    // A zero-sized address buffer is left alone, the parameters still arrive.
    char none[1] = {'#'};
    ASSERT_EQ(ReadFavoriteEntry(path_.c_str(), 0, none, 0, params), 1);
    EXPECT_EQ(none[0], '#');
}

TEST_F(FavoritesFileTest, AppendRefusesWhatWouldNotReadBackAsOneEntry) {
    // Two tabs and the line end leave 508 characters for the three fields.
    const std::string n100(100, 'n');
    const std::string a300(300, 'a');
    const std::string p108(108, 'p');
    const std::string p109(109, 'p');
    struct Case {
        const char* what;
        std::string name, address, params;
        bool written;
    };
    const Case cases[] = {
        {"exactly one piece", n100, a300, p108, true},
        {"one character too long", n100, a300, p109, false},
        {"the longest dialog texts", std::string(255, 'n'), std::string(511, 'a'),
         std::string(255, 'p'), false},
        {"empty address", "name", "", "1", false},
        {"empty name takes the address, which then no longer fits", "", std::string(300, 'a'),
         "", false},
        {"line end in the name", "na\nme", "http://a", "", false},
        {"line end in the address", "name", "http://a\r", "", false},
        {"line end in the parameters", "name", "http://a", "1,2\n", false},
    };
    for (const Case& c : cases) {
        WriteRaw(path_, "first\thttp://f\t\r\n");
        const Result result = AppendFavorite(path_.c_str(), c.name.c_str(), c.address.c_str(),
                                             c.params.c_str());
        EXPECT_EQ(FavoriteEntryAcceptable(c.name.c_str(), c.address.c_str(), c.params.c_str()),
                  c.written)
            << c.what;
        if (c.written) {
            EXPECT_EQ(result, Result::kWritten) << c.what;
            ExpectEntries({{"first", "http://f", "\n"}, {c.name, c.address, c.params + "\n"}},
                          c.what);
        } else {
            EXPECT_EQ(result, Result::kRefused) << c.what;
            EXPECT_EQ(ReadRaw(path_), "first\thttp://f\t\r\n") << c.what;
        }
    }
}

TEST_F(FavoritesFileTest, AppendStartsANewLineAfterAHandEditedLastLine) {
    const struct {
        const char* raw;
        const char* after;
    } cases[] = {
        {"a\tb\tc", "a\tb\tc\r\nn\tu\tp\r\n"},
        {"a\tb\tc\r", "a\tb\tc\r\r\nn\tu\tp\r\n"},
        {"a\tb\tc\n", "a\tb\tc\nn\tu\tp\r\n"},
        {"a\tb\tc\r\n", "a\tb\tc\r\nn\tu\tp\r\n"},
        {"", "n\tu\tp\r\n"},
    };
    for (const auto& c : cases) {
        WriteRaw(path_, c.raw);
        ASSERT_EQ(AppendFavorite(path_.c_str(), "n", "u", "p"), Result::kWritten);
        EXPECT_EQ(ReadRaw(path_), c.after) << c.raw;
        EXPECT_EQ(ReadAll().back().name, "n") << c.raw;
    }
}

TEST_F(FavoritesFileTest, AppendReportsAFileThatCannotBeMade) {
    // As root permissions stop nothing, but no file can live below a file.
    const std::string blocker = (dir_ / "not_a_dir").string();
    WriteRaw(blocker, "x");
    const std::string below = (dir_ / "not_a_dir" / "fvtarven.txt").string();
    EXPECT_EQ(AppendFavorite(below.c_str(), "n", "u", "p"), Result::kCannotMakeFile);
    EXPECT_EQ(ReadRaw(blocker), "x");

    FailFavoriteCreationAfter(1);
    EXPECT_EQ(AppendFavorite(path_.c_str(), "n", "u", "p"), Result::kCannotMakeFile);
    EXPECT_FALSE(Exists(path_));
    EXPECT_EQ(AppendFavorite(path_.c_str(), "n", "u", "p"), Result::kWritten);
}

TEST_F(FavoritesFileTest, DeleteRewritesWithoutTheEntry) {
    const std::string longLine(600, 'L');
    const std::string raw = "a\tu1\tp1\r\nb\tu2\t\r\n" + longLine + "\r\nc\tu3\t1\n";
    // Pieces: a, b, 511 L's, 89 L's with the line end, c (its lone LF becomes CR LF).
    const std::string a = "a\tu1\tp1\r\n", b = "b\tu2\t\r\n", c = "c\tu3\t1\r\n";
    const std::string l1(511, 'L');
    const std::string l2 = std::string(89, 'L') + "\r\n";
    const struct {
        int index;
        std::string after;
    } cases[] = {
        {-1, a + b + l1 + l2 + c},    {0, b + l1 + l2 + c},        {1, a + l1 + l2 + c},
        {2, a + b + l2 + c},          {3, a + b + l1 + c},         {4, a + b + l1 + l2},
        {5, a + b + l1 + l2 + c},     {INT_MAX, a + b + l1 + l2 + c},
    };
    for (const auto& cs : cases) {
        WriteRaw(path_, raw);
        EXPECT_EQ(DeleteFavorite(path_.c_str(), cs.index), Result::kWritten) << cs.index;
        EXPECT_EQ(ReadRaw(path_), cs.after) << cs.index;
        EXPECT_FALSE(Exists(tmp_)) << cs.index;
    }
}

TEST_F(FavoritesFileTest, StaleTemporaryFileBlocksEveryDeletion) {
    WriteRaw(path_, "a\tu\t\r\nb\tv\t\r\n");
    WriteRaw(tmp_, "old");
    for (int index : {0, 1, 5}) {
        EXPECT_EQ(DeleteFavorite(path_.c_str(), index), Result::kUnchanged);
        EXPECT_EQ(ReadRaw(path_), "a\tu\t\r\nb\tv\t\r\n");
        EXPECT_EQ(ReadRaw(tmp_), "old");
    }
}

TEST_F(FavoritesFileTest, FailedRecreationKeepsTheOldList) {
    const std::string raw = "a\tu\t1\r\nb\tv\t\r\n";
    WriteRaw(path_, raw);
    FailFavoriteCreationAfter(1);
    EXPECT_EQ(DeleteFavorite(path_.c_str(), 0), Result::kCannotMakeFile);
    EXPECT_EQ(ReadRaw(path_), raw);
    EXPECT_FALSE(Exists(tmp_));
    // The next deletion is not blocked by anything left behind.
    EXPECT_EQ(DeleteFavorite(path_.c_str(), 0), Result::kWritten);
    EXPECT_EQ(ReadRaw(path_), "b\tv\t\r\n");
}

TEST_F(FavoritesFileTest, DeleteOfADirectoryNamedLikeTheFileChangesNothing) {
    // The rename may move the directory aside, but nothing can be read from
    // it, so it is put back.
    fs::create_directories(path_);
    EXPECT_EQ(DeleteFavorite(path_.c_str(), 0), Result::kCannotMakeFile);
    EXPECT_TRUE(fs::is_directory(path_));
    EXPECT_FALSE(Exists(tmp_));
    char name[kFavoriteFieldSize] = "keep";
    EXPECT_EQ(ReadFavoriteName(path_.c_str(), 0, name), 0);
}

// Hostile files: random bytes weighted towards the characters that matter,
// long runs, NULs and huge line counts. Every reader, the delete and the
// append must agree with the model, and ASan watches the buffers.
TEST_F(FavoritesFileTest, RandomFilesAgreeWithTheModel) {
    std::mt19937 rng(20240607);
    const char alphabet[] = {'a', 'b', '\t', '\t', '\r', '\n', '\n', '\x1a', '\0', '\xff', ','};
    for (int round = 0; round < 80; ++round) {
        std::string raw;
        const int chunks = static_cast<int>(rng() % 30);
        for (int i = 0; i < chunks; ++i) {
            const char c = alphabet[rng() % sizeof alphabet];
            // Long runs make long lines; a long run of line ends would only
            // make the quadratic reading slow.
            const bool longRun = c != '\n' && rng() % 4 == 0;
            const size_t run = longRun ? rng() % 1200 : 1 + rng() % 3;
            raw.append(run, c);
        }
        WriteRaw(path_, raw);
        const std::vector<std::string> pieces = Pieces(raw);
        std::vector<Entry> expected;
        for (const std::string& piece : pieces) expected.push_back(ModelEntry(piece));
        ExpectEntries(expected, "random file");

        const int count = static_cast<int>(pieces.size());
        const int index = static_cast<int>(rng() % static_cast<unsigned>(count + 2)) - 1;
        std::vector<std::string> kept;
        for (int i = 0; i < count; ++i) {
            if (i != index) kept.push_back(pieces[static_cast<size_t>(i)]);
        }
        ASSERT_EQ(DeleteFavorite(path_.c_str(), index), Result::kWritten) << round;
        ASSERT_EQ(ReadRaw(path_), WriteBack(kept)) << round << " index " << index;

        const std::string before = ReadRaw(path_);
        ASSERT_EQ(AppendFavorite(path_.c_str(), "n", "u", "1"), Result::kWritten);
        const std::vector<Entry> after = ReadAll();
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after.back().name, "n") << round;
        EXPECT_EQ(after.back().address, "u") << round;
        EXPECT_EQ(after.back().params, "1\n") << round;
        EXPECT_EQ(ReadRaw(path_).compare(0, before.size(), before), 0) << round;
    }
}

TEST_F(FavoritesFileTest, FieldSplittingTable) {
    const struct {
        const char* text;
        char separator;
        std::vector<std::string> fields;
    } cases[] = {
        {"", ',', {}},
        {",,,", ',', {}},
        {"1,5,-3", ',', {"1", "5", "-3"}},
        {",,1,,,5,", ',', {"1", "5"}},
        {"a\tb", ',', {"a\tb"}},
        {"\t\ta\t\tb\n", '\t', {"a", "b\n"}},
        {"abc", '\0', {"abc"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        const char* cursor = c.text;
        size_t length = 0;
        while (const char* field = NextFavoriteField(cursor, c.separator, &length)) {
            got.emplace_back(field, length);
            ASSERT_LT(got.size(), 100u);
        }
        EXPECT_EQ(got, c.fields) << c.text;
    }
}

}  // namespace
