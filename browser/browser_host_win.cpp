#include "browser/browser_win.h"

#include <string>

#include "base/text.h"
#include "state/viewer_state.h"

CreateBrowserHostFn g_createBrowserHostHook = nullptr;

namespace {
using AtlAxWinInitFn = BOOL(WINAPI*)();
using AtlAxGetControlFn = HRESULT(WINAPI*)(HWND, IUnknown**);

HMODULE g_atl = nullptr;
AtlAxGetControlFn g_atlAxGetControl = nullptr;

IWebBrowser2* Browser() {
    return g_state.browser;
}

BSTR AnsiToBstr(const char* text) {
    const int count = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (count <= 0) return SysAllocString(L"");
    std::wstring wide(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &wide[0], count);
    return SysAllocString(wide.c_str());
}
}  // namespace

bool InitControlHosting() {
    if (g_atl == nullptr) g_atl = LoadLibraryA("atl.dll");
    if (g_atl == nullptr) return false;
    auto init = reinterpret_cast<AtlAxWinInitFn>(
        reinterpret_cast<void*>(GetProcAddress(g_atl, "AtlAxWinInit")));
    g_atlAxGetControl = reinterpret_cast<AtlAxGetControlFn>(
        reinterpret_cast<void*>(GetProcAddress(g_atl, "AtlAxGetControl")));
    return init != nullptr && init() != FALSE;
}

void TermControlHosting() {
    // The library stays loaded: windows of its class may still be on their way out.
    g_atlAxGetControl = nullptr;
}

HWND CreateBrowserHost(HWND parent) {
    if (g_createBrowserHostHook != nullptr) return g_createBrowserHostHook(parent);
    return CreateWindowExA(0, "AtlAxWin", "Shell.Explorer.2", WS_CHILD | WS_VISIBLE, 10, 10, 500,
                           300, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
}

IUnknown* GetHostedControl(HWND host) {
    if (host == nullptr) return nullptr;
    static const UINT getControl = RegisterWindowMessageA("WM_ATLGETCONTROL");
    RegisterWindowMessageA("WM_ATLGETHOST");
    IUnknown* control = reinterpret_cast<IUnknown*>(SendMessageA(host, getControl, 0, 0));
    if (control != nullptr) return control;
    // Some hosts answer only through the exported call.
    if (g_atlAxGetControl != nullptr && g_createBrowserHostHook == nullptr) {
        if (SUCCEEDED(g_atlAxGetControl(host, &control))) return control;
    }
    return nullptr;
}

void BrowserNavigate(const char* url) {
    IWebBrowser2* browser = Browser();
    if (browser == nullptr) return;
    VARIANT address;
    VariantInit(&address);
    address.vt = VT_BSTR;
    address.bstrVal = AnsiToBstr(url);
    VARIANT empty;
    VariantInit(&empty);
    browser->Navigate2(&address, &empty, &empty, &empty, &empty);
    VariantClear(&address);
}

void BrowserGoBack() {
    if (Browser() != nullptr) Browser()->GoBack();
}

void BrowserGoForward() {
    if (Browser() != nullptr) Browser()->GoForward();
}

size_t WideToAnsi(const wchar_t* text, char* out, size_t size) {
    if (size == 0) return 0;
    out[0] = '\0';
    if (text == nullptr || text[0] == L'\0') return 0;
    const int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return 0;
    std::string ansi(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, &ansi[0], needed, nullptr, nullptr);
    CopyText(out, size, ansi.c_str());
    // Do not leave a lead byte without its trail byte at the cut.
    size_t length = 0;
    size_t lastStart = 0;
    while (out[length] != '\0') {
        lastStart = length;
        if (IsDBCSLeadByte(static_cast<BYTE>(out[length])) && out[length + 1] != '\0') {
            length += 2;
        } else {
            ++length;
        }
    }
    if (length > 0 && IsDBCSLeadByte(static_cast<BYTE>(out[lastStart])) &&
        lastStart + 1 == length) {
        out[lastStart] = '\0';
        length = lastStart;
    }
    return length;
}
