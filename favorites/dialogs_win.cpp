#include "favorites/dialogs_win.h"

#include <cstdio>
#include <string>
#include <vector>

#include "state/settings.h"
#include "base/text.h"
#include "state/viewer_state.h"
#include "favorites/favorite_params.h"
#include "favorites/favorites_file.h"
#include "favorites/url_history.h"
#include "resources/resource.h"

namespace {
void EndWith(HWND dialog, INT_PTR result) {
    EndDialog(dialog, result);
}

void ReportCannotMakeFile(HWND owner) {
    MessageBoxA(owner, "Can not make a favorite file!", "caustion!", MB_OK | MB_ICONWARNING);
}

// Reads a control's text into a fixed buffer, cut to fit.
template <size_t N>
void ReadControlText(HWND dialog, int id, char (&out)[N]) {
    out[0] = '\0';
    GetDlgItemTextA(dialog, id, out, static_cast<int>(N));
}

// --- FAVORITE ---

// The file is read once, whatever its length: a list of 100,000 entries opens
// at once. The combo box gets its storage up front and draws only at the end.
void RefillFavorites(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_FAVORITE_LIST);
    std::vector<std::string> names;
    ReadFavoriteNames(g_state.favoritesPath, &names);
    size_t bytes = 0;
    for (const std::string& name : names) bytes += name.size() + 1;
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    SendMessageA(list, CB_INITSTORAGE, names.size(), static_cast<LPARAM>(bytes));
    for (const std::string& name : names) {
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(g_state.favoriteIndex), 0);
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

int SelectedFavorite(HWND dialog) {
    return static_cast<int>(SendDlgItemMessageA(dialog, IDC_FAVORITE_LIST, CB_GETCURSEL, 0, 0));
}

void OnFavoriteGo(HWND dialog) {
    g_state.favoriteIndex = SelectedFavorite(dialog);
    char params[kFavoriteFieldSize] = "";
    ReadFavoriteEntry(g_state.favoritesPath, g_state.favoriteIndex, g_state.requestedUrl,
                      sizeof g_state.requestedUrl, params);
    Rect window;
    if (ApplyFavoriteParameters(g_state, params, &window)) {
        MoveWindow(reinterpret_cast<HWND>(g_state.mainWindow), window.left, window.top,
                   window.right - window.left, window.bottom - window.top, TRUE);
    }
    EndWith(dialog, 1);
}

void OnFavoriteAdd(HWND dialog) {
    RECT r = {0, 0, 0, 0};
    GetWindowRect(reinterpret_cast<HWND>(g_state.mainWindow), &r);
    FormatFavoriteParameters(g_state, Rect{r.left, r.top, r.right, r.bottom});
    if (DialogBoxParamA(GetModuleHandleA(nullptr), "ADDFAV", dialog, AddFavoriteDlgProc, 0) != 1)
        return;
    const FavoriteFileResult result = AppendFavorite(g_state.favoritesPath, g_state.pageTitle,
                                                     g_state.currentUrl, g_state.favoriteParams);
    if (result == FavoriteFileResult::kCannotMakeFile) ReportCannotMakeFile(dialog);
    PostMessageA(dialog, WM_COMMAND, FAVORITE_REFILL, 0);
}

void OnFavoriteDelete(HWND dialog) {
    char text[256];
    CopyText(text, LoadResString(IDS_CONFIRM_DELETE));
    if (MessageBoxA(dialog, text, LoadResString(IDS_CAUTION), MB_OKCANCEL) != IDOK) return;
    g_state.favoriteIndex = SelectedFavorite(dialog);
    FavoriteFileReport report;
    const FavoriteFileResult result =
        DeleteFavorite(g_state.favoritesPath, g_state.favoriteIndex, &report);
    if (result == FavoriteFileResult::kCannotMakeFile) ReportCannotMakeFile(dialog);
    // Lines the list does not show as written were copied as they stand; the
    // user should know they are there.
    const std::string problems = FormatFavoriteReport(report);
    if (!problems.empty())
        MessageBoxA(dialog, problems.c_str(), "caustion!", MB_OK | MB_ICONINFORMATION);
    PostMessageA(dialog, WM_COMMAND, FAVORITE_REFILL, 0);
}

void OnFavoriteEdit(HWND dialog) {
    ShellExecuteA(dialog, "open", g_state.favoritesPath, nullptr, nullptr, SW_SHOWNORMAL);
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
}

// --- ADDFAV ---

void ShowParameters(HWND dialog, bool show) {
    ShowWindow(GetDlgItem(dialog, IDC_ADD_PARAMS), show ? SW_SHOW : SW_HIDE);
    ShowWindow(GetDlgItem(dialog, IDC_ADD_PARAMS_LABEL), show ? SW_SHOW : SW_HIDE);
}

void OnAddInit(HWND dialog) {
    SetFocus(dialog);
    // The fields take no more than their buffers hold.
    SendDlgItemMessageA(dialog, IDC_ADD_NAME, EM_LIMITTEXT, sizeof g_state.pageTitle - 1, 0);
    SendDlgItemMessageA(dialog, IDC_ADD_URL, EM_LIMITTEXT, sizeof g_state.currentUrl - 1, 0);
    SendDlgItemMessageA(dialog, IDC_ADD_PARAMS, EM_LIMITTEXT, sizeof g_state.favoriteParams - 1, 0);
    SetDlgItemTextA(dialog, IDC_ADD_NAME, g_state.pageTitle);
    SetDlgItemTextA(dialog, IDC_ADD_URL, g_state.currentUrl);
    SetDlgItemTextA(dialog, IDC_ADD_PARAMS, g_state.favoriteParams);
    CheckDlgButton(dialog, IDC_ADD_SAVE_PARAMS,
                   g_state.saveParameters == 1 ? BST_CHECKED : BST_UNCHECKED);
    ShowParameters(dialog, g_state.saveParameters == 1);
}

void OnAddToggleSave(HWND dialog) {
    g_state.saveParameters = 1 - g_state.saveParameters;
    CheckDlgButton(dialog, IDC_ADD_SAVE_PARAMS,
                   g_state.saveParameters == 1 ? BST_CHECKED : BST_UNCHECKED);
    ShowParameters(dialog, g_state.saveParameters == 1);
}

void OnAddOk(HWND dialog) {
    char name[sizeof g_state.pageTitle];
    char address[sizeof g_state.currentUrl];
    char params[sizeof g_state.favoriteParams];
    ReadControlText(dialog, IDC_ADD_NAME, name);
    ReadControlText(dialog, IDC_ADD_URL, address);
    ReadControlText(dialog, IDC_ADD_PARAMS, params);
    const int save = IsDlgButtonChecked(dialog, IDC_ADD_SAVE_PARAMS) == BST_CHECKED ? 1 : 0;
    if (save == 0) params[0] = '\0';
    // An entry the file cannot hold as one line is refused here, where the
    // user can still shorten it, rather than lost later.
    const FavoriteRefusal refusal = CheckFavoriteEntry(name, address, params);
    if (refusal != FavoriteRefusal::kNone) {
        MessageBoxA(dialog, FavoriteRefusalText(refusal), "caustion!", MB_OK | MB_ICONWARNING);
        return;
    }
    CopyText(g_state.pageTitle, name);
    CopyText(g_state.currentUrl, address);
    CopyText(g_state.favoriteParams, params);
    g_state.saveParameters = save;
    EndWith(dialog, 1);
}

// --- SEARCH ---

void OnUrlInit(HWND dialog) {
    HWND combo = GetDlgItem(dialog, IDC_URL_COMBO);
    SendMessageA(combo, CB_LIMITTEXT, 254, 0);
    SendMessageA(combo, CB_RESETCONTENT, 0, 0);
    for (const auto& slot : g_state.urlHistory) {
        if (slot[0] != '\0') SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(slot));
    }
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    // As in the Run dialog: what the user types replaces the shown address.
    SetFocus(combo);
    SendMessageA(combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

void OnUrlGo(HWND dialog) {
    char address[255];
    ReadControlText(dialog, IDC_URL_COMBO, address);
    CopyText(g_state.requestedUrl, address);
    AddToUrlHistory(g_state, g_state.requestedUrl);
    for (int slot = 0; slot < kUrlHistorySlots; ++slot) {
        char name[kUrlValueNameSize];
        UrlHistoryValueName(slot, name);
        WriteSetting(name, g_state.urlHistory[slot]);
    }
    EndWith(dialog, 1);
}

// --- STBASE ---

void OnFpsOk(HWND dialog) {
    BOOL read = FALSE;
    const UINT fps = GetDlgItemInt(dialog, IDC_FPS_EDIT, &read, FALSE);
    // 0 or unreadable text would stop the timer's arithmetic; keep the old value
    // and let the user correct it.
    if (!read || fps < 1 || fps > 1000) {
        MessageBeep(MB_ICONWARNING);
        SetDlgItemInt(dialog, IDC_FPS_EDIT, static_cast<UINT>(g_state.captureFps), FALSE);
        SendDlgItemMessageA(dialog, IDC_FPS_EDIT, EM_SETSEL, 0, -1);
        SetFocus(GetDlgItem(dialog, IDC_FPS_EDIT));
        return;
    }
    g_state.captureFps = static_cast<int32_t>(fps);
    EndWith(dialog, 1);
}
}  // namespace

INT_PTR CALLBACK FavoriteDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SetFocus(dialog);
        // Four buttons carry the default style; the dialog manager would make the
        // last one ("Edit favorite list file") answer Enter. Enter means GO.
        SendMessageA(dialog, DM_SETDEFID, IDOK, 0);
        PostMessageA(dialog, WM_COMMAND, FAVORITE_REFILL, 0);
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
        case FAVORITE_REFILL:
            RefillFavorites(dialog);
            return FALSE;
        case IDOK:
            OnFavoriteGo(dialog);
            return TRUE;
        case IDCANCEL:
            EndWith(dialog, 0);
            return TRUE;
        case IDC_FAVORITE_ADD:
            OnFavoriteAdd(dialog);
            return FALSE;
        case IDC_FAVORITE_DELETE:
            OnFavoriteDelete(dialog);
            return FALSE;
        case IDC_FAVORITE_EDIT:
            OnFavoriteEdit(dialog);
            return FALSE;
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK AddFavoriteDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        OnAddInit(dialog);
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
        case IDC_ADD_SAVE_PARAMS:
            OnAddToggleSave(dialog);
            return FALSE;
        case IDOK:
            OnAddOk(dialog);
            return TRUE;
        case IDCANCEL:
            EndWith(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK UrlDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        OnUrlInit(dialog);
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
        case IDC_URL_COMBO:
            if (HIWORD(wParam) == CBN_SELCHANGE) PostMessageA(dialog, WM_COMMAND, IDOK, lParam);
            return FALSE;
        case IDOK:
            OnUrlGo(dialog);
            return TRUE;
        case IDCANCEL:
            EndWith(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK CaptureFpsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        SetFocus(dialog);
        SetDlgItemInt(dialog, IDC_FPS_EDIT, static_cast<UINT>(g_state.captureFps), FALSE);
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
        case IDOK:
            OnFpsOk(dialog);
            return TRUE;
        case IDCANCEL:
            EndWith(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}
