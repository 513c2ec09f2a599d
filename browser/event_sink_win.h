// BrowserEventSink: the dispatch-only listener on the control's DWebBrowserEvents2.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>

// COM interfaces have no virtual destructor by design; the sink deletes itself
// in Release, through its own type.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif
class BrowserEventSink : public IDispatch {
   public:
    // Keeps a reference to the control's IUnknown; not yet connected.
    explicit BrowserEventSink(IUnknown* control);
    virtual ~BrowserEventSink();

    // Advises the sink on the control's connection point; false when that fails.
    bool Connect();
    bool IsConnected() const { return cookie_ != kNotConnected; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*,
                                     EXCEPINFO*, UINT*) override;

   private:
    static constexpr DWORD kNotConnected = 0;

    void OnBeforeNavigate2(IDispatch* pDisp, const VARIANT* url);
    void OnTitleChange(BSTR text);
    void OnNewWindow3(VARIANT_BOOL* cancel, BSTR url);
    void OnBrowserQuit();
    IConnectionPoint* FindEventsConnectionPoint();

    LONG references_ = 1;
    IUnknown* control_;
    DWORD cookie_ = kNotConnected;
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
