#include "capture/picture_writer_win.h"

#include <wincodec.h>

namespace {

// Releases a COM pointer when it goes out of scope.
template <typename T>
struct ComRef {
    T* p = nullptr;
    ~ComRef() {
        if (p != nullptr) p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

HRESULT SetJpegQuality(IPropertyBag2* options, float quality) {
    PROPBAG2 option = {};
    wchar_t name[] = L"ImageQuality";
    option.pstrName = name;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R4;
    value.fltVal = quality;
    return options->Write(1, &option, &value);
}

HRESULT WriteFrame(IWICBitmapEncoder* encoder, DibImage image, bool jpeg, float jpegQuality) {
    ComRef<IWICBitmapFrameEncode> frame;
    ComRef<IPropertyBag2> options;
    HRESULT hr = encoder->CreateNewFrame(&frame, &options);
    if (SUCCEEDED(hr) && jpeg && options.p != nullptr) hr = SetJpegQuality(options.p, jpegQuality);
    if (SUCCEEDED(hr)) hr = frame->Initialize(options.p);
    const UINT width = GetDibWidth(image);
    const UINT height = GetDibHeight(image);
    if (SUCCEEDED(hr)) hr = frame->SetSize(width, height);
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
    // An encoder that wants other pixels would change them: refuse rather than convert.
    if (SUCCEEDED(hr) && !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
        hr = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
    }
    // The image is stored bottom-up; the encoder takes lines from the top.
    const UINT stride = static_cast<UINT>(DibStride(width));
    for (UINT y = 0; SUCCEEDED(hr) && y < height; ++y) {
        hr = frame->WritePixels(1, stride, stride, DibPixel(image, 0, static_cast<int>(y)));
    }
    if (SUCCEEDED(hr)) hr = frame->Commit();
    return hr;
}

}  // namespace

HRESULT WriteDibWithWic(const wchar_t* path, DibImage image, REFGUID containerFormat,
                        float jpegQuality) {
    if (image == nullptr || GetDibWidth(image) == 0 || GetDibHeight(image) == 0)
        return E_INVALIDARG;
    ComRef<IWICImagingFactory> factory;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
    ComRef<IWICStream> stream;
    if (SUCCEEDED(hr)) hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(path, GENERIC_WRITE);
    ComRef<IWICBitmapEncoder> encoder;
    if (SUCCEEDED(hr)) hr = factory->CreateEncoder(containerFormat, nullptr, &encoder);
    if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.p, WICBitmapEncoderNoCache);
    if (SUCCEEDED(hr)) {
        hr = WriteFrame(encoder.p, image, IsEqualGUID(containerFormat, GUID_ContainerFormatJpeg),
                        jpegQuality);
    }
    if (SUCCEEDED(hr)) hr = encoder->Commit();
    return hr;
}
