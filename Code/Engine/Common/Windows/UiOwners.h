#pragma once
// Owners of what the windows and the browser control hand out: a window handle, a BSTR, the
// VARIANT arguments of a dispatch call, a paint's device context and a connection point's advice.
// Each gives back what it holds exactly once, on every path; the handle owners move, none copies.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"

#include <windows.h>
#include <ocidl.h>
#include <oleauto.h>

#include <utility>

// A window this code created; destroyed with DestroyWindow unless it is gone already.
class WindowHandle
{
public:
    WindowHandle() = default;
    explicit WindowHandle(HWND window) : Window(window) {}
    ~WindowHandle() { Reset(); }
    WindowHandle(WindowHandle&& other) noexcept : Window(std::exchange(other.Window, nullptr)) {}
    WindowHandle& operator=(WindowHandle&& other) noexcept
    {
        if (this != &other) {
            Reset();
            Window = std::exchange(other.Window, nullptr);
        }
        return *this;
    }
    WindowHandle(const WindowHandle&) = delete;
    WindowHandle& operator=(const WindowHandle&) = delete;

    HWND Get() const { return Window; }
    explicit operator bool() const { return Window != nullptr; }
    void Reset(HWND window = nullptr)
    {
        HWND old = std::exchange(Window, window);
        if (old != nullptr && IsWindow(old))
            DestroyWindow(old);
    }
    HWND Release() { return std::exchange(Window, nullptr); }

private:
    HWND Window = nullptr;
};

// A BSTR, freed with SysFreeString: made from engine text (embedded zeros kept), or received from
// a call that hands one out (`Receive`).
class BstrString
{
public:
    BstrString() = default;
    explicit BstrString(const xString& text)
        : Value(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.CStr()), text.Length()))
    {
    }
    explicit BstrString(const wchar_t* text) : Value(SysAllocString(text)) {}
    ~BstrString() { SysFreeString(Value); }
    BstrString(const BstrString&) = delete;
    BstrString& operator=(const BstrString&) = delete;

    BSTR Get() const { return Value; }
    // For out parameters: frees what is held and gives the slot to fill.
    BSTR* Receive()
    {
        SysFreeString(Value);
        Value = nullptr;
        return &Value;
    }
    // The text held, embedded zeros kept; empty when none.
    xString Text() const
    {
        if (Value == nullptr)
            return xString();
        const auto* first = reinterpret_cast<const char16_t*>(Value);
        return xString(first, first + SysStringLen(Value));
    }

private:
    BSTR Value = nullptr;
};

// The arguments of IDispatch::Invoke, each VARIANT cleared when the array goes.
class VariantArray
{
public:
    VariantArray() = default;
    ~VariantArray()
    {
        for (VARIANT& value : Values)
            VariantClear(&value);
    }
    VariantArray(const VariantArray&) = delete;
    VariantArray& operator=(const VariantArray&) = delete;

    // Appends a VT_BSTR holding a copy of the text.
    void PushString(const xString& text)
    {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.CStr()), text.Length());
        Values.PushBack(value);
    }
    VARIANT* Data() { return Values.Data(); }
    size_t Size() const { return Values.Size(); }

private:
    AlignedVector<VARIANT> Values;
};

// The device context of one WM_PAINT: BeginPaint on construction, EndPaint on every path.
class PaintDc
{
public:
    explicit PaintDc(HWND window) : Window(window), Dc(BeginPaint(window, &Paint)) {}
    ~PaintDc()
    {
        if (Dc != nullptr)
            EndPaint(Window, &Paint);
    }
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;

    HDC Get() const { return Dc; }
    const RECT& Area() const { return Paint.rcPaint; }

private:
    HWND Window;
    PAINTSTRUCT Paint = {};
    HDC Dc;
};

// A sink advised to a connection point: unadvised and released when the owner goes.
class ConnectionAdvice
{
public:
    ConnectionAdvice() = default;
    ~ConnectionAdvice() { Reset(); }
    ConnectionAdvice(const ConnectionAdvice&) = delete;
    ConnectionAdvice& operator=(const ConnectionAdvice&) = delete;

    // Takes the point's reference; false (and nothing held) when Advise failed.
    bool Advise(IConnectionPoint* point, IUnknown* sink)
    {
        Reset();
        if (point == nullptr)
            return false;
        if (FAILED(point->Advise(sink, &Cookie))) {
            point->Release();
            return false;
        }
        Point = point;
        return true;
    }
    void Reset()
    {
        if (Point != nullptr) {
            Point->Unadvise(Cookie);
            Point->Release();
            Point = nullptr;
        }
        Cookie = 0;
    }
    bool IsAdvised() const { return Point != nullptr; }

private:
    IConnectionPoint* Point = nullptr;
    DWORD Cookie = 0;
};
