// tarven-compose on PNG, JPEG, MPO and JPS input and PNG/JPEG output: each
// composes exactly as the BMP of the pixels its decoding gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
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
using fixtures::Rgb;

class ComposeFormatsTest : public TempFolderTest {
   protected:
    ComposeFormatsTest() : TempFolderTest("tarven_formats_") {}

    std::string Save(const std::string& name, const Bytes& bytes) const {
        const std::string path = PathOf(name);
        EXPECT_TRUE(fixtures::WriteFile(path, bytes));
        return path;
    }

    std::string SaveBmp(const std::string& name, const Rgb& rgb) const {
        const std::string path = PathOf(name);
        DibImage image = fixtures::ToDib(rgb);
        EXPECT_EQ(WriteBmpFile(path.c_str(), image), kBmpOk);
        FreeDibImage(image);
        return path;
    }

    // Runs the tool; returns its exit code, and its messages in *err.
    int Compose(std::vector<std::string> args, std::string* err = nullptr) const {
        args.insert(args.begin(), "tarven-compose");
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        FILE* out = std::fopen(PathOf("stdout.txt").c_str(), "w+");
        FILE* errFile = std::fopen(PathOf("stderr.txt").c_str(), "w+");
        const int code = RunComposeTool(static_cast<int>(args.size()), argv.data(), out, errFile);
        if (err != nullptr) {
            err->clear();
            std::rewind(errFile);
            int c;
            while ((c = std::fgetc(errFile)) != EOF) err->push_back(static_cast<char>(c));
        }
        std::fclose(out);
        std::fclose(errFile);
        return code;
    }

    // The composed picture of IN with the options, as the bytes of a BMP.
    Bytes Composed(const std::string& in, std::vector<std::string> options) const {
        const std::string out = PathOf("composed.bmp");
        options.push_back(in);
        options.push_back(out);
        std::string err;
        EXPECT_EQ(Compose(options, &err), 0) << err;
        Bytes bytes = fixtures::ReadFile(out);
        fs::remove(out);
        return bytes;
    }
};

const std::vector<std::vector<std::string>> kOptionSets = {
    {"--mode", "0"},
    {"--mode", "3", "--dx", "2", "--dy", "-1"},
    {"--mode", "5", "--swap"},
    {"--mode", "7", "--zoom", "150"},
    {"--mode", "9", "--double-width", "--dx", "-3"},
};

TEST_F(ComposeFormatsTest, PngComposesExactlyLikeTheBmp) {
    const Rgb frame = fixtures::NoiseRgb(41, 23, 31);
    const std::string bmp = SaveBmp("frame.bmp", frame);
    const std::string png = Save("frame.png", fixtures::EncodePng(frame.pixels, 41, 23, 3));
    for (const auto& options : kOptionSets) {
        SCOPED_TRACE(options[1]);
        const Bytes fromBmp = Composed(bmp, options);
        ASSERT_FALSE(fromBmp.empty());
        EXPECT_EQ(Composed(png, options), fromBmp);
    }
}

TEST_F(ComposeFormatsTest, JpegComposesAsItsDecodedPicture) {
    const Bytes jpeg = fixtures::EncodeJpeg(fixtures::NoiseRgb(36, 20, 32));
    const std::string decoded = SaveBmp("decoded.bmp", fixtures::Decode(jpeg));
    const std::string in = Save("frame.jpg", jpeg);
    for (const auto& options : kOptionSets) {
        SCOPED_TRACE(options[1]);
        EXPECT_EQ(Composed(in, options), Composed(decoded, options));
    }
}

TEST_F(ComposeFormatsTest, MpoComposesAsItsTwoPicturesSideBySide) {
    const Bytes left = fixtures::EncodeJpeg(fixtures::NoiseRgb(18, 20, 33));
    const Bytes right = fixtures::EncodeJpeg(fixtures::NoiseRgb(18, 20, 34));
    const std::string decoded =
        SaveBmp("pair.bmp", fixtures::SideBySide(fixtures::Decode(left), fixtures::Decode(right)));
    const std::string in = Save("pair.mpo", fixtures::MakeMpo(left, right).bytes);
    for (const auto& options : kOptionSets) {
        SCOPED_TRACE(options[1]);
        EXPECT_EQ(Composed(in, options), Composed(decoded, options));
    }
}

