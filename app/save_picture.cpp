#include "app/save_picture.h"

#include <cctype>
#include <cstring>

#include "base/text.h"

namespace {

bool AllowedInFileName(unsigned char c) {
    return c >= 32 && c != 127 && std::strchr("\\/:*?\"<>|", c) == nullptr;
}

std::string Trimmed(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '.')) ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '.')) --end;
    return text.substr(begin, end - begin);
}

// The address without "scheme://", which says nothing about the picture.
const char* WithoutScheme(const char* address) {
    const char* mark = std::strstr(address, "://");
    if (mark == nullptr) return address;
    for (const char* p = address; p < mark; ++p) {
        if (!std::isalpha(static_cast<unsigned char>(*p))) return address;
    }
    return mark + 3;
}

}  // namespace

std::string SuggestedPictureName(const char* pageTitle, const char* address, const char* modeName) {
    std::string cleanSource, cleanMode;
    const char* source = pageTitle != nullptr && pageTitle[0] != '\0'
                             ? pageTitle
                             : (address != nullptr ? WithoutScheme(address) : "");
    for (const char* p = source; *p != '\0'; ++p) {
        if (AllowedInFileName(static_cast<unsigned char>(*p))) cleanSource.push_back(*p);
    }
    for (const char* p = modeName != nullptr ? modeName : ""; *p != '\0'; ++p) {
        if (AllowedInFileName(static_cast<unsigned char>(*p))) cleanMode.push_back(*p);
    }
    cleanSource = Trimmed(cleanSource);
    cleanMode = Trimmed(cleanMode);
    std::string name = cleanSource;
    if (!cleanMode.empty()) name = name.empty() ? cleanMode : name + " - " + cleanMode;
    // The mode's name is kept whole when it leaves room; the title gives way to it.
    if (name.size() > kMaxSuggestedNameBytes) {
        const std::string tail = cleanMode.empty() ? "" : " - " + cleanMode;
        if (!cleanSource.empty() && tail.size() < kMaxSuggestedNameBytes) {
            name = Trimmed(cleanSource.substr(0, kMaxSuggestedNameBytes - tail.size())) + tail;
        }
        name = Trimmed(name.substr(0, kMaxSuggestedNameBytes));
    }
    return name.empty() ? "picture" : name;
}

const char* SavedPictureExtension(SavedPictureType type) {
    switch (type) {
        case SavedPictureType::kPng:
            return ".png";
        case SavedPictureType::kJpeg:
            return ".jpg";
        case SavedPictureType::kBmp:
            return ".bmp";
    }
    return ".png";
}

SaveTarget ChooseSaveTarget(const std::string& chosenPath, int filterIndex) {
    const struct {
        const char* suffix;
        SavedPictureType type;
    } named[] = {{".png", SavedPictureType::kPng},
                 {".jpg", SavedPictureType::kJpeg},
                 {".jpeg", SavedPictureType::kJpeg},
                 {".bmp", SavedPictureType::kBmp}};
    for (const auto& n : named) {
        if (EndsWithNoCase(chosenPath, n.suffix)) return {chosenPath, n.type};
    }
    constexpr int kTypes = static_cast<int>(sizeof kSaveDialogTypes / sizeof kSaveDialogTypes[0]);
    const SavedPictureType type = filterIndex >= 1 && filterIndex <= kTypes
                                      ? kSaveDialogTypes[filterIndex - 1]
                                      : SavedPictureType::kPng;
    return {chosenPath + SavedPictureExtension(type), type};
}

std::string TemporarySavePath(const std::string& path) {
    return path + ".part";
}
