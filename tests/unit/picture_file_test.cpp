#include "tools/picture_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "picture_fixtures.h"
#include "tools/bmp_file.h"
#include "tools/jpeg_markers.h"
#include "temp_folder_test.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::Rgb;

class PictureFileTest : public TempFolderTest {
   protected:
    PictureFileTest() : TempFolderTest("tarven_picture_") {}

    std::string Save(const std::string& name, const Bytes& bytes) const {
        const std::string path = PathOf(name);
        EXPECT_TRUE(fixtures::WriteFile(path, bytes));
        return path;
    }
};

// The image's pixels as top-down RGB, to compare with a decoded picture.
Bytes RgbOf(DibImage image) {
    Bytes rgb;
    for (int y = 0; y < GetDibHeight(image); ++y)
        for (int x = 0; x < GetDibWidth(image); ++x) {
            const uint8_t* p = DibPixel(image, x, y);
            rgb.insert(rgb.end(), {p[2], p[1], p[0]});
        }
    return rgb;
}

struct ReadResult {
    bool ok = false;
    PictureFormat format = PictureFormat::kBmp;
    int width = 0, height = 0;
    Bytes rgb;
    std::string problem;
};

ReadResult Read(const std::string& path) {
    ReadResult r;
    DibImage image = nullptr;
    r.ok = ReadPictureFile(path.c_str(), &image, &r.format, &r.problem);
    EXPECT_EQ(r.ok, image != nullptr);
    if (image != nullptr) {
        r.width = GetDibWidth(image);
        r.height = GetDibHeight(image);
        r.rgb = RgbOf(image);
        FreeDibImage(image);
    }
    return r;
}

