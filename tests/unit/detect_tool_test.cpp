#include "tools/detect_tool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/dib_image.h"
#include "tools/bmp_file.h"
#include "temp_folder_test.h"

namespace {

namespace fs = std::filesystem;

using Frame = DibOwner;

void Fill(DibImage f, int left, int top, int right, int bottom, uint8_t b, uint8_t g, uint8_t r) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            uint8_t* p = DibPixel(f, x, y);
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
}

// Every pixel differs from its right neighbour: the block [left, right) x
// [top, bottom) is then found as exactly (left, top, right, bottom).
void Texture(DibImage f, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint8_t v = (x + y) % 2 ? 170 : 90;
            Fill(f, x, y, x + 1, y + 1, v, v, v);
        }
}

Frame Page(int width, int height) {
    Frame f(CreateDibImage(width, height));
    Fill(f.get(), 0, 0, width, height, 200, 200, 200);
    return f;
}

// 800 x 400: a stereo pair (100..380 and 390..670, lines 80..320) whose right
// half holds the centre, and a small block at (20..60, 340..380).
Frame StillPage() {
    Frame f = Page(800, 400);
    Texture(f.get(), 100, 80, 380, 320);
    Texture(f.get(), 390, 80, 670, 320);
    Texture(f.get(), 20, 340, 60, 380);
    return f;
}

struct Result {
    int code;
    std::string out, err;
};

// The tool's detection state is its own: a reference it kept shows as a leak.
class DetectToolTest : public TempFolderTest {
   protected:
    DetectToolTest() : TempFolderTest("tarven_detect_") {}

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    std::string Save(const std::string& name, DibImage image) const {
        const std::string path = Path(name);
        EXPECT_EQ(WriteBmpFile(path.c_str(), image), kBmpOk);
        return path;
    }

    static std::string ReadAll(FILE* f) {
        std::string text;
        std::rewind(f);
        int c;
        while ((c = std::fgetc(f)) != EOF) text.push_back(static_cast<char>(c));
        return text;
    }

    Result Run(const std::vector<std::string>& args) const {
        std::vector<std::string> storage{"tarven-detect"};
        storage.insert(storage.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& s : storage) argv.push_back(&s[0]);
        argv.push_back(nullptr);
        FILE* out = std::fopen(Path("out.txt").c_str(), "w+");
        FILE* err = std::fopen(Path("err.txt").c_str(), "w+");
        Result result{-1, {}, {}};
        if (out != nullptr && err != nullptr) {
            result.code = RunDetectTool(static_cast<int>(storage.size()), argv.data(), out, err);
            result.out = ReadAll(out);
            result.err = ReadAll(err);
        }
        if (out != nullptr) std::fclose(out);
        if (err != nullptr) std::fclose(err);
        return result;
    }
};

TEST_F(DetectToolTest, StillPageThenTwoBursts) {
    Frame still = StillPage();
    Frame moved = StillPage();
    Fill(moved.get(), 500, 100, 540, 140, 0, 255, 0);  // 40 x 40 changed pixels
    Frame movedAgain = StillPage();
    Fill(movedAgain.get(), 500, 100, 540, 140, 0, 255, 0);
    Fill(movedAgain.get(), 50, 20, 90, 60, 0, 255, 0);
    const std::string s = Save("still.bmp", still.get());
    const Result r =
        Run({s, s, s, Save("moved.bmp", moved.get()), Save("again.bmp", movedAgain.get())});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "phase=0 area=800,400,0,0 seed=400,200\n"
              "phase=1 area=100,80,670,320 seed=400,200\n"
              "phase=1 area=100,80,670,320 seed=400,200\n"
              "phase=2 area=500,100,539,139 seed=400,200\n"
              "phase=2 area=50,20,539,139 seed=400,200\n");
}

TEST_F(DetectToolTest, ClicksCountOnlyWhileWatchingForChanges) {
    Frame still = StillPage();
    const std::string s = Save("still.bmp", still.get());
    // The first click comes in phase 0 and is ignored; the second seeds the
    // analysis at the small block; the third, in phase 1 again, seeds the pair.
    const Result r = Run({"click:40,360", s, s, "click:40,360", s, s, "click:200,150", s});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "phase=0 area=800,400,0,0 seed=400,200\n"
              "phase=1 area=100,80,670,320 seed=400,200\n"
              "phase=1 area=20,340,60,380 seed=400,200\n"
              "phase=1 area=20,340,60,380 seed=400,200\n"
              "phase=1 area=100,80,670,320 seed=400,200\n");
}

TEST_F(DetectToolTest, ResizedFrameRestartsTheReference) {
    Frame still = StillPage();
    Frame small = Page(600, 300);
    const std::string s = Save("still.bmp", still.get());
    const std::string t = Save("small.bmp", small.get());
    const Result r = Run({s, t, t, t});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "phase=0 area=800,400,0,0 seed=400,200\n"
              "phase=0 area=800,400,0,0 seed=300,150\n"
              "phase=0 area=600,300,0,0 seed=300,150\n"
              "phase=1 area=302,151,300,149 seed=300,150\n");
}

TEST_F(DetectToolTest, UsageErrorsAndUnreadableFrames) {
    Frame still = StillPage();
    const std::string good = Save("still.bmp", still.get());
    const std::string text = Path("notes.bmp");
    if (FILE* f = std::fopen(text.c_str(), "wb")) {
        std::fputs("just some text, long enough to hold a header\n", f);
        std::fclose(f);
    }
    const std::string cut = Path("cut.bmp");
    {
        std::vector<char> buffer(static_cast<size_t>(fs::file_size(good) / 2));
        FILE* in = std::fopen(good.c_str(), "rb");
        FILE* out = std::fopen(cut.c_str(), "wb");
        ASSERT_NE(in, nullptr);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::fread(buffer.data(), 1, buffer.size(), in), buffer.size());
        EXPECT_EQ(std::fwrite(buffer.data(), 1, buffer.size(), out), buffer.size());
        std::fclose(in);
        std::fclose(out);
    }
    const std::string missing = Path("missing.bmp");

    const struct {
        std::vector<std::string> args;
        int code;
        const char* errHas;  // also names the argument when not null
        const char* outIs;
    } cases[] = {
        {{}, 2, "usage: tarven-detect", ""},
        {{missing}, 2, "missing", ""},
        {{text}, 2, "not a BMP", ""},
        {{cut}, 2, "truncated", ""},
        {{good, missing, good}, 2, "missing", "phase=0 area=800,400,0,0 seed=400,200\n"},
        {{"click:1"}, 2, "click:1", ""},
        {{good, "click:a,b"}, 2, "click:a,b", ""},  // checked before any frame is read
        {{"click:1,2x"}, 2, "click:1,2x", ""},
        {{"click:65536,0"}, 2, "click:65536,0", ""},
        {{"click:-1,2"}, 2, "click:-1,2", ""},
        {{"click:,2"}, 2, "click:,2", ""},
        {{"click:65535,0", good}, 0, nullptr, "phase=0 area=800,400,0,0 seed=400,200\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("no arguments") : c.args.back());
        const Result r = Run(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.out, c.outIs);
        if (c.errHas == nullptr) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
        }
    }
    // A file error names the file.
    const Result r = Run({cut});
    EXPECT_NE(r.err.find(cut), std::string::npos) << r.err;
}

}  // namespace
