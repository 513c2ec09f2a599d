#include "favorites/favorites_file.h"

#include "unit/favorites_model.h"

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

using favorites_model::Entry;
using favorites_model::ModelEntry;
using favorites_model::Pieces;
using favorites_model::WriteBack;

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
            const int hasEntry =
                ReadFavoriteEntry(path_.c_str(), i, address, sizeof address, params);
            EXPECT_EQ(hasName, hasEntry) << "index " << i;
            if (hasName == 0 || hasEntry == 0) break;
            entries.push_back({name, address, params});
        }
        std::vector<std::string> names;
        if (ReadFavoriteNames(path_.c_str(), &names)) {
            EXPECT_EQ(names.size(), entries.size());
            for (size_t i = 0; i < names.size() && i < entries.size(); ++i) {
                EXPECT_EQ(names[i], entries[i].name) << "index " << i;
            }
        }
        return entries;
    }

    void ExpectEntries(const std::vector<Entry>& expected, const char* what) const {
        const std::vector<Entry> got = ReadAll();
        ASSERT_EQ(got.size(), expected.size()) << what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].name, expected[i].name) << what << ", entry " << i;
            EXPECT_EQ(got[i].address, expected[i].address.substr(0, 255))
                << what << ", entry " << i;
            EXPECT_EQ(got[i].params, expected[i].params) << what << ", entry " << i;
        }
    }

    // The file holds the model's list: every name through the one-pass reader,
    // every entry through the model's own splitting of the file's bytes.
    void ExpectList(const favorites_model::ListModel& model, const std::string& what) const {
        const std::vector<Entry> expected = model.Entries();
        std::vector<std::string> names;
        ASSERT_TRUE(ReadFavoriteNames(path_.c_str(), &names)) << what;
        ASSERT_EQ(names.size(), expected.size()) << what;
        std::vector<Entry> inFile;
        for (const std::string& piece : Pieces(ReadRaw(path_))) inFile.push_back(ModelEntry(piece));
        ASSERT_EQ(inFile.size(), expected.size()) << what;
        for (size_t e = 0; e < expected.size(); ++e) {
            ASSERT_EQ(names[e], expected[e].name) << what << ", entry " << e;
            ASSERT_TRUE(inFile[e] == expected[e]) << what << ", entry " << e;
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
    ASSERT_EQ(AppendFavorite(path_.c_str(), "Stereo", "http://x/s.html", "1,0,0"),
              Result::kWritten);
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
        {"600 characters are two entries",
         x600 + "\r\n",
         {{x600.substr(0, 511), "", ""}, {std::string(89, 'x') + "\n", "", ""}}},
        {"line end fills the piece", y510 + "\r\n", {{y510 + "\n", "", ""}}},
        {"line end starts the next piece",
         z511 + "\r\nn\ta\r\n",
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
        {"Ctrl-Z does not end the file",
         "a\tb\x1a\tc\r\n\x1a",
         {{"a", "b\x1a", "c\n"}, {"\x1a", "", ""}}},
        {"NUL hides the rest of its piece only",
         std::string(nulRaw, sizeof nulRaw - 1),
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

TEST_F(FavoritesFileTest, AppendRefusesWhatWouldNotReadBackAsTyped) {
    // Two tabs and the line end leave 508 characters for the three fields.
    using R = FavoriteRefusal;
    const std::string n200(200, 'n');
    const std::string a200(200, 'a');
    const std::string p108(108, 'p');
    const std::string p109(109, 'p');
    struct Case {
        const char* what;
        std::string name, address, params;
        FavoriteRefusal refusal;
    };
    const Case cases[] = {
        {"exactly one piece", n200, a200, p108, R::kNone},
        {"one character too long", n200, a200, p109, R::kTooLong},
        {"the longest address GO opens", "n", std::string(255, 'a'), "", R::kNone},
        {"an address GO would cut", "n", std::string(256, 'a'), "", R::kAddressTooLong},
        {"the longest dialog texts", std::string(255, 'n'), std::string(511, 'a'),
         std::string(255, 'p'), R::kAddressTooLong},
        {"empty address", "name", "", "1", R::kNoAddress},
        {"empty name takes the address, which then no longer fits", "", std::string(255, 'a'),
         std::string(2, 'p'), R::kTooLong},
        {"line end in the name", "na\nme", "http://a", "", R::kLineEnd},
        {"line end in the address", "name", "http://a\r", "", R::kLineEnd},
        {"line end in the parameters", "name", "http://a", "1,2\n", R::kLineEnd},
        // A pasted tab would read back as a field separator: the rest of the
        // name would become the address and the address the parameters.
        {"tab in the name", "My\tPage", "http://a", "1,2", R::kTab},
        {"tab in the address", "name", "http://a\t/b", "", R::kTab},
        {"tab in the parameters", "name", "http://a", "1,\t2", R::kTab},
        {"tab before a line end", "na\tme\n", "http://a", "", R::kTab},
    };
    for (const Case& c : cases) {
        WriteRaw(path_, "first\thttp://f\t\r\n");
        const Result result =
            AppendFavorite(path_.c_str(), c.name.c_str(), c.address.c_str(), c.params.c_str());
        EXPECT_EQ(CheckFavoriteEntry(c.name.c_str(), c.address.c_str(), c.params.c_str()),
                  c.refusal)
            << c.what;
        EXPECT_EQ(FavoriteEntryAcceptable(c.name.c_str(), c.address.c_str(), c.params.c_str()),
                  c.refusal == R::kNone)
            << c.what;
        if (c.refusal == R::kNone) {
            EXPECT_EQ(result, Result::kWritten) << c.what;
            ExpectEntries({{"first", "http://f", "\n"}, {c.name, c.address, c.params + "\n"}},
                          c.what);
        } else {
            EXPECT_EQ(result, Result::kRefused) << c.what;
            EXPECT_EQ(ReadRaw(path_), "first\thttp://f\t\r\n") << c.what;
        }
    }
}

TEST_F(FavoritesFileTest, EveryRefusalSaysWhy) {
    using R = FavoriteRefusal;
    EXPECT_STREQ(FavoriteRefusalText(R::kNone), "");
    const struct {
        FavoriteRefusal refusal;
        const char* word;
    } cases[] = {
        {R::kNoAddress, "no address"}, {R::kTab, "tab"},     {R::kLineEnd, "line end"},
        {R::kAddressTooLong, "255"},   {R::kTooLong, "508"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(std::string(FavoriteRefusalText(c.refusal)).find(c.word), std::string::npos)
            << c.word;
    }
}

// The property the list keeps: after adds with hostile texts, each entry reads
// back exactly as typed, or the add was refused and the file is unchanged; no
// entry of the file, hand-edited ones included, is lost, moved or altered.
TEST_F(FavoritesFileTest, HostileTextsReadBackAsTypedOrAreRefused) {
    std::vector<std::string> texts = {"",
                                      "plain",
                                      "tab\tinside",
                                      "\tleading tab",
                                      "trailing tab\t",
                                      "cr\rinside",
                                      "lf\ninside",
                                      "crlf\r\n",
                                      "ctrl-z\x1a inside",
                                      "\x1a",
                                      "non-ASCII \xe9\xe8\xff\x80 bytes",
                                      "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18"};
    for (size_t length : {199, 200, 201, 254, 255, 256, 511, 512}) {
        texts.push_back(std::string(length, 'x'));
        texts.push_back(std::string(length - 1, '\xe4') + "\x1a");
    }
    // Hand-edited starts: a last line without its line end, one whose last
    // piece fills the read exactly, a line cut into pieces, a lone CR at the end.
    const std::string starts[] = {
        "",
        "a\tu\tp\r\n",
        "last\tu\tp",
        std::string(511, 'w'),
        std::string(600, 'v') + "\r\nnext\tu\tp",
        std::string(510, 'c') + "\r",
        "a\tu\tp\r",
    };
    int added = 0;
    for (const std::string& start : starts) {
        WriteRaw(path_, start);
        favorites_model::ListModel model(start);
        for (size_t i = 0; i < texts.size(); ++i) {
            // Every text as name, as address and as parameters, against
            // neighbours that vary with it.
            const std::string& name = texts[i];
            const std::string& address = i % 3 == 0 ? texts[i] : texts[(i * 7 + 1) % texts.size()];
            const std::string& params = texts[(i * 5 + 2) % texts.size()];
            for (int turn = 0; turn < 3; ++turn) {
                const std::string fields[3][3] = {
                    {name, "http://a/", "1,2"}, {"n", address, ""}, {"n", "http://p/", params}};
                const std::string& n = fields[turn][0];
                const std::string& a = fields[turn][1];
                const std::string& p = fields[turn][2];
                const std::string label = "start " + std::to_string(start.size()) + ", text " +
                                          std::to_string(i) + ", turn " + std::to_string(turn);
                const std::string before = ReadRaw(path_);
                const Result result =
                    AppendFavorite(path_.c_str(), n.c_str(), a.c_str(), p.c_str());
                if (result == Result::kRefused) {
                    EXPECT_NE(CheckFavoriteEntry(n.c_str(), a.c_str(), p.c_str()),
                              FavoriteRefusal::kNone)
                        << label;
                    ASSERT_EQ(ReadRaw(path_), before) << label;
                    continue;
                }
                ASSERT_EQ(result, Result::kWritten) << label;
                ++added;
                model.Add(n, a, p);
                ExpectList(model, label);
                const Entry typed = favorites_model::ListModel::Typed(n, a, p);
                char readAddress[256];
                char readParams[kFavoriteFieldSize];
                const int last = static_cast<int>(model.size()) - 1;
                ASSERT_EQ(ReadFavoriteEntry(path_.c_str(), last, readAddress, sizeof readAddress,
                                            readParams),
                          1);
                ASSERT_EQ(std::string(readAddress), typed.address) << label;
                ASSERT_EQ(std::string(readParams), typed.params) << label;
            }
            // Now and then a delete in between, which must keep the rest.
            if (i % 4 == 3 && model.size() > 1) {
                const long index = static_cast<long>(i % model.size());
                ASSERT_EQ(DeleteFavorite(path_.c_str(), static_cast<int>(index)), Result::kWritten);
                model.Delete(index);
                ExpectList(model, "delete " + std::to_string(index));
            }
        }
    }
    // The table must exercise both sides of the property.
    EXPECT_GT(added, 50);
}

TEST_F(FavoritesFileTest, AddAfterALastPieceOfExactly511CharactersAddsOneEntry) {
    // The reader cuts a hand-edited last line of 511 characters without a line
    // end as a whole piece; a line end written before the new entry would read
    // as an empty entry of its own and move every later index.
    for (const std::string& last : {std::string(511, 'x'), std::string(1022, 'y'),
                                    std::string(510, 'z') + "\r", "n\t" + std::string(509, 'u')}) {
        WriteRaw(path_, "first\thttp://f\t\r\n" + last);
        ASSERT_EQ(AppendFavorite(path_.c_str(), "new", "http://n/", "1"), Result::kWritten);
        std::vector<Entry> expected = {{"first", "http://f", "\n"}};
        for (const std::string& piece : Pieces(last)) expected.push_back(ModelEntry(piece));
        expected.push_back({"new", "http://n/", "1\n"});
        ExpectEntries(expected, last.substr(0, 3).c_str());
        EXPECT_EQ(ReadRaw(path_), "first\thttp://f\t\r\n" + last + "new\thttp://n/\t1\r\n");
    }
}

TEST_F(FavoritesFileTest, TheNamesOfTheWholeListInOnePass) {
    std::vector<std::string> names = {"keep"};
    EXPECT_FALSE(ReadFavoriteNames(path_.c_str(), &names));
    EXPECT_EQ(names, std::vector<std::string>{"keep"});
    WriteRaw(path_, "");
    EXPECT_TRUE(ReadFavoriteNames(path_.c_str(), &names));
    EXPECT_TRUE(names.empty());
    // Names across the reader's 64 kB block boundaries, with a CR LF split by one.
    std::string raw;
    std::vector<std::string> expected;
    for (int i = 0; raw.size() < 200000; ++i) {
        const std::string name =
            "n" + std::to_string(i) + std::string(static_cast<size_t>(i % 97), 'x');
        raw += name + "\thttp://a/\t1\r\n";
        expected.push_back(name);
    }
    WriteRaw(path_, raw);
    ASSERT_TRUE(ReadFavoriteNames(path_.c_str(), &names));
    EXPECT_EQ(names, expected);
}

TEST_F(FavoritesFileTest, DeleteReportsTheLinesTheListDoesNotShowAsWritten) {
    using P = FavoriteLineProblem;
    const std::string ok = "ok\thttp://a\t1,2\r\n";
    const struct {
        const char* what;
        std::string line;
        FavoriteLineProblem problem;
    } cases[] = {
        {"an ordinary line", "n\thttp://b\t1\r\n", P::kNone},
        {"no parameters, no line end", "n\thttp://b", P::kNone},
        {"tab runs", "\t\tn\t\thttp://b\t\t1\r\n", P::kNone},
        {"510 characters and the line end", std::string(510, 'l') + "\r\n", P::kNone},
        {"511 characters and the line end", std::string(511, 'l') + "\r\n", P::kLongerThanAnEntry},
        {"600 characters", std::string(600, 'l') + "\r\n", P::kLongerThanAnEntry},
        {"a tab in the name", "My\tPage\thttp://b\t1\r\n", P::kExtraFields},
        {"an address of 255", "n\t" + std::string(255, 'a') + "\t1\r\n", P::kNone},
        {"an address of 255 and the line end", "n\t" + std::string(255, 'a') + "\r\n", P::kNone},
        {"an address of 256", "n\t" + std::string(256, 'a') + "\t1\r\n", P::kAddressTooLong},
    };
    for (const auto& c : cases) {
        WriteRaw(path_, "gone\tx\t\r\n" + ok + c.line);
        const std::vector<std::string> pieces = Pieces(ok + c.line);
        FavoriteFileReport report;
        report.problemLines = 99;
        ASSERT_EQ(DeleteFavorite(path_.c_str(), 0, &report), Result::kWritten) << c.what;
        // The line is copied as it stands, never normalised.
        EXPECT_EQ(ReadRaw(path_), WriteBack(pieces)) << c.what;
        const std::string text = FormatFavoriteReport(report);
        if (c.problem == P::kNone) {
            EXPECT_EQ(report.problemLines, 0) << c.what;
            EXPECT_EQ(text, "") << c.what;
        } else {
            EXPECT_EQ(report.problemLines, 1) << c.what;
            EXPECT_EQ(report.lines[0], 2) << c.what;
            EXPECT_EQ(report.problems[0], c.problem) << c.what;
            EXPECT_NE(text.find("1 line that"), std::string::npos) << text;
            EXPECT_NE(text.find("\nline 2: "), std::string::npos) << text;
        }
    }
    // Many at once: the first five are listed, the count is complete.
    std::string raw;
    for (int i = 0; i < 8; ++i) raw += ok + std::string(700, 'L') + "\r\n";
    WriteRaw(path_, raw);
    FavoriteFileReport report;
    ASSERT_EQ(DeleteFavorite(path_.c_str(), 100, &report), Result::kWritten);
    EXPECT_EQ(report.problemLines, 8);
    EXPECT_EQ(report.lines[4], 10);
    const std::string text = FormatFavoriteReport(report);
    EXPECT_EQ(text.substr(0, 27), "The favorites file has 8 li");
    EXPECT_NE(text.find("line 10: longer than 511"), std::string::npos) << text;
    EXPECT_EQ(text.find("line 12:"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 4), "\n...");
}

TEST_F(FavoritesFileTest, ATemporaryFileThatCannotReplaceTheListLeavesItAlone) {
    // The new list is complete before it replaces the old: a failure to
    // create it leaves the old file in place and nothing else behind.
    const std::string raw = "a\tu\t1\r\nb\tv\t\r\n";
    WriteRaw(path_, raw);
    FailFavoriteCreationAfter(1);
    FavoriteFileReport report;
    EXPECT_EQ(DeleteFavorite(path_.c_str(), 0, &report), Result::kCannotMakeFile);
    EXPECT_EQ(ReadRaw(path_), raw);
    EXPECT_FALSE(Exists(tmp_));
    // A ".tmp" that is a folder cannot be written: the same.
    fs::create_directories(tmp_);
    EXPECT_EQ(DeleteFavorite(path_.c_str(), 0), Result::kUnchanged);
    EXPECT_EQ(ReadRaw(path_), raw);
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
        {-1, a + b + l1 + l2 + c}, {0, b + l1 + l2 + c},
        {1, a + l1 + l2 + c},      {2, a + b + l2 + c},
        {3, a + b + l1 + c},       {4, a + b + l1 + l2},
        {5, a + b + l1 + l2 + c},  {INT_MAX, a + b + l1 + l2 + c},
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
