#include "app/save_picture_win.h"

#include <commdlg.h>
#include <wincodec.h>

#include <cstdio>
#include <string>

#include "app/save_picture.h"
#include "state/settings.h"
#include "base/text.h"
#include "state/viewer_state.h"
#include "base/dib_image.h"
#include "capture/picture_writer_win.h"
#include "resources/resource.h"

namespace {

constexpr float kJpegQuality = 0.95f;

std::string ResString(unsigned id) {
    return LoadResString(id);
}

std::wstring Wide(const std::string& text) {
    const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], n);
    wide.resize(wide.size() - 1);
    return wide;
}

// The system's text for an HRESULT, or its number when there is none.
std::string Reason(HRESULT hr) {
    char text[512] = "";
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, static_cast<DWORD>(hr), 0, text, sizeof text, nullptr);
    std::string reason(text, n);
    while (!reason.empty() &&
           (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' '))
        reason.pop_back();
    if (reason.empty()) {
        char number[32];
        std::snprintf(number, sizeof number, "error 0x%08lX", static_cast<unsigned long>(hr));
        reason = number;
    }
    return reason;
}

void ShowFailure(HWND owner, const std::string& path, HRESULT hr) {
    char message[1024];
    std::snprintf(message, sizeof message, ResString(IDS_SAVE_FAILED).c_str(), path.c_str(),
                  Reason(hr).c_str());
    const std::string caption = ResString(IDS_SAVE_TITLE);
    MessageBoxA(owner, message, caption.c_str(), MB_OK | MB_ICONERROR);
}

std::string ModeName(int32_t mode) {
    // Only the ten menu modes have names.
    if (mode < 0 || mode > 9) return "";
    return ResString(static_cast<unsigned>(IDS_MODE_NAME_BASE + mode));
}

const GUID& ContainerFormat(SavedPictureType type) {
    switch (type) {
        case SavedPictureType::kJpeg:
            return GUID_ContainerFormatJpeg;
        case SavedPictureType::kBmp:
            return GUID_ContainerFormatBmp;
        case SavedPictureType::kPng:
            break;
    }
    return GUID_ContainerFormatPng;
}

// Asks for the file; false when the user cancels.
bool AskForFile(HWND owner, const std::string& suggested, SaveTarget* target) {
    char file[MAX_PATH] = "";
    CopyText(file, suggested.c_str());
    // The filter's parts are separated by '|' in the string table.
    std::string filter = ResString(IDS_SAVE_FILTER);
    for (char& c : filter) {
        if (c == '|') c = '\0';
    }
    filter.push_back('\0');
    const std::string title = ResString(IDS_SAVE_TITLE);
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = "png";
    // No test file: a folder that cannot be written is reported by the save
    // itself, with the file's name and the reason.
    ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                OFN_NOCHANGEDIR | OFN_NOTESTFILECREATE;
    if (!GetSaveFileNameA(&ofn)) return false;
    *target = ChooseSaveTarget(file, static_cast<int>(ofn.nFilterIndex));
    return true;
}

// Writes under the temporary name, then gives the file its own; S_OK or why not.
HRESULT WriteThenRename(const SaveTarget& target, DibImage image) {
    const std::string temporary = TemporarySavePath(target.path);
    HRESULT hr =
        WriteDibWithWic(Wide(temporary).c_str(), image, ContainerFormat(target.type), kJpegQuality);
    if (SUCCEEDED(hr) &&
        !MoveFileExA(temporary.c_str(), target.path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        hr = HRESULT_FROM_WIN32(GetLastError());
    }
    if (FAILED(hr)) DeleteFileA(temporary.c_str());
    return hr;
}

}  // namespace

void OnSavePicture(HWND mainWindow) {
    DibImage shown = g_state.viewImage.get();
    if (shown == nullptr || GetDibWidth(shown) == 0 || GetDibHeight(shown) == 0) {
        const std::string text = ResString(IDS_NO_PICTURE);
        const std::string caption = ResString(IDS_SAVE_TITLE);
        MessageBoxA(mainWindow, text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The view replaces its picture on every tick, also while the dialog is open.
    const DibOwner snapshot(CopyDibImage(shown));
    if (snapshot == nullptr) {
        ShowFailure(mainWindow, "", E_OUTOFMEMORY);
        return;
    }
    const std::string suggested = SuggestedPictureName(g_state.pageTitle, g_state.currentUrl,
                                                       ModeName(g_state.stereoMode).c_str());
    SaveTarget target;
    if (!AskForFile(mainWindow, suggested, &target)) return;
    const HRESULT hr = WriteThenRename(target, snapshot.get());
    if (FAILED(hr)) ShowFailure(mainWindow, target.path, hr);
}
