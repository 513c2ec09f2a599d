#include "tools/bmp_file.h"
#include "temp_folder_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class BmpFileTest : public TempFolderTest {
   protected:
    BmpFileTest() : TempFolderTest("tarven_bmp_") {}

    std::string WriteBytes(const char* name, const std::vector<uint8_t>& bytes) const {
        const std::string path = PathOf(name);
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f == nullptr) return path;
        if (!bytes.empty()) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        }
        std::fclose(f);
        return path;
    }

    static std::vector<uint8_t> ReadBytes(const std::string& path) {
        std::vector<uint8_t> bytes;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr) return bytes;
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
        return bytes;
    }
};

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Channel value of the test picture at file row r, column x, channel c.
uint8_t Sample(int r, int x, int c) {
    return static_cast<uint8_t>(x * 37 + r * 11 + c * 101 + 5);
}

struct BmpLayout {
    int32_t width = 3;
    int32_t height = 2;
    uint16_t bitCount = 24;
    uint32_t compression = 0;
    uint32_t infoBytes = 40;
    uint16_t planes = 1;
    bool trailingMasks = false;  // three masks after a 40-byte header
    uint32_t masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    int64_t offsetOverride = -1;  // pixel offset field, when not the natural one
    size_t dropTail = 0;          // bytes cut from the end of the file
    size_t fileRows = SIZE_MAX;   // rows actually present (default: all)
};

std::vector<uint8_t> BuildBmp(const BmpLayout& s) {
    const size_t headers = 14 + s.infoBytes + (s.trailingMasks ? 12 : 0);
    std::vector<uint8_t> b(headers, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10,
          s.offsetOverride >= 0 ? static_cast<uint32_t>(s.offsetOverride)
                                : static_cast<uint32_t>(headers));
    Put32(b, 14, s.infoBytes);
    Put32(b, 18, static_cast<uint32_t>(s.width));
    Put32(b, 22, static_cast<uint32_t>(s.height));
    Put16(b, 26, s.planes);
    Put16(b, 28, s.bitCount);
    Put32(b, 30, s.compression);
    if (s.trailingMasks || s.infoBytes >= 52) {
        for (size_t i = 0; i < 3; ++i) Put32(b, 54 + 4 * i, s.masks[i]);
    }
    const int64_t rows = s.height < 0 ? -int64_t{s.height} : s.height;
    const size_t bytesPerPixel = s.bitCount / 8;
    const size_t stride = s.width <= 0 || s.width > 4096
                              ? 0
                              : (static_cast<size_t>(s.width) * bytesPerPixel + 3) / 4 * 4;
    const size_t present = std::min<size_t>(static_cast<size_t>(rows), s.fileRows);
    for (size_t r = 0; r < present; ++r) {
        std::vector<uint8_t> row(stride, 0xEE);  // padding shows if it leaks into pixels
        for (int x = 0; x < s.width && stride != 0; ++x) {
            for (size_t c = 0; c < std::min<size_t>(3, bytesPerPixel); ++c) {
                row[x * bytesPerPixel + c] = Sample(static_cast<int>(r), x, static_cast<int>(c));
            }
            if (bytesPerPixel == 4) row[x * 4 + 3] = 0x77;
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    b.resize(b.size() - std::min(s.dropTail, b.size()));
    return b;
}

// The image must hold the test picture with file row r at stored row r
// (bottom-up) or at stored row height-1-r (top-down).
void ExpectPicture(DibImage image, const BmpLayout& s) {
    ASSERT_NE(image, nullptr);
    const int rows = s.height < 0 ? -s.height : s.height;
    ASSERT_EQ(GetDibWidth(image), s.width);
    ASSERT_EQ(GetDibHeight(image), rows);
    const int64_t stride = DibStride(s.width);
    for (int r = 0; r < rows; ++r) {
        const int stored = s.height < 0 ? rows - 1 - r : r;
        const uint8_t* row = GetDibBits(image) + stored * stride;
        for (int x = 0; x < s.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(row[3 * x + c], Sample(r, x, c))
                    << "file row " << r << " column " << x << " channel " << c;
            }
        }
        // The image's own row padding stays zero.
        for (int64_t p = 3 * s.width; p < stride; ++p) ASSERT_EQ(row[p], 0);
    }
}

TEST_F(BmpFileTest, ReadsSupportedLayouts) {
    struct Case {
        const char* name;
        BmpLayout layout;
    };
    std::vector<Case> cases;
    for (int w = 1; w <= 5; ++w) {
        BmpLayout s;
        s.width = w;
        s.height = 3;
        cases.push_back({"24-bit bottom-up", s});
        s.height = -3;
        cases.push_back({"24-bit top-down", s});
        s.bitCount = 32;
        cases.push_back({"32-bit top-down", s});
        s.height = 2;
        cases.push_back({"32-bit bottom-up", s});
        s.compression = 3;
        s.trailingMasks = true;
        cases.push_back({"32-bit bitfields after a 40-byte header", s});
        s.trailingMasks = false;
        s.infoBytes = 108;
        cases.push_back({"32-bit bitfields in a V4 header", s});
        s.infoBytes = 124;
        s.height = -2;
        cases.push_back({"32-bit bitfields in a V5 header, top-down", s});
    }
    cases.push_back({"height 0", [] {
                         BmpLayout s;
                         s.height = 0;
                         return s;
                     }()});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " width " + std::to_string(c.layout.width));
        const std::string path = WriteBytes("in.bmp", BuildBmp(c.layout));
        DibImage image = nullptr;
        ASSERT_EQ(ReadBmpFile(path.c_str(), &image), kBmpOk);
        ExpectPicture(image, c.layout);
        FreeDibImage(image);
    }
}

