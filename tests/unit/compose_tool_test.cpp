#include "tools/compose_tool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "state/viewer_state.h"
#include "imaging/compose_driver.h"
#include "tools/bmp_file.h"
#include "temp_folder_test.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

class ComposeToolTest : public TempFolderTest {
   protected:
    ComposeToolTest() : TempFolderTest("tarven_compose_") {}

    void SetUp() override {
        TempFolderTest::SetUp();
        // The tool must leave the viewer's own settings alone.
        savedZoom_ = ZoomSettings{g_state.zoomPercent, g_state.doubleWidth, g_state.doubleHeight};
        savedSwap_ = g_state.swapEyes;
    }
    void TearDown() override {
        EXPECT_EQ(g_state.zoomPercent, savedZoom_.zoomPercent);
        EXPECT_EQ(g_state.doubleWidth, savedZoom_.doubleWidth);
        EXPECT_EQ(g_state.doubleHeight, savedZoom_.doubleHeight);
        EXPECT_EQ(g_state.swapEyes, savedSwap_);
        TempFolderTest::TearDown();
    }

    static std::string Slurp(FILE* f) {
        std::string text;
        std::rewind(f);
        int c;
        while ((c = std::fgetc(f)) != EOF) text.push_back(static_cast<char>(c));
        return text;
    }

    ToolRun Run(std::vector<std::string> args) {
        args.insert(args.begin(), "tarven-compose");
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        FILE* out = std::fopen(PathOf("stdout.txt").c_str(), "w+");
        FILE* err = std::fopen(PathOf("stderr.txt").c_str(), "w+");
        EXPECT_NE(out, nullptr);
        EXPECT_NE(err, nullptr);
        ToolRun run{RunComposeTool(static_cast<int>(args.size()), argv.data(), out, err), "", ""};
        run.out = Slurp(out);
        run.err = Slurp(err);
        std::fclose(out);
        std::fclose(err);
        return run;
    }

    // A random frame saved as IN; returns the image (the caller frees it).
    DibImage SaveRandomFrame(const std::string& path, int width, int height, uint32_t seed) const {
        std::mt19937 rng(seed);
        DibImage frame = CreateDibImage(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < 3 * width; ++x)
                GetDibBits(frame)[y * DibStride(width) + x] = static_cast<uint8_t>(rng());
        }
        EXPECT_EQ(WriteBmpFile(path.c_str(), frame), kBmpOk);
        return frame;
    }

    ZoomSettings savedZoom_;
    int32_t savedSwap_ = 0;
};

bool SamePixels(DibImage a, DibImage b) {
    if (a == nullptr || b == nullptr) return false;
    if (GetDibWidth(a) != GetDibWidth(b) || GetDibHeight(a) != GetDibHeight(b)) return false;
    return std::memcmp(GetDibBits(a), GetDibBits(b),
                       static_cast<size_t>(DibStride(GetDibWidth(a)) * GetDibHeight(a))) == 0;
}

TEST_F(ComposeToolTest, SideBySideWithoutOffsetWritesTheInputBack) {
    const std::string in = PathOf("in.bmp"), out = PathOf("out.bmp");
    DibImage frame = SaveRandomFrame(in, 38, 17, 11);
    const ToolRun run = Run({"--mode", "0", in, out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, out + ": 38 x 17\n");
    DibImage back = nullptr;
    ASSERT_EQ(ReadBmpFile(out.c_str(), &back), kBmpOk);
    EXPECT_TRUE(SamePixels(back, frame));
    FreeDibImage(back);
    FreeDibImage(frame);
}

TEST_F(ComposeToolTest, OptionsReachThePipeline) {
    const struct {
        std::vector<std::string> options;
        int32_t mode, offsetX, offsetY, zoom, doubleWidth, doubleHeight, swap;
    } cases[] = {
        {{}, 3, 0, 0, 100, 0, 0, 0},
        {{"--mode", "5", "--swap"}, 5, 0, 0, 100, 0, 0, 1},
        {{"--dx", "3", "--dy", "-2", "--mode", "7"}, 7, 3, -2, 100, 0, 0, 0},
        {{"--zoom", "150", "--dx", "-4", "--mode", "1"}, 1, -4, 0, 150, 0, 0, 0},
        {{"--zoom", "+60", "--mode", "80", "--swap", "--dy", "5"}, 80, 0, 5, 60, 0, 0, 1},
        {{"--double-width", "--dx", "2", "--mode", "8"}, 8, 2, 0, 100, 1, 0, 0},
        {{"--double-height", "--dy", "-3", "--mode", "9"}, 9, 0, -3, 100, 0, 1, 0},
        {{"--mode", "-1"}, -1, 0, 0, 100, 0, 0, 0},
    };
    const std::string in = PathOf("in.bmp"), out = PathOf("out.bmp");
    DibImage frame = SaveRandomFrame(in, 41, 30, 12);
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& o : c.options) joined += o + " ";
        SCOPED_TRACE(joined);
        std::vector<std::string> args = c.options;
        args.push_back(in);
        args.push_back(out);
        const ToolRun run = Run(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;

        // The same run through the pipeline directly.
        const DibOwner expected = ComposeStereoFrame(
            DibOwner(CopyDibImage(frame)), ZoomSettings{c.zoom, c.doubleWidth, c.doubleHeight},
            ComposeSettings{c.mode, c.offsetX, c.offsetY, c.swap});

        DibImage written = nullptr;
        ASSERT_EQ(ReadBmpFile(out.c_str(), &written), kBmpOk);
        EXPECT_TRUE(SamePixels(written, expected.get()));
        FreeDibImage(written);
        fs::remove(out);
    }
    FreeDibImage(frame);
}

