#include <exdisp.h>
#include <ole2.h>
#include <shlobj.h>

#include "base/text.h"
#include "browser/browser_win.h"

namespace {
void ReleaseIf(IUnknown* object) {
    if (object != nullptr) object->Release();
}
}  // namespace

HRESULT GetRunningIeUrl(char* text, size_t size) {
    HWND frame = FindWindowA("IEFrame", nullptr);
    if (size == 0) return E_INVALIDARG;
    text[0] = '\0';

    IUnknown* unknown = nullptr;
    HRESULT hr =
        CoCreateInstance(CLSID_ShellWindows, nullptr,
                         CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                         IID_IUnknown, reinterpret_cast<void**>(&unknown));
    if (FAILED(hr)) return hr;
    hr = OleRun(unknown);
    IShellWindows* windows = nullptr;
    if (SUCCEEDED(hr)) {
        hr = unknown->QueryInterface(IID_IShellWindows, reinterpret_cast<void**>(&windows));
    }
    unknown->Release();
    if (FAILED(hr)) return hr;

    for (long i = 0;; ++i) {
        long count = 0;
        hr = windows->get_Count(&count);
        if (FAILED(hr) || i >= count) break;
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        IDispatch* item = nullptr;
        hr = windows->Item(index, &item);
        if (FAILED(hr)) break;
        IWebBrowser2* browser = nullptr;
        if (item != nullptr) {
            hr = item->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser));
            item->Release();
        }
        VariantClear(&index);
        if (browser == nullptr) {
            if (hr == E_NOINTERFACE || item == nullptr) {
                hr = S_OK;
                continue;
            }
            break;
        }
        SHANDLE_PTR handle = 0;
        // With no IE frame, a window that reports no handle of its own is no match either.
        if (FAILED(browser->get_HWND(&handle)) || frame == nullptr ||
            reinterpret_cast<HWND>(handle) != frame) {
            browser->Release();
            continue;
        }
        BSTR location = nullptr;
        hr = browser->get_LocationURL(&location);
        if (SUCCEEDED(hr) && location != nullptr) {
            // The caller's buffer holds less than an address may be long: it is cut.
            WideToAnsi(location, text, size);
            SysFreeString(location);
        }
        browser->Release();
        break;
    }
    ReleaseIf(windows);
    return FAILED(hr) ? hr : S_OK;
}
