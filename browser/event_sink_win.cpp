#include "browser/event_sink_win.h"

#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>

#include "base/text.h"
#include "state/viewer_state.h"
#include "browser/browser_win.h"
#include "resources/resource.h"

namespace {
// The argument at position `index` counted from the first declared one
// (DISPPARAMS holds them in reverse), or null when the event has fewer.
VARIANT* Argument(DISPPARAMS* params, UINT index, UINT declared) {
    if (params == nullptr || params->rgvarg == nullptr || params->cArgs != declared) return nullptr;
    return &params->rgvarg[declared - 1 - index];
}

BSTR StringOf(VARIANT* v) {
    if (v == nullptr) return nullptr;
    if (v->vt == VT_BSTR) return v->bstrVal;
    if (v->vt == (VT_BYREF | VT_BSTR) && v->pbstrVal != nullptr) return *v->pbstrVal;
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal != nullptr) return StringOf(v->pvarVal);
    return nullptr;
}
}  // namespace

BrowserEventSink::BrowserEventSink(IUnknown* control) : control_(control) {
    if (control_ != nullptr) control_->AddRef();
}

BrowserEventSink::~BrowserEventSink() {
    if (control_ != nullptr) control_->Release();
}

IConnectionPoint* BrowserEventSink::FindEventsConnectionPoint() {
    if (control_ == nullptr) return nullptr;
    IConnectionPointContainer* container = nullptr;
    if (FAILED(control_->QueryInterface(IID_IConnectionPointContainer,
                                        reinterpret_cast<void**>(&container)))) {
        return nullptr;
    }
    IConnectionPoint* point = nullptr;
    if (FAILED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point))) point = nullptr;
    container->Release();
    return point;
}

bool BrowserEventSink::Connect() {
    IConnectionPoint* point = FindEventsConnectionPoint();
    if (point == nullptr) return false;
    DWORD cookie = kNotConnected;
    const HRESULT hr = point->Advise(this, &cookie);
    point->Release();
    if (FAILED(hr)) return false;
    cookie_ = cookie;
    return true;
}

HRESULT BrowserEventSink::QueryInterface(REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, DIID_DWebBrowserEvents2)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG BrowserEventSink::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG BrowserEventSink::Release() {
    const LONG count = InterlockedDecrement(&references_);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
}

HRESULT BrowserEventSink::GetTypeInfoCount(UINT* count) {
    if (count != nullptr) *count = 0;
    return S_OK;
}

HRESULT BrowserEventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT BrowserEventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
}

HRESULT BrowserEventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                 EXCEPINFO*, UINT*) {
    switch (id) {
        case DISPID_BEFORENAVIGATE2: {  // pDisp, URL, Flags, TargetFrameName, PostData, Headers,
                                        // Cancel
            VARIANT* disp = Argument(params, 0, 7);
            VARIANT* url = Argument(params, 1, 7);
            if (disp != nullptr && disp->vt == VT_DISPATCH) OnBeforeNavigate2(disp->pdispVal, url);
            break;
        }
        case DISPID_TITLECHANGE: {  // Text
            // An event without its argument is no title: keep the one recorded.
            VARIANT* text = Argument(params, 0, 1);
            if (text != nullptr) OnTitleChange(StringOf(text));
            break;
        }
        case DISPID_NEWWINDOW3: {  // ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl
            VARIANT* cancel = Argument(params, 1, 5);
            VARIANT_BOOL* cancelFlag = nullptr;
            if (cancel != nullptr && cancel->vt == (VT_BYREF | VT_BOOL))
                cancelFlag = cancel->pboolVal;
            OnNewWindow3(cancelFlag, StringOf(Argument(params, 4, 5)));
            break;
        }
        case DISPID_ONQUIT:
            OnBrowserQuit();
            break;
        default:
            break;
    }
    return S_OK;
}

void BrowserEventSink::OnBeforeNavigate2(IDispatch* pDisp, const VARIANT* url) {
    if (control_ == nullptr) return;
    IDispatch* top = nullptr;
    if (FAILED(control_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&top)))) return;
    const bool topLevel = top == pDisp;
    top->Release();
    // Only the top-level document's address is the page's; frames load their own.
    if (!topLevel) return;
    BSTR text = StringOf(const_cast<VARIANT*>(url));
    WideToAnsi(text != nullptr ? text : L"", g_state.currentUrl, sizeof g_state.currentUrl);
}

void BrowserEventSink::OnTitleChange(BSTR text) {
    WideToAnsi(text != nullptr ? text : L"", g_state.pageTitle, sizeof g_state.pageTitle);
}

void BrowserEventSink::OnNewWindow3(VARIANT_BOOL* cancel, BSTR url) {
    if (url != nullptr && url[0] != L'\0') {
        char work[1024];
        if (WideToAnsi(url, work, sizeof work) > 0) {
            // requestedUrl holds less than the work buffer: a longer address is cut.
            CopyText(g_state.requestedUrl, work);
            SendMessageA(g_state.mainWindow, WM_COMMAND, IDM_NAVIGATE_REQUESTED, 0);
        }
    }
    // The page opens in the hosted browser, never in a window of its own.
    if (cancel != nullptr) *cancel = VARIANT_TRUE;
}

void BrowserEventSink::OnBrowserQuit() {
    if (cookie_ == kNotConnected) return;
    IConnectionPoint* point = FindEventsConnectionPoint();
    if (point != nullptr) {
        point->Unadvise(cookie_);
        point->Release();
    }
    cookie_ = kNotConnected;
}

bool ConnectBrowserEvents(IUnknown* control) {
    // The sink lives for the rest of the run: its own reference is never given
    // up, so an unadvise from inside one of its events cannot destroy it.
    static BrowserEventSink* sink = nullptr;
    if (sink == nullptr) sink = new BrowserEventSink(control);
    return sink->Connect();
}
