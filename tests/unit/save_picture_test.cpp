#include "app/save_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SavePictureTest, SuggestedNameFromTitleOrAddressAndMode) {
    const std::string longTitle(150, 'x');
    const std::string longMode(120, 'm');
    const struct {
        const char* title;
        const char* address;
        const char* mode;
        std::string name;
    } cases[] = {
        {"Stereo pairs of Kyoto", "http://example.org/k.html", "Color Anaglyph",
         "Stereo pairs of Kyoto - Color Anaglyph"},
        {"", "http://example.org/pairs/k.html?x=1", "Dubois Anaglyph",
         "example.orgpairsk.htmlx=1 - Dubois Anaglyph"},
        {"", "file:///C:/pictures/pair.html", "Mirror", "Cpicturespair.html - Mirror"},
        {"", "about:blank", "Interlaced", "aboutblank - Interlaced"},
        {"A: \"B\" <c> | d? * e\\f/g", "", "Y/B Anaglyph", "A B c  d  efg - YB Anaglyph"},
        {"tab\there\r\nnew", "", "Side-by-side", "tabherenew - Side-by-side"},
        {"  ..dots and spaces.. ", "", "", "dots and spaces"},
        {"", "", "3D DLP TV", "3D DLP TV"},
        {"", "", "", "picture"},
        {"???", "", "", "picture"},
        {nullptr, nullptr, nullptr, "picture"},
        {"CON", "", "Mirror", "CON - Mirror"},
        {longTitle.c_str(), "", "Half Color Anaglyph",
         std::string(78, 'x') + " - Half Color Anaglyph"},
        {longTitle.c_str(), "", "", std::string(100, 'x')},
        {"Title", "", longMode.c_str(), "Title - " + std::string(92, 'm')},
    };
    for (const auto& c : cases) {
        const std::string name = SuggestedPictureName(c.title, c.address, c.mode);
        EXPECT_EQ(name, c.name) << (c.title ? c.title : "(null)");
        EXPECT_LE(name.size(), kMaxSuggestedNameBytes);
    }
}

TEST(SavePictureTest, TypeFromTheNameOrTheChosenListEntry) {
    const struct {
        const char* chosen;
        int filterIndex;
        const char* path;
        SavedPictureType type;
    } cases[] = {
        {"C:\\p\\a.png", 2, "C:\\p\\a.png", SavedPictureType::kPng},
        {"C:\\p\\a.JPG", 1, "C:\\p\\a.JPG", SavedPictureType::kJpeg},
        {"C:\\p\\a.jpeg", 3, "C:\\p\\a.jpeg", SavedPictureType::kJpeg},
        {"C:\\p\\a.Bmp", 1, "C:\\p\\a.Bmp", SavedPictureType::kBmp},
        {"C:\\p\\a", 1, "C:\\p\\a.png", SavedPictureType::kPng},
        {"C:\\p\\a", 2, "C:\\p\\a.jpg", SavedPictureType::kJpeg},
        {"C:\\p\\a", 3, "C:\\p\\a.bmp", SavedPictureType::kBmp},
        {"C:\\p\\a.gif", 3, "C:\\p\\a.gif.bmp", SavedPictureType::kBmp},
        {"C:\\p\\a", 0, "C:\\p\\a.png", SavedPictureType::kPng},
        {"C:\\p\\a", 4, "C:\\p\\a.png", SavedPictureType::kPng},
        {"C:\\p\\png", 2, "C:\\p\\png.jpg", SavedPictureType::kJpeg},
    };
    for (const auto& c : cases) {
        const SaveTarget target = ChooseSaveTarget(c.chosen, c.filterIndex);
        EXPECT_EQ(target.path, c.path) << c.chosen << " " << c.filterIndex;
        EXPECT_EQ(target.type, c.type) << c.chosen << " " << c.filterIndex;
    }
    EXPECT_EQ(TemporarySavePath("C:\\p\\a.png"), "C:\\p\\a.png.part");
}

}  // namespace
