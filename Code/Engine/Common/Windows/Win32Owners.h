#pragma once
// Owners of Win32 handles, COM pointers, GDI objects and library start-ups: each releases what it
// holds exactly once, on every path, and can be moved but not copied. Also the two views that
// Win32 calls need of the engine's UTF-16 text. Windows builds only.
#include "Engine/Common/xString.h"

#include <windows.h>
#include <wincrypt.h>
#include <wininet.h>
#include <objbase.h>
#include <ole2.h>

#include <utility>

// A handle with its own empty value and close function.
template <typename HandleType, typename Traits>
class Win32Owner
{
public:
    Win32Owner() = default;
    explicit Win32Owner(HandleType handle) : Handle_(handle) {}
    ~Win32Owner() { Reset(); }
    Win32Owner(const Win32Owner&) = delete;
    Win32Owner& operator=(const Win32Owner&) = delete;
    Win32Owner(Win32Owner&& other) noexcept : Handle_(other.Release()) {}
    Win32Owner& operator=(Win32Owner&& other) noexcept
    {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }

    HandleType Get() const { return Handle_; }
    bool IsValid() const { return Traits::IsValid(Handle_); }
    explicit operator bool() const { return IsValid(); }

    // Closes what is held and takes the new handle.
    void Reset(HandleType handle = Traits::Empty())
    {
        if (Traits::IsValid(Handle_))
            Traits::Close(Handle_);
        Handle_ = handle;
    }
    // Gives up ownership without closing.
    HandleType Release()
    {
        HandleType handle = Handle_;
        Handle_ = Traits::Empty();
        return handle;
    }

private:
    HandleType Handle_ = Traits::Empty();
};

// Kernel handles: both NULL and INVALID_HANDLE_VALUE mean "none" (CreateFileW returns the one,
// CreateEventW the other).
struct KernelHandleTraits
{
    static HANDLE Empty() { return nullptr; }
    static bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { CloseHandle(h); }
};
struct FindHandleTraits
{
    static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { FindClose(h); }
};
// Handles whose only empty value is null.
template <typename HandleType>
struct NullEmptyTraits
{
    static HandleType Empty() { return nullptr; }
    static bool IsValid(HandleType h) { return h != nullptr; }
};
struct InternetHandleTraits : NullEmptyTraits<HINTERNET> { static void Close(HINTERNET h) { InternetCloseHandle(h); } };
struct GdiObjectTraits : NullEmptyTraits<HGDIOBJ> { static void Close(HGDIOBJ h) { DeleteObject(h); } };
struct MemoryDcTraits : NullEmptyTraits<HDC> { static void Close(HDC h) { DeleteDC(h); } };
struct GlobalMemoryTraits : NullEmptyTraits<HGLOBAL> { static void Close(HGLOBAL h) { GlobalFree(h); } };
struct IconTraits : NullEmptyTraits<HICON> { static void Close(HICON h) { DestroyIcon(h); } };

struct CertContextTraits
{
    static PCCERT_CONTEXT Empty() { return nullptr; }
    static bool IsValid(PCCERT_CONTEXT c) { return c != nullptr; }
    static void Close(PCCERT_CONTEXT c) { CertFreeCertificateContext(c); }
};
struct CertStoreTraits
{
    static HCERTSTORE Empty() { return nullptr; }
    static bool IsValid(HCERTSTORE s) { return s != nullptr; }
    static void Close(HCERTSTORE s) { CertCloseStore(s, 0); }
};
struct CertChainTraits
{
    static PCCERT_CHAIN_CONTEXT Empty() { return nullptr; }
    static bool IsValid(PCCERT_CHAIN_CONTEXT c) { return c != nullptr; }
    static void Close(PCCERT_CHAIN_CONTEXT c) { CertFreeCertificateChain(c); }
};

using KernelHandle = Win32Owner<HANDLE, KernelHandleTraits>;
using FindHandle = Win32Owner<HANDLE, FindHandleTraits>;
using InternetHandle = Win32Owner<HINTERNET, InternetHandleTraits>;
using GdiObject = Win32Owner<HGDIOBJ, GdiObjectTraits>;       // pens, brushes, bitmaps, fonts, regions
using MemoryDc = Win32Owner<HDC, MemoryDcTraits>;             // CreateCompatibleDC
using GlobalMemory = Win32Owner<HGLOBAL, GlobalMemoryTraits>;
using IconHandle = Win32Owner<HICON, IconTraits>;             // icons made at run time, not loaded shared
// Certificates, stores and chains. CertDeleteCertificateFromStore frees the context it is
// given even when it fails: Release() it into that call.
using CertContext = Win32Owner<PCCERT_CONTEXT, CertContextTraits>;
using CertStore = Win32Owner<HCERTSTORE, CertStoreTraits>;
using CertChain = Win32Owner<PCCERT_CHAIN_CONTEXT, CertChainTraits>;

// The two handles CreateProcessW hands out: the process and its first thread, each closed once.
struct ProcessHandles
{
    ProcessHandles() = default;
    explicit ProcessHandles(const PROCESS_INFORMATION& created)
        : Process(created.hProcess), Thread(created.hThread), ProcessId(created.dwProcessId)
    {
    }
    KernelHandle Process;
    KernelHandle Thread;
    DWORD ProcessId = 0;
};