TEST_F(BmpFileTest, PixelRowsAfterAGapAreFoundThroughTheOffset) {
    BmpLayout s;
    s.width = 2;
    s.height = 2;
    std::vector<uint8_t> bytes = BuildBmp(s);
    bytes.insert(bytes.begin() + 54, 16, 0xAB);  // a 16-byte gap before the rows
    Put32(bytes, 10, 54 + 16);
    const std::string path = WriteBytes("gap.bmp", bytes);
    DibImage image = nullptr;
    ASSERT_EQ(ReadBmpFile(path.c_str(), &image), kBmpOk);
    ExpectPicture(image, s);
    FreeDibImage(image);
}

TEST_F(BmpFileTest, RejectsBadFiles) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        BmpStatus expected;
    };
    auto layout = [](auto change) {
        BmpLayout s;
        change(s);
        return BuildBmp(s);
    };
    std::vector<Case> cases = {
        {"empty file", {}, kBmpNotBmp},
        {"one byte", {'B'}, kBmpNotBmp},
        {"wrong signature", layout([](BmpLayout& s) { (void)s; }), kBmpNotBmp},
        {"signature only", {'B', 'M'}, kBmpTruncated},
        {"file header only", layout([](BmpLayout&) {}), kBmpTruncated},
        {"info header cut", layout([](BmpLayout& s) {
             s.height = 0;
             s.dropTail = 10;
         }),
         kBmpTruncated},
        {"info size 8", layout([](BmpLayout&) {}), kBmpNotBmp},
        {"core header", layout([](BmpLayout&) {}), kBmpUnsupported},
        {"info size 200", layout([](BmpLayout&) {}), kBmpUnsupported},
        {"8 bits per pixel", layout([](BmpLayout& s) { s.bitCount = 8; }), kBmpUnsupported},
        {"16 bits per pixel", layout([](BmpLayout& s) { s.bitCount = 16; }), kBmpUnsupported},
        {"24-bit RLE", layout([](BmpLayout& s) { s.compression = 1; }), kBmpUnsupported},
        {"24-bit bitfields", layout([](BmpLayout& s) {
             s.compression = 3;
             s.trailingMasks = true;
         }),
         kBmpUnsupported},
        {"32-bit PNG inside", layout([](BmpLayout& s) {
             s.bitCount = 32;
             s.compression = 5;
         }),
         kBmpUnsupported},
        {"swapped masks", layout([](BmpLayout& s) {
             s.bitCount = 32;
             s.compression = 3;
             s.trailingMasks = true;
             s.masks[0] = 0x000000FFu;
             s.masks[2] = 0x00FF0000u;
         }),
         kBmpUnsupported},
        {"bitfield masks cut", layout([](BmpLayout& s) {
             s.bitCount = 32;
             s.compression = 3;
             s.trailingMasks = true;
             s.height = 0;
             s.dropTail = 4;
         }),
         kBmpTruncated},
        {"two planes", layout([](BmpLayout& s) { s.planes = 2; }), kBmpUnsupported},
        {"width 0", layout([](BmpLayout& s) { s.width = 0; }), kBmpUnsupported},
        {"negative width", layout([](BmpLayout& s) { s.width = -3; }), kBmpUnsupported},
        {"width INT32_MIN", layout([](BmpLayout& s) { s.width = INT32_MIN; }), kBmpUnsupported},
        {"width 65536", layout([](BmpLayout& s) {
             s.width = 65536;
             s.height = 1;
         }),
         kBmpTooLarge},
        {"width INT32_MAX", layout([](BmpLayout& s) { s.width = INT32_MAX; }), kBmpTooLarge},
        {"height 65536", layout([](BmpLayout& s) {
             s.width = 1;
             s.height = 65536;
             s.fileRows = 0;
         }),
         kBmpTooLarge},
        {"height INT32_MIN", layout([](BmpLayout& s) {
             s.height = INT32_MIN;
             s.fileRows = 0;
         }),
         kBmpTooLarge},
        {"65535 x 65535", layout([](BmpLayout& s) {
             s.width = 65535;
             s.height = 65535;
             s.fileRows = 0;
         }),
         kBmpTooLarge},
        {"rows missing", layout([](BmpLayout& s) {
             s.width = 4000;
             s.height = 4000;
             s.fileRows = 1;
         }),
         kBmpTruncated},
        {"last byte missing", layout([](BmpLayout& s) { s.dropTail = 1; }), kBmpTruncated},
        {"32-bit last byte missing", layout([](BmpLayout& s) {
             s.bitCount = 32;
             s.dropTail = 1;
         }),
         kBmpTruncated},
        {"offset past the end", layout([](BmpLayout& s) { s.offsetOverride = 0x7FFFFFF0; }),
         kBmpTruncated},
        {"offset 0xFFFFFFFF", layout([](BmpLayout& s) { s.offsetOverride = 0xFFFFFFFF; }),
         kBmpTruncated},
        {"offset inside the header", layout([](BmpLayout& s) { s.offsetOverride = 20; }),
         kBmpNotBmp},
        {"offset before the masks end", layout([](BmpLayout& s) {
             s.bitCount = 32;
             s.compression = 3;
             s.trailingMasks = true;
             s.offsetOverride = 54;
         }),
         kBmpNotBmp},
    };
    // Bitfield headers of 41 to 51 bytes end inside the masks, which lie
    // neither in the header nor right behind a 40-byte one: unsupported, even
    // when the bytes the header holds begin like the standard masks.
    for (uint32_t infoBytes = 41; infoBytes <= 51; ++infoBytes) {
        BmpLayout s;
        s.bitCount = 32;
        s.compression = 3;
        s.infoBytes = infoBytes;
        std::vector<uint8_t> bytes = BuildBmp(s);
        const uint8_t standard[12] = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0};
        for (uint32_t i = 40; i < infoBytes; ++i) bytes[14 + i] = standard[i - 40];
        cases.push_back({"bitfields in a header of 41 to 51 bytes", bytes, kBmpUnsupported});
    }
    // Cases that need a raw field edit rather than a different picture.
    for (Case& c : cases) {
        const std::string name = c.name;
        if (name == "wrong signature") c.bytes[1] = 'X';
        if (name == "file header only") c.bytes.resize(14);
        if (name == "info size 8") Put32(c.bytes, 14, 8);
        if (name == "core header") Put32(c.bytes, 14, 12);
        if (name == "info size 200") Put32(c.bytes, 14, 200);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = WriteBytes("bad.bmp", c.bytes);
        DibHeader dummy{};
        DibImage image = &dummy;  // must be reset to none
        EXPECT_EQ(ReadBmpFile(path.c_str(), &image), c.expected);
        EXPECT_EQ(image, nullptr);
        EXPECT_EQ(LiveDibBlocks(), liveAtStart_);
    }
}

