// The program's few settings: string values under one key of the current user.
#pragma once

constexpr int kSettingReadLimit = 100;  // bytes, terminator included

// `buffer` must hold kSettingReadLimit bytes. An absent key or value, or a value
// that does not fit, reads as the empty text.
void ReadSetting(const char* name, char* buffer);
void WriteSetting(const char* name, const char* text);

// Texts of the program's string table, in two alternating 256-byte buffers:
// the results of the last two calls are valid together.
const char* LoadResString(unsigned id);