TEST_F(PictureFileTest, WrittenPicturesReadBack) {
    const struct {
        const char* name;
        int width, height;
        bool exact;
    } cases[] = {{"a.bmp", 1, 1, true},   {"b.png", 1, 1, true},   {"c.PNG", 37, 19, true},
                 {"d.bmp", 38, 3, true},  {"e.jpg", 17, 9, false}, {"f.JPEG", 64, 33, false},
                 {"g.png", 200, 2, true}, {"h.jpeg", 1, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Rgb picture =
            fixtures::NoiseRgb(c.width, c.height, 7u + static_cast<uint32_t>(c.width));
        DibImage image = fixtures::ToDib(picture);
        std::string problem;
        const std::string path = PathOf(c.name);
        ASSERT_TRUE(WritePictureFile(path.c_str(), image, &problem)) << problem;
        FreeDibImage(image);
        const ReadResult back = Read(path);
        ASSERT_TRUE(back.ok) << back.problem;
        EXPECT_EQ(back.width, c.width);
        EXPECT_EQ(back.height, c.height);
        // Lossless formats give the pixels back; a JPEG gives what its decoding gives.
        const Bytes expected =
            c.exact ? picture.pixels : fixtures::Decode(fixtures::ReadFile(path)).pixels;
        EXPECT_EQ(back.rgb, expected);
    }
}

TEST_F(PictureFileTest, JpegIsWrittenAtHighQuality) {
    const Rgb picture = fixtures::GradientRgb(64, 48, 0);
    DibImage image = fixtures::ToDib(picture);
    std::string problem;
    const std::string path = PathOf("smooth.jpg");
    ASSERT_TRUE(WritePictureFile(path.c_str(), image, &problem)) << problem;
    FreeDibImage(image);
    const ReadResult back = Read(path);
    ASSERT_TRUE(back.ok) << back.problem;
    ASSERT_EQ(back.rgb.size(), picture.pixels.size());
    int worst = 0;
    for (size_t i = 0; i < back.rgb.size(); ++i)
        worst = std::max(worst, std::abs(back.rgb[i] - picture.pixels[i]));
    EXPECT_LE(worst, 6);
}

TEST_F(PictureFileTest, FormatsAreToldByContentNotByName) {
    const Rgb left = fixtures::NoiseRgb(12, 8, 1), right = fixtures::NoiseRgb(12, 8, 2);
    const Bytes jpeg = fixtures::EncodeJpeg(left);
    const Bytes pair = fixtures::EncodeJpeg(fixtures::SideBySide(left, right));
    DibImage bmp = fixtures::ToDib(left);
    ASSERT_EQ(WriteBmpFile(PathOf("bmp.png").c_str(), bmp), kBmpOk);
    FreeDibImage(bmp);
    const struct {
        std::string path;
        PictureFormat format;
        int width;
    } cases[] = {
        {PathOf("bmp.png"), PictureFormat::kBmp, 12},
        {Save("png.jpg", fixtures::EncodePng(left.pixels, 12, 8, 3)), PictureFormat::kPng, 12},
        {Save("jpeg.bmp", jpeg), PictureFormat::kJpeg, 12},
        {Save("mpo.jpg", fixtures::MakeMpo(jpeg, fixtures::EncodeJpeg(right)).bytes),
         PictureFormat::kMpo, 24},
        {Save("jps.jpg", fixtures::MakeJps(pair)), PictureFormat::kJps, 24},
        {Save("plain.jps", pair), PictureFormat::kJpeg, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const ReadResult r = Read(c.path);
        ASSERT_TRUE(r.ok) << r.problem;
        EXPECT_EQ(r.format, c.format) << PictureFormatName(r.format);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, 8);
    }
}

TEST_F(PictureFileTest, PngOfEveryChannelCountReadsAsRgb) {
    constexpr int kW = 5, kH = 3;
    const Rgb colour = fixtures::NoiseRgb(kW, kH, 9);
    for (int comp = 1; comp <= 4; ++comp) {
        SCOPED_TRACE(comp);
        Bytes pixels, expected;
        for (int i = 0; i < kW * kH; ++i) {
            const uint8_t* c = &colour.pixels[3 * static_cast<size_t>(i)];
            const uint8_t alpha = static_cast<uint8_t>(i * 17);  // dropped, never blended
            if (comp <= 2) {
                pixels.push_back(c[0]);
                expected.insert(expected.end(), {c[0], c[0], c[0]});
            } else {
                pixels.insert(pixels.end(), c, c + 3);
                expected.insert(expected.end(), c, c + 3);
            }
            if (comp % 2 == 0) pixels.push_back(alpha);
        }
        const ReadResult r = Read(Save("c.png", fixtures::EncodePng(pixels, kW, kH, comp)));
        ASSERT_TRUE(r.ok) << r.problem;
        EXPECT_EQ(r.rgb, expected);
    }
}

TEST_F(PictureFileTest, MpoPairIsLeftThenRightSideBySide) {
    const Bytes left = fixtures::EncodeJpeg(fixtures::NoiseRgb(20, 12, 3));
    const Bytes right = fixtures::EncodeJpeg(fixtures::NoiseRgb(20, 12, 4));
    const Rgb pair = fixtures::SideBySide(fixtures::Decode(left), fixtures::Decode(right));
    for (const bool little : {true, false}) {
        SCOPED_TRACE(little ? "little endian" : "big endian");
        fixtures::MpoLayout layout;
        layout.littleEndian = little;
        const ReadResult r = Read(Save("pair.mpo", fixtures::MakeMpo(left, right, layout).bytes));
        ASSERT_TRUE(r.ok) << r.problem;
        EXPECT_EQ(r.format, PictureFormat::kMpo);
        EXPECT_EQ(r.width, 40);
        EXPECT_EQ(r.rgb, pair.pixels);
    }
}

TEST_F(PictureFileTest, MultiPictureJpegWithoutAPairIsItsFirstPicture) {
    // Cameras add thumbnails and gain maps as extra pictures of an ordinary photo.
    const Bytes photo = fixtures::EncodeJpeg(fixtures::NoiseRgb(20, 12, 5));
    const Bytes extra = fixtures::EncodeJpeg(fixtures::NoiseRgb(8, 4, 6));
    const struct {
        const char* name;
        uint32_t secondAttribute;
        uint32_t pictures;
    } cases[] = {{"large thumbnail", 0x00010001, 2},
                 {"undefined extra", 0x00000000, 2},
                 {"one picture listed", 0x00020002, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::MpoLayout layout;
        layout.secondAttribute = c.secondAttribute;
        layout.pictures = c.pictures;
        const ReadResult r = Read(Save("photo.jpg", fixtures::MakeMpo(photo, extra, layout).bytes));
        ASSERT_TRUE(r.ok) << r.problem;
        EXPECT_EQ(r.format, PictureFormat::kJpeg);
        EXPECT_EQ(r.rgb, fixtures::Decode(photo).pixels);
    }
}

TEST_F(PictureFileTest, JpsReadsAsItsPictureWithTheRightEyeFirst) {
    const Bytes pair = fixtures::EncodeJpeg(fixtures::NoiseRgb(30, 10, 8));
    const ReadResult r = Read(Save("pair.jps", fixtures::MakeJps(pair)));
    ASSERT_TRUE(r.ok) << r.problem;
    EXPECT_EQ(r.format, PictureFormat::kJps);
    EXPECT_TRUE(HasRightEyeFirst(r.format));
    EXPECT_EQ(r.rgb, fixtures::Decode(pair).pixels);
    for (PictureFormat other :
         {PictureFormat::kBmp, PictureFormat::kPng, PictureFormat::kJpeg, PictureFormat::kMpo}) {
        EXPECT_FALSE(HasRightEyeFirst(other));
    }
}

TEST_F(PictureFileTest, SizeLimits) {
    const struct {
        uint64_t width, height;
        const char* problem;
    } cases[] = {
        {65535, 4096, ""},
        {16384, 16384, ""},  // exactly 256 Mpixels
        {65536, 1, "too large: 65536 x 1 pixels, more than 65535 on a side"},
        {1, 65536, "too large: 1 x 65536 pixels, more than 65535 on a side"},
        {16385, 16384, "too large: 16385 x 16384 pixels, more than 256 Mpixels"},
        {65535, 65535, "too large: 65535 x 65535 pixels, more than 256 Mpixels"},
        {UINT64_MAX, 2, "too large: 18446744073709551615 x 2 pixels, more than 65535 on a side"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PictureSizeProblem(c.width, c.height), c.problem) << c.width << " x " << c.height;
    }
}

// The bounds follow the codings' densest forms: one bit per 8 x 8 block at
// most twice over for JPEG, deflate's 1032-fold expansion for PNG rows.
TEST_F(PictureFileTest, CodedSizeBounds) {
    const struct {
        uint64_t width, height, bits, bytes;
        bool jpegFits, pngFits;
    } cases[] = {
        {16, 8, 24, 100, true, true},
        {1, 1, 1, 0, false, false},           // no bytes hold no picture
        {1024, 1024, 24, 1024, true, false},  // 16384 blocks: 16 a byte
        {1032, 1024, 24, 1024, false, false},
        {4096, 4096, 1, 500, false, false},
        {4096, 4096, 1, 2100, false, true},  // 4096 rows of 513 bytes
        {16000, 16000, 24, 644, false, false},
        {16384, 16384, 8, 262144, true, true},
        {65535, 1, 64, 600, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " in " +
                     std::to_string(c.bytes));
        EXPECT_EQ(JpegCodedSizeProblem(c.width, c.height, c.bytes).empty(), c.jpegFits);
        EXPECT_EQ(PngCodedSizeProblem(c.width, c.height, c.bits, c.bytes).empty(), c.pngFits);
    }
    EXPECT_EQ(JpegCodedSizeProblem(16000, 16000, 644),
              "16000 x 16000 pixels cannot be coded in 644 bytes");
    EXPECT_EQ(PngCodedSizeProblem(16, 8, 0, 100), "no PNG has 0 bits a pixel");
    EXPECT_EQ(PngCodedSizeProblem(70000, 8, 8, 100),
              "too large: 70000 x 8 pixels, more than 65535 on a side");
}

TEST_F(PictureFileTest, OutputTypeByExtension) {
    const struct {
        const char* name;
        bool known;
        PictureFormat format;
    } cases[] = {{"a.bmp", true, PictureFormat::kBmp},      {"A.BMP", true, PictureFormat::kBmp},
                 {"b.png", true, PictureFormat::kPng},      {"c.jpg", true, PictureFormat::kJpeg},
                 {"d.Jpeg", true, PictureFormat::kJpeg},    {"e.mpo", false, PictureFormat::kBmp},
                 {"f.jps", false, PictureFormat::kBmp},     {"png", false, PictureFormat::kBmp},
                 {"g.png.txt", false, PictureFormat::kBmp}, {"", false, PictureFormat::kBmp}};
    for (const auto& c : cases) {
        PictureFormat format = PictureFormat::kBmp;
        EXPECT_EQ(PictureFormatForOutput(c.name, &format), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(format, c.format) << c.name;
        }
    }
    DibImage image = fixtures::ToDib(fixtures::NoiseRgb(4, 4, 1));
    std::string problem;
    EXPECT_FALSE(WritePictureFile(PathOf("x.gif").c_str(), image, &problem));
    EXPECT_NE(problem.find("name it .bmp, .png, .jpg or .jpeg"), std::string::npos) << problem;
    EXPECT_FALSE(WritePictureFile(PathOf("no/such/dir.png").c_str(), image, &problem));
    EXPECT_EQ(problem, "cannot write");
    FreeDibImage(image);
    DibImage empty = CreateDibImage(6, 0);
    EXPECT_FALSE(WritePictureFile(PathOf("empty.png").c_str(), empty, &problem));
    EXPECT_EQ(problem, "cannot write an empty picture as PNG");
    FreeDibImage(empty);
    EXPECT_FALSE(fs::exists(PathOf("x.gif")));
    EXPECT_FALSE(fs::exists(PathOf("empty.png")));
}

TEST(JpegMarkersTest, WalkFindsTheEndOfThePicture) {
    // SOI, a comment, empty DC and AC Huffman tables 0, a baseline scan header,
    // entropy data holding a stuffed byte, a restart marker and fill bytes, EOI,
    // then the first bytes of a next picture.
    Bytes good = {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x03, 'x', 0xFF, 0xC4, 0x00, 0x24, 0x00};
    good.insert(good.end(), 16, 0x00);
    good.push_back(0x10);
    good.insert(good.end(), 16, 0x00);
    const Bytes tail = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0x12,
                        0xFF, 0x00, 0x34, 0xFF, 0xD3, 0x56, 0xFF, 0xFF, 0xD9, 0xFF, 0xD8};
    good.insert(good.end(), tail.begin(), tail.end());
    const size_t data = 55;  // the first entropy-coded byte
    auto scanWith = [&](size_t at, uint8_t value, size_t at2 = 0, uint8_t value2 = 0) {
        Bytes b = good;
        b[at] = value;
        if (at2 != 0) b[at2] = value2;
        return b;
    };
    const struct {
        const char* name;
        Bytes bytes;
        JpegWalk walk;
        size_t end;
        const char* why;
    } cases[] = {
        {"whole", good, JpegWalk::kOk, data + 10, ""},
        {"cut in the scan", Bytes(good.begin(), good.begin() + data + 2), JpegWalk::kTruncated, 0,
         ""},
        {"cut in a segment", Bytes(good.begin(), good.begin() + 5), JpegWalk::kTruncated, 0, ""},
        {"cut after a lone 0xFF", Bytes(good.begin(), good.begin() + data + 8),
         JpegWalk::kTruncated, 0, ""},
        {"scan with an undefined DC table", scanWith(data - 4, 0x10), JpegWalk::kCorrupt, 0,
         "Huffman table that is not defined"},
        {"scan with an undefined AC table", scanWith(data - 4, 0x01), JpegWalk::kCorrupt, 0,
         "Huffman table that is not defined"},
        {"DC-only scan needs no AC table", scanWith(data - 4, 0x01, data - 2, 0x00), JpegWalk::kOk,
         data + 10, ""},
        {"Huffman table class 2", scanWith(11, 0x20), JpegWalk::kCorrupt, 0, "unknown class"},
        {"one byte", {0xFF}, JpegWalk::kTruncated, 0, ""},
        {"no SOI", {0xFF, 0xD9, 0xFF, 0xD9}, JpegWalk::kCorrupt, 0, "no start-of-image marker"},
        {"EOI before any scan",
         {0xFF, 0xD8, 0xFF, 0xD9},
         JpegWalk::kCorrupt,
         0,
         "before its first scan"},
        {"no marker", {0xFF, 0xD8, 0x12, 0xFF, 0xD9}, JpegWalk::kCorrupt, 0, "no marker at byte 2"},
        {"length 1",
         {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xD9},
         JpegWalk::kCorrupt,
         0,
         "segment length below 2"},
        {"second SOI", {0xFF, 0xD8, 0xFF, 0xD8}, JpegWalk::kCorrupt, 0, "misplaced marker"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JpegLayout layout;
        std::string why;
        EXPECT_EQ(WalkJpeg(c.bytes.data(), c.bytes.size(), &layout, &why), c.walk);
        if (c.walk == JpegWalk::kOk) {
            EXPECT_EQ(layout.end, c.end);
        }
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

}  // namespace