TEST_F(BmpFileTest, MissingFileAndDirectory) {
    DibImage image = nullptr;
    EXPECT_EQ(ReadBmpFile(PathOf("nothing-here.bmp").c_str(), &image), kBmpMissing);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(ReadBmpFile(nullptr, &image), kBmpMissing);
    EXPECT_EQ(ReadBmpFile(PathOf("nothing-here.bmp").c_str(), nullptr), kBmpMissing);
    // A directory opens on some systems and reads nothing; either way it is no image.
    const BmpStatus status = ReadBmpFile(dir_.string().c_str(), &image);
    EXPECT_TRUE(status == kBmpMissing || status == kBmpNotBmp) << BmpStatusText(status);
    EXPECT_EQ(image, nullptr);
}

TEST_F(BmpFileTest, WriteThenReadGivesTheSameImage) {
    std::mt19937 rng(20240611);
    const std::string path = PathOf("round.bmp");
    for (int width = 1; width <= 9; ++width) {
        for (int height : {0, 1, 2, 5}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
            DibImage image = CreateDibImage(width, height);
            ASSERT_NE(image, nullptr);
            const int64_t stride = DibStride(width);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < 3 * width; ++x)
                    GetDibBits(image)[y * stride + x] = static_cast<uint8_t>(rng());
            }
            ASSERT_EQ(WriteBmpFile(path.c_str(), image), kBmpOk);

            const std::vector<uint8_t> bytes = ReadBytes(path);
            const size_t rowBytes = static_cast<size_t>(stride * height);
            ASSERT_EQ(bytes.size(), 54 + rowBytes);
            EXPECT_EQ(bytes[0], 'B');
            EXPECT_EQ(bytes[1], 'M');
            EXPECT_EQ(Get32(bytes, 2), 54 + rowBytes);
            EXPECT_EQ(Get32(bytes, 10), 54u);
            EXPECT_EQ(Get32(bytes, 14), 40u);
            EXPECT_EQ(Get32(bytes, 18), static_cast<uint32_t>(width));
            EXPECT_EQ(Get32(bytes, 22), static_cast<uint32_t>(height));  // positive: bottom-up
            EXPECT_EQ(bytes[26] | bytes[27] << 8, 1);
            EXPECT_EQ(bytes[28] | bytes[29] << 8, 24);
            EXPECT_EQ(Get32(bytes, 30), 0u);
            EXPECT_EQ(Get32(bytes, 34), rowBytes);
            EXPECT_TRUE(std::equal(bytes.begin() + 54, bytes.end(), GetDibBits(image)));

            DibImage back = nullptr;
            ASSERT_EQ(ReadBmpFile(path.c_str(), &back), kBmpOk);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(GetDibWidth(back), width);
            EXPECT_EQ(GetDibHeight(back), height);
            // Header and rows: the whole block matches.
            const size_t block = DibBlockBytes(width, height);
            EXPECT_EQ(std::memcmp(back, image, block), 0);
            FreeDibImage(back);
            FreeDibImage(image);
        }
    }
}

