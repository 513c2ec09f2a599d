#include "tools/compose_batch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "picture_fixtures.h"
#include "tools/bmp_file.h"
#include "tools/compose_tool.h"
#include "temp_folder_test.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;

struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

class ComposeBatchTest : public TempFolderTest {
   protected:
    ComposeBatchTest() : TempFolderTest("tarven_batch_") {}

    void SetUp() override {
        TempFolderTest::SetUp();
        fs::create_directories(dir_ / "in");
        outDir_ = (dir_ / "out").string();
        // Under Windows the folder is written with backslashes, and so are its files.
        sep_ = outDir_.find('\\') != std::string::npos ? "\\" : "/";
    }
    std::string In(const std::string& name) const { return (dir_ / "in" / name).string(); }

    std::string Save(const std::string& name, const Bytes& bytes) const {
        EXPECT_TRUE(fixtures::WriteFile(In(name), bytes));
        return In(name);
    }

    std::string SaveBmp(const std::string& name, int width, int height, uint32_t seed) const {
        DibImage image = fixtures::ToDib(fixtures::NoiseRgb(width, height, seed));
        EXPECT_EQ(WriteBmpFile(In(name).c_str(), image), kBmpOk);
        FreeDibImage(image);
        return In(name);
    }

    std::string Slurp(const std::string& path) const {
        const Bytes bytes = fixtures::ReadFile(path);
        return std::string(bytes.begin(), bytes.end());
    }

    ToolRun Run(std::vector<std::string> args) const {
        args.insert(args.begin(), "tarven-compose");
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        const std::string outPath = (dir_ / "stdout.txt").string();
        const std::string errPath = (dir_ / "stderr.txt").string();
        FILE* out = std::fopen(outPath.c_str(), "wb");
        FILE* err = std::fopen(errPath.c_str(), "wb");
        const int code = RunComposeTool(static_cast<int>(args.size()), argv.data(), out, err);
        std::fclose(out);
        std::fclose(err);
        return {code, Slurp(outPath), Slurp(errPath)};
    }

    // The single-file run's result, as the batch must write it.
    Bytes Single(const std::string& in, const std::string& ext) const {
        const std::string out = (dir_ / ("single" + ext)).string();
        EXPECT_EQ(Run({"--mode", "5", in, out}).exitCode, 0);
        Bytes bytes = fixtures::ReadFile(out);
        fs::remove(out);
        return bytes;
    }

    std::string outDir_;
    std::string sep_;
};

TEST_F(ComposeBatchTest, ConvertsEachFileReportsFailuresAndSumsUp) {
    const Bytes left = fixtures::EncodeJpeg(fixtures::NoiseRgb(16, 10, 1));
    const Bytes right = fixtures::EncodeJpeg(fixtures::NoiseRgb(16, 10, 2));
    const std::string a = SaveBmp("a.bmp", 30, 10, 3);
    const std::string bad = Save("bad.jpg", Bytes(left.begin(), left.end() - 30));
    const std::string pair = Save("pair.mpo", fixtures::MakeMpo(left, right).bytes);
    const std::string narrow = SaveBmp("narrow.bmp", 1, 10, 4);
    const std::string missing = In("missing.png");
    const ToolRun run = Run({"--mode", "5", "--out-dir", outDir_, a, bad, pair, narrow, missing});
    EXPECT_EQ(run.exitCode, kBatchSomeFailed);
    EXPECT_EQ(run.out, "1/5 " + a + " -> " + outDir_ + sep_ + "a.png\n" + "3/5 " + pair + " -> " +
                           outDir_ + sep_ + "pair.png\n" + "2 of 5 files written to " + outDir_ +
                           ", 3 failed\n");
    EXPECT_EQ(run.err, "2/5 " + bad + ": truncated JPEG; skipped\n" + "4/5 " + narrow +
                           ": no image: the frame is too narrow to hold a pair of images; "
                           "skipped\n" +
                           "5/5 " + missing + ": missing; skipped\n");
    EXPECT_EQ(fixtures::ReadFile(outDir_ + sep_ + "a.png"), Single(a, ".png"));
    EXPECT_EQ(fixtures::ReadFile(outDir_ + sep_ + "pair.png"), Single(pair, ".png"));
    for (const char* name : {"bad.png", "narrow.png", "missing.png"}) {
        EXPECT_FALSE(fs::exists(outDir_ + sep_ + name)) << name;
    }
}

