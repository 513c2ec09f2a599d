// Decisions of the "Save picture" command that need no window: the name the
// Save As dialog suggests, the type and final name of the chosen file, and the
// temporary name the picture is written under before it takes its own.
#pragma once

#include <cstddef>
#include <string>

enum class SavedPictureType { kPng, kJpeg, kBmp };

// The Save As dialog's file types, in the order of its list (filter index 1..3).
constexpr SavedPictureType kSaveDialogTypes[] = {SavedPictureType::kPng, SavedPictureType::kJpeg,
                                                 SavedPictureType::kBmp};

// Longest suggested name, in bytes, before the extension.
constexpr size_t kMaxSuggestedNameBytes = 100;

// The page title (or, without one, the address without its scheme), " - ",
// and the mode's name (none for a mode without one); with the characters that
// Windows does not allow in file names (\ / : * ? " < > | and control
// characters) removed, spaces and dots trimmed from both ends, and cut to
// kMaxSuggestedNameBytes. "picture" when nothing is left.
std::string SuggestedPictureName(const char* pageTitle, const char* address, const char* modeName);

struct SaveTarget {
    std::string path;
    SavedPictureType type = SavedPictureType::kPng;
};

// The file a name from the dialog stands for: a name ending in .png, .jpg,
// .jpeg or .bmp (any case) is saved in that type; any other name gets the
// extension of the type chosen in the dialog's list (filterIndex 1-based; out
// of range means PNG).
SaveTarget ChooseSaveTarget(const std::string& chosenPath, int filterIndex);

// ".png", ".jpg", ".bmp".
const char* SavedPictureExtension(SavedPictureType type);

// The name the picture is written under first, in the same folder, so that a
// failed write never leaves a half-written file under the chosen name.
std::string TemporarySavePath(const std::string& path);
