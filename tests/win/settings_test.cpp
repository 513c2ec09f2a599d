// The settings store and the string loader, against the real registry of the
// test prefix and the resources linked into this program.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "state/settings.h"

namespace {
const char kKey[] = "Software\\Nodu\\tarven";

class SettingsTest : public ::testing::Test {
   protected:
    void SetUp() override { RegDeleteKeyA(HKEY_CURRENT_USER, kKey); }
    void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, kKey); }

    static void SetRaw(const char* name, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
};
}  // namespace

TEST_F(SettingsTest, AbsentKeyAndValueReadEmpty) {
    char buffer[kSettingReadLimit];
    std::memset(buffer, 'x', sizeof buffer);
    ReadSetting("StereoType", buffer);
    EXPECT_STREQ(buffer, "");
    WriteSetting("Capfrq", "30");
    std::memset(buffer, 'x', sizeof buffer);
    ReadSetting("StereoType", buffer);
    EXPECT_STREQ(buffer, "");
}

TEST_F(SettingsTest, RoundTripsUpToNinetyNineCharacters) {
    for (size_t length : {size_t{0}, size_t{1}, size_t{50}, size_t{99}}) {
        const std::string value(length, 'u');
        WriteSetting("URL3", value.c_str());
        char buffer[kSettingReadLimit + 16];
        std::memset(buffer, '#', sizeof buffer);
        ReadSetting("URL3", buffer);
        EXPECT_EQ(std::string(buffer), value) << length;
        EXPECT_EQ(buffer[kSettingReadLimit], '#');
    }
}

TEST_F(SettingsTest, LongerValuesReadEmptyWithoutOverrun) {
    for (size_t length : {size_t{100}, size_t{101}, size_t{4000}}) {
        const std::string value(length, 'v');
        WriteSetting("URL", value.c_str());
        char buffer[kSettingReadLimit + 16];
        std::memset(buffer, '#', sizeof buffer);
        ReadSetting("URL", buffer);
        EXPECT_STREQ(buffer, "") << length;
        EXPECT_EQ(buffer[kSettingReadLimit], '#');
    }
}

TEST_F(SettingsTest, NonStringValuesReadAsBoundedBytes) {
    const DWORD number = 0x00373737;  // "777" followed by a zero byte
    SetRaw("StereoType", REG_DWORD, &number, sizeof number);
    char buffer[kSettingReadLimit];
    ReadSetting("StereoType", buffer);
    EXPECT_STREQ(buffer, "777");

    const char unterminated[] = {'1', '2'};
    SetRaw("Capfrq", REG_BINARY, unterminated, sizeof unterminated);
    ReadSetting("Capfrq", buffer);
    EXPECT_STREQ(buffer, "12");

    char full[kSettingReadLimit];
    std::memset(full, '9', sizeof full);
    SetRaw("Capfrq", REG_BINARY, full, sizeof full);  // exactly the limit, no terminator
    ReadSetting("Capfrq", buffer);
    EXPECT_STREQ(buffer, "");
}

TEST(LoadResString, AlternatesTwoBuffers) {
    const char* first = LoadResString(4001);
    const char* second = LoadResString(4003);
    EXPECT_STREQ(first, "Duovue Tarven");
    EXPECT_STREQ(second, "Error!");
    EXPECT_NE(first, second);
    const char* third = LoadResString(4002);
    EXPECT_EQ(third, first);  // the third call reuses the first buffer
    EXPECT_STREQ(first, "IE Intialize error!");
    EXPECT_STREQ(second, "Error!");
    EXPECT_STREQ(LoadResString(4100), "");  // no string: the empty text
    EXPECT_STREQ(LoadResString(4010), "%s (dx=%d,dy=%d,%s,zoom=%d,rev=%d)");
    EXPECT_STREQ(LoadResString(4037), "Delete from  favorite list, Are you sure?");
    EXPECT_STREQ(LoadResString(4029), "3D DSP TV");
    const std::string home = LoadResString(4013);
    EXPECT_NE(home.find("/eng/tarven/tarven.html"), std::string::npos);
    EXPECT_NE(std::string(LoadResString(4041)).find("/tarven/close.html"), std::string::npos);
}