TEST_F(BmpFileTest, WriteFailuresLeaveNoFile) {
    DibImage image = CreateDibImage(2, 2);
    ASSERT_NE(image, nullptr);
    const std::string intoMissingDir = (dir_ / "no-such-dir" / "out.bmp").string();
    EXPECT_EQ(WriteBmpFile(intoMissingDir.c_str(), image), kBmpWriteFailed);
    EXPECT_EQ(WriteBmpFile(nullptr, image), kBmpWriteFailed);
    const std::string none = PathOf("none.bmp");
    EXPECT_EQ(WriteBmpFile(none.c_str(), nullptr), kBmpWriteFailed);
    EXPECT_FALSE(fs::exists(none));
    FreeDibImage(image);
}

TEST(BmpStatusTextTest, NamesEveryStatus) {
    const struct {
        BmpStatus status;
        const char* text;
    } cases[] = {
        {kBmpOk, "ok"},
        {kBmpMissing, "missing"},
        {kBmpNotBmp, "not a BMP"},
        {kBmpUnsupported, "unsupported format"},
        {kBmpTruncated, "truncated"},
        {kBmpTooLarge, "too large"},
        {kBmpWriteFailed, "cannot write"},
    };
    for (const auto& c : cases) EXPECT_STREQ(BmpStatusText(c.status), c.text);
}

}  // namespace