// A device context borrowed from a window (GetDC / GetWindowDC), given back with ReleaseDC.
class WindowDc
{
public:
    explicit WindowDc(HWND window) : Window_(window), Dc_(GetDC(window)) {}
    ~WindowDc()
    {
        if (Dc_ != nullptr)
            ReleaseDC(Window_, Dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return Dc_; }
    explicit operator bool() const { return Dc_ != nullptr; }

private:
    HWND Window_;
    HDC Dc_;
};

// Selects an object into a device context and puts the previous one back on scope exit.
class SelectedObject
{
public:
    SelectedObject(HDC dc, HGDIOBJ object) : Dc_(dc), Previous_(SelectObject(dc, object)) {}
    ~SelectedObject()
    {
        if (Previous_ != nullptr && Previous_ != HGDI_ERROR)
            SelectObject(Dc_, Previous_);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC Dc_;
    HGDIOBJ Previous_;
};

// A COM interface pointer: one reference owned, released once.
template <typename Interface>
class ComPtr
{
public:
    ComPtr() = default;
    explicit ComPtr(Interface* pointer) : Pointer_(pointer) {}  // takes over one reference
    ~ComPtr() { Reset(); }
    ComPtr(const ComPtr& other) : Pointer_(other.Pointer_)
    {
        if (Pointer_ != nullptr)
            Pointer_->AddRef();
    }
    ComPtr& operator=(const ComPtr& other)
    {
        if (this != &other)
        {
            if (other.Pointer_ != nullptr)
                other.Pointer_->AddRef();
            Reset(other.Pointer_);
        }
        return *this;
    }
    ComPtr(ComPtr&& other) noexcept : Pointer_(other.Detach()) {}
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other)
            Reset(other.Detach());
        return *this;
    }

    Interface* Get() const { return Pointer_; }
    Interface* operator->() const { return Pointer_; }
    explicit operator bool() const { return Pointer_ != nullptr; }

    // For out parameters: releases what is held and gives the slot to fill.
    Interface** Receive()
    {
        Reset();
        return &Pointer_;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

    void Reset(Interface* pointer = nullptr)
    {
        if (Pointer_ != nullptr)
            Pointer_->Release();
        Pointer_ = pointer;
    }
    Interface* Detach()
    {
        Interface* pointer = Pointer_;
        Pointer_ = nullptr;
        return pointer;
    }

    // QueryInterface for another interface; empty when the object does not offer it.
    template <typename Other>
    ComPtr<Other> As() const
    {
        ComPtr<Other> other;
        if (Pointer_ != nullptr)
            Pointer_->QueryInterface(__uuidof(Other), other.ReceiveVoid());
        return other;
    }

private:
    Interface* Pointer_ = nullptr;
};

// A VARIANT, cleared on every path (callers link oleaut32).
class VariantOwner
{
public:
    VariantOwner() { VariantInit(&Value); }
    ~VariantOwner() { VariantClear(&Value); }
    VariantOwner(const VariantOwner&) = delete;
    VariantOwner& operator=(const VariantOwner&) = delete;
    VARIANT Value;
};

// A library start-up of this thread, undone on scope exit when it succeeded (a nested start-up
// that reports S_FALSE counts too and is undone as well).
class ThreadStartup
{
public:
    ThreadStartup(const ThreadStartup&) = delete;
    ThreadStartup& operator=(const ThreadStartup&) = delete;
    bool Succeeded() const { return SUCCEEDED(Result_); }

protected:
    explicit ThreadStartup(HRESULT result) : Result_(result) {}
    ~ThreadStartup() = default;

private:
    HRESULT Result_;
};

// COM for this thread (single-threaded apartment).
class ComStartup : public ThreadStartup
{
public:
    ComStartup() : ThreadStartup(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComStartup()
    {
        if (Succeeded())
            CoUninitialize();
    }
};

// OLE for this thread (needed by the browser control's container and drag and drop).
class OleStartup : public ThreadStartup
{
public:
    OleStartup() : ThreadStartup(OleInitialize(nullptr)) {}
    ~OleStartup()
    {
        if (Succeeded())
            OleUninitialize();
    }
};

// GDI+ start-up token; declared here without <gdiplus.h> so that files that do not draw need not
// include it. Defined in Win32Owners.cpp.
class GdiplusStartupOwner
{
public:
    GdiplusStartupOwner();
    ~GdiplusStartupOwner();
    GdiplusStartupOwner(const GdiplusStartupOwner&) = delete;
    GdiplusStartupOwner& operator=(const GdiplusStartupOwner&) = delete;
    bool Succeeded() const { return Token_ != 0; }

private:
    ULONG_PTR Token_ = 0;
};

// The engine's UTF-16 text as Win32 wants it. xString keeps a zero unit after its text and
// char16_t has wchar_t's size and layout on Windows, so no copy is needed.
inline const wchar_t* Wide(const xString& text)
{
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wchar_t is UTF-16");
    return reinterpret_cast<const wchar_t*>(text.CStr());
}
inline xString FromWide(const wchar_t* text)
{
    return xString(reinterpret_cast<const char16_t*>(text));
}
inline xString FromWide(const wchar_t* text, size_t count)
{
    const auto* first = reinterpret_cast<const char16_t*>(text);
    return xString(first, first + count);
}