TEST_F(ComposeToolTest, ErrorsWriteNothing) {
    const std::string good = PathOf("good.bmp");
    FreeDibImage(SaveRandomFrame(good, 40, 20, 13));
    const std::string narrow = PathOf("narrow.bmp");
    FreeDibImage(SaveRandomFrame(narrow, 99, 20, 14));
    const std::string single = PathOf("single.bmp");
    FreeDibImage(SaveRandomFrame(single, 1, 3, 15));
    const std::string text = PathOf("text.bmp");
    {
        FILE* f = std::fopen(text.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("hello, not a picture\n", f);
        std::fclose(f);
    }
    const std::string cut = PathOf("cut.bmp");
    {
        FILE* f = std::fopen(good.c_str(), "rb");
        FILE* g = std::fopen(cut.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_NE(g, nullptr);
        for (int i = 0; i < 200; ++i) std::fputc(std::fgetc(f), g);
        std::fclose(f);
        std::fclose(g);
    }
    const std::string missing = PathOf("missing.bmp");
    const std::string out = PathOf("out.bmp");
    const std::string unwritable = (dir_ / "no-such-dir" / "out.bmp").string();

    const struct {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::vector<std::string> messageParts;
        std::string outputPath;
    } cases[] = {
        {"no arguments",
         {},
         2,
         {"expected an input and an output file", "usage: tarven-compose"},
         out},
        {"one file", {good}, 2, {"expected an input and an output file"}, out},
        {"three files", {good, out, out + "2"}, 2, {"expected an input and an output file"}, out},
        {"unknown option", {"--fast", good, out}, 2, {"unknown option --fast", "usage:"}, out},
        {"single dash option", {"-m", "3", good, out}, 2, {"unknown option -m"}, out},
        {"value missing", {good, out, "--mode"}, 2, {"--mode needs a value"}, out},
        {"not a number",
         {"--mode", "three", good, out},
         2,
         {"--mode: not a 32-bit whole number: \"three\""},
         out},
        {"trailing junk", {"--dx", "12px", good, out}, 2, {"--dx: not a 32-bit whole number"}, out},
        {"empty value", {"--dy", "", good, out}, 2, {"--dy: not a 32-bit whole number"}, out},
        {"sign only", {"--dy", "-", good, out}, 2, {"--dy: not a 32-bit whole number"}, out},
        {"overflow",
         {"--zoom", "2147483648", good, out},
         2,
         {"--zoom: not a 32-bit whole number"},
         out},
        {"underflow",
         {"--dx", "-2147483649", good, out},
         2,
         {"--dx: not a 32-bit whole number"},
         out},
        {"very long number",
         {"--dx", "99999999999999999999999", good, out},
         2,
         {"--dx: not a 32-bit"},
         out},
        {"missing input", {missing, out}, 2, {missing + ": missing"}, out},
        {"text input", {text, out}, 2, {text + ": not a BMP"}, out},
        {"truncated input", {cut, out}, 2, {cut + ": truncated"}, out},
        {"output cannot be written",
         {good, unwritable},
         2,
         {unwritable + ": cannot write"},
         unwritable},
        {"zoom leaves nothing",
         {"--zoom", "1", narrow, out},
         3,
         {"no image from", "less than one pixel wide"},
         out},
        {"zoom too large", {"--zoom", "200000", good, out}, 3, {"more than 65535 on a side"}, out},
        {"doubling too large",
         {"--zoom", "100000", "--double-height", good, out},
         3,
         {"65535"},
         out},
        {"offset leaves nothing",
         {"--dx", "25", good, out},
         3,
         {"offset of 25 pixels leaves no column"},
         out},
        {"negative offset leaves nothing",
         {"--dx", "-2147483648", good, out},
         3,
         {"leaves no column"},
         out},
        {"frame too narrow", {single, out}, 3, {"too narrow to hold a pair"}, out},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        for (const std::string& part : c.messageParts) {
            EXPECT_NE(run.err.find(part), std::string::npos)
                << "message: " << run.err << "missing: " << part;
        }
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists(c.outputPath)) << "something was written";
        EXPECT_EQ(LiveDibBlocks(), liveAtStart_);
    }
}

TEST_F(ComposeToolTest, HelpGoesToStandardOutput) {
    const ToolRun run = Run({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("usage: tarven-compose [--mode N]", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
}

TEST_F(ComposeToolTest, ResultWithoutRowsIsWritten) {
    // A frame of height 0 composes to an image of height 0, which is a valid file.
    const std::string in = PathOf("flat.bmp"), out = PathOf("flat-out.bmp");
    FreeDibImage(SaveRandomFrame(in, 10, 0, 16));
    const ToolRun run = Run({"--mode", "0", in, out});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    DibImage back = nullptr;
    ASSERT_EQ(ReadBmpFile(out.c_str(), &back), kBmpOk);
    EXPECT_EQ(GetDibWidth(back), 10);
    EXPECT_EQ(GetDibHeight(back), 0);
    FreeDibImage(back);
}

}  // namespace