TEST_F(ComposeFormatsTest, JpsComposesSwappedAndSwapPutsItBack) {
    const Bytes pair = fixtures::EncodeJpeg(fixtures::NoiseRgb(36, 20, 35));
    const std::string decoded = SaveBmp("pair.bmp", fixtures::Decode(pair));
    const std::string in = Save("pair.jps", fixtures::MakeJps(pair));
    for (const char* mode : {"0", "3", "7"}) {
        SCOPED_TRACE(mode);
        const Bytes plain = Composed(decoded, {"--mode", mode});
        const Bytes swapped = Composed(decoded, {"--mode", mode, "--swap"});
        ASSERT_NE(plain, swapped);
        EXPECT_EQ(Composed(in, {"--mode", mode}), swapped);
        EXPECT_EQ(Composed(in, {"--mode", mode, "--swap"}), plain);
    }
}

TEST_F(ComposeFormatsTest, OutputTypeFollowsTheExtension) {
    const std::string in = SaveBmp("frame.bmp", fixtures::GradientRgb(40, 24, 10));
    const Bytes bmp = Composed(in, {"--mode", "3"});
    DibImage expected = nullptr;
    ASSERT_TRUE(fixtures::WriteFile(PathOf("expected.bmp"), bmp));
    ASSERT_EQ(ReadBmpFile(PathOf("expected.bmp").c_str(), &expected), kBmpOk);
    const int width = GetDibWidth(expected), height = GetDibHeight(expected);
    Rgb expectedRgb{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = DibPixel(expected, x, y);
            expectedRgb.pixels.insert(expectedRgb.pixels.end(), {p[2], p[1], p[0]});
        }
    FreeDibImage(expected);

    ASSERT_EQ(Compose({"--mode", "3", in, PathOf("out.png")}), 0);
    const Rgb png = fixtures::Decode(fixtures::ReadFile(PathOf("out.png")));
    EXPECT_EQ(png.pixels, expectedRgb.pixels);

    ASSERT_EQ(Compose({"--mode", "3", in, PathOf("out.JPG")}), 0);
    const Bytes jpegBytes = fixtures::ReadFile(PathOf("out.JPG"));
    ASSERT_GE(jpegBytes.size(), 2u);
    EXPECT_EQ(jpegBytes[0], 0xFF);
    EXPECT_EQ(jpegBytes[1], 0xD8);
    const Rgb jpeg = fixtures::Decode(jpegBytes);
    EXPECT_EQ(jpeg.width, width);
    EXPECT_EQ(jpeg.height, height);

    std::string err;
    EXPECT_EQ(Compose({in, PathOf("out.gif")}, &err), 2);
    EXPECT_NE(err.find("out.gif: name the output .bmp, .png, .jpg or .jpeg"), std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(PathOf("out.gif")));
}

TEST_F(ComposeFormatsTest, DamagedInputOfEveryFormatExitsWithTwo) {
    const Bytes jpeg = fixtures::EncodeJpeg(fixtures::NoiseRgb(16, 8, 36));
    const Bytes png = fixtures::EncodePng(fixtures::NoiseRgb(16, 8, 37).pixels, 16, 8, 3);
    const Bytes mpo =
        fixtures::MakeMpo(jpeg, fixtures::EncodeJpeg(fixtures::NoiseRgb(12, 8, 38))).bytes;
    const struct {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"cut.png", Bytes(png.begin(), png.end() - 20), "cut.png: truncated PNG"},
        {"cut.jpg", Bytes(jpeg.begin(), jpeg.end() - 20), "cut.jpg: truncated JPEG"},
        {"cut.jps", Bytes(jpeg.begin(), jpeg.begin() + 100), "cut.jps: truncated JPEG"},
        {"sizes.mpo", mpo, "sizes.mpo: MPO pictures of different sizes"},
        {"cut.mpo", Bytes(mpo.begin(), mpo.end() - 1), "cut.mpo: truncated MPO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        EXPECT_EQ(Compose({Save(c.name, c.bytes), PathOf("out.png")}, &err), 2);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(PathOf("out.png")));
    }
}

}  // namespace