TEST_F(ComposeBatchTest, ExistingOutputsAreKeptUnlessForced) {
    const std::string a = SaveBmp("a.bmp", 30, 10, 5);
    const std::string b = SaveBmp("b.bmp", 30, 10, 6);
    fs::create_directories(outDir_);
    const Bytes junk = {'o', 'l', 'd'};
    ASSERT_TRUE(fixtures::WriteFile(outDir_ + sep_ + "a.png", junk));

    ToolRun run = Run({"--mode", "5", "--out-dir", outDir_, a, b});
    EXPECT_EQ(run.exitCode, kBatchSomeFailed);
    EXPECT_EQ(run.err, "1/2 " + a + " -> " + outDir_ + sep_ +
                           "a.png: exists (--force replaces it); skipped\n");
    EXPECT_EQ(fixtures::ReadFile(outDir_ + sep_ + "a.png"), junk);
    EXPECT_EQ(fixtures::ReadFile(outDir_ + sep_ + "b.png"), Single(b, ".png"));

    run = Run({"--mode", "5", "--force", "--out-dir", outDir_, a, b});
    EXPECT_EQ(run.exitCode, kBatchAllWritten) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "1/2 " + a + " -> " + outDir_ + sep_ + "a.png\n2/2 " + b + " -> " + outDir_ +
                           sep_ + "b.png\n2 of 2 files written to " + outDir_ + ", 0 failed\n");
    EXPECT_EQ(fixtures::ReadFile(outDir_ + sep_ + "a.png"), Single(a, ".png"));
}

TEST_F(ComposeBatchTest, TwoInputsOfOneNameNeverOverwriteEachOther) {
    const std::string first = SaveBmp("same.bmp", 30, 10, 7);
    const std::string second =
        Save("same.png", fixtures::EncodePng(fixtures::NoiseRgb(30, 10, 8).pixels, 30, 10, 3));
    const ToolRun run = Run({"--mode", "5", "--force", "--out-dir", outDir_, first, second});
    EXPECT_EQ(run.exitCode, kBatchSomeFailed);
    EXPECT_EQ(run.err, "2/2 " + second + " -> " + outDir_ + sep_ +
                           "same.png: written from an earlier file of this run; skipped\n");
    EXPECT_EQ(fixtures::ReadFile(outDir_ + sep_ + "same.png"), Single(first, ".png"));
}

TEST_F(ComposeBatchTest, FormatFolderAndUsage) {
    const std::string a = SaveBmp("a.bmp", 30, 10, 9);
    const std::string nested = outDir_ + sep_ + "x/y";
    ToolRun run = Run({"--mode", "5", "--format", "JPG", "--out-dir", nested, a});
    EXPECT_EQ(run.exitCode, kBatchAllWritten) << run.err;
    EXPECT_EQ(fixtures::ReadFile(nested + "/a.jpg"), Single(a, ".jpg"));
    run = Run({"--mode", "5", "--format", "bmp", "--out-dir", nested, a});
    EXPECT_EQ(fixtures::ReadFile(nested + "/a.bmp"), Single(a, ".bmp"));

    const std::string file = In("a.bmp");
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    } cases[] = {
        {{"--out-dir", file + "/sub", a}, kBatchNoFolder, "cannot make the output folder"},
        {{"--out-dir", outDir_}, 2, "expected input files after the options"},
        {{"--format", "gif", "--out-dir", outDir_, a}, 2, "--format: png, jpg or bmp, not \"gif\""},
        {{"--force", a, In("x.png")}, 2, "--force and --format go with --out-dir"},
        {{"--format", "png", a, In("x.png")}, 2, "--force and --format go with --out-dir"},
        {{a, "--out-dir"}, 2, "--out-dir needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_FALSE(fs::exists(In("x.png")));
}

TEST(ComposeBatchNamesTest, OutputPathFromTheInputsName) {
    const struct {
        const char* dir;
        const char* input;
        const char* extension;
        const char* path;
    } cases[] = {
        {"out", "pair.mpo", ".png", "out/pair.png"},
        {"out/", "a/b/pair.JPS", ".jpg", "out/pair.jpg"},
        {"C:\\out\\", "C:\\in\\x.y.jpeg", ".bmp", "C:\\out\\x.y.bmp"},
        {"out", "in\\noext", ".png", "out/noext.png"},
        {"out", ".hidden", ".png", "out/.hidden.png"},
        {"out", "dir.d/file", ".png", "out/file.png"},
        {"C:\\out", "x.jpg", ".png", "C:\\out\\x.png"},
        {"C:/out", "x.jpg", ".png", "C:/out/x.png"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BatchOutputPath(c.dir, c.input, c.extension), c.path) << c.input;
    }
    EXPECT_STREQ(BatchExtension("png"), ".png");
    EXPECT_STREQ(BatchExtension("JPEG"), ".jpg");
    EXPECT_STREQ(BatchExtension("Bmp"), ".bmp");
    EXPECT_EQ(BatchExtension("gif"), nullptr);
    EXPECT_EQ(BatchExtension("pn"), nullptr);
    EXPECT_EQ(BatchExtension(nullptr), nullptr);
}

}  // namespace
