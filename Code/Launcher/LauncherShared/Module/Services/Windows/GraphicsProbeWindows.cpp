/*
 * Runs inside the separate probe process. It asks Direct3D 9 for adapter 0's identity, shader
 * model 3 support and a vendor-dependent set of format checks, and finds that adapter's video
 * memory through WMI by matching PnP ids. When asked, it also tries to make a Direct3D 11 device
 * on each DXGI adapter. Each finding goes straight to standard output as a line built by the
 * GraphicsProbeReport helpers, with begin and end markers around the format checks, so the reader
 * learns how far the probe got even if it dies. Libraries are loaded at run time, so a missing DLL
 * means fewer lines, not a failure.
 */
#include "Launcher/LauncherShared/Module/Services/Windows/GraphicsProbeWindows.h"

#include "Engine/Common/Windows/UiOwners.h"
#include "Engine/Common/Windows/Win32Owners.h"
#include "Launcher/LauncherShared/Module/Services/GraphicsProbeReport.h"

#include <windows.h>
#include <d3d9.h>
#include <d3d11.h>
#include <dxgi.h>
#include <oleauto.h>
#include <wbemidl.h>

#include <cstring>
#include <cwchar>
#include <string>

namespace {

// The probe's findings, written to the survey as they are made (a probe that crashes later still
// leaves what it found). A write to a survey that has gone fails and is ignored.
void Report(const xNarrowString& line)
{
    DWORD written = 0;
    // The raw handle is written without buffering, so each line leaves the process at once.
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.Begin(), line.Length(), &written, nullptr);
}

// A library loaded for the probe and never unloaded: the probe process ends soon after (and a
// driver unloaded under a thread it started would crash).
template <typename Function>
Function LoadFunction(const wchar_t* module, const char* name)
{
    HMODULE handle = LoadLibraryW(module);
    // A missing library and a missing function both give null.
    return handle ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(handle, name))) : nullptr;
}



// The PnP id of the display device with this name; empty when none has it.
std::string PnpIdOfDisplay(const char* deviceName)
{
    DISPLAY_DEVICEA device = {};
    device.cb = sizeof(device);
    // Enumerates display devices by index until the call fails. The record is cleared and cb is
    // set again before each call.
    for (DWORD index = 0; EnumDisplayDevicesA(nullptr, index, &device, 0); ++index) {
        // The compare and the length are bounded by the array sizes, so a field without a
        // terminating NUL is not read past its end.
        if (std::strncmp(device.DeviceName, deviceName, sizeof(device.DeviceName)) == 0)
            return std::string(device.DeviceID, strnlen(device.DeviceID, sizeof(device.DeviceID)));
        device = {};
        device.cb = sizeof(device);
    }
    return std::string();
}

uint32_t AdapterRamOf(IWbemClassObject* controller, const std::wstring& pnpId)
{
    VariantOwner id;
    // The controller matches when its PNPDeviceID contains the display's PnP id, not only when it
    // equals it.
    if (FAILED(controller->Get(L"PNPDeviceID", 0, &id.Value, nullptr, nullptr)) || id.Value.vt != VT_BSTR ||
        !id.Value.bstrVal || !wcsstr(id.Value.bstrVal, pnpId.c_str()))
        return 0;
    VariantOwner ram;
    if (FAILED(controller->Get(L"AdapterRAM", 0, &ram.Value, nullptr, nullptr)))
        return 0;
    // Both 32-bit types are read through ulVal, so a negative VT_I4 comes out as a large unsigned
    // value; any other type gives 0.
    if (ram.Value.vt == VT_I4 || ram.Value.vt == VT_UI4)
        return uint32_t(ram.Value.ulVal);
    return 0;
}

// Video memory in bytes of the display device with this name, from WMI's video controllers.
uint32_t VideoMemoryDetect(const char* deviceName)
{
    const std::string pnp = PnpIdOfDisplay(deviceName);
    if (pnp.empty())
        return 0;
    const std::wstring pnpId(pnp.begin(), pnp.end());
    ComStartup com;
    ComPtr<IWbemLocator> locator;
    if (FAILED(CoCreateInstance(__uuidof(WbemLocator), nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWbemLocator),
                                locator.ReceiveVoid())))
        return 0;
    ComPtr<IWbemServices> services;
    BstrString space(L"\\\\.\\root\\cimv2");
    if (FAILED(locator->ConnectServer(space.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                      services.Receive())))
        return 0;
    // WMI calls through the services proxy need this security blanket; if it cannot be set, the
    // result is 0.
    if (FAILED(CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                                 RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE)))
        return 0;
    ComPtr<IEnumWbemClassObject> controllers;
    BstrString className(L"Win32_VideoController");
    if (FAILED(services->CreateInstanceEnum(className.Get(), WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY,
                                            nullptr, controllers.Receive())))
        return 0;
    // Only the first batch is read: at most 10 controllers, waiting up to 5000 ms. Every returned
    // object is wrapped so that it is released, including those after a match.
    IWbemClassObject* batch[10] = {};
    ULONG returned = 0;
    controllers->Next(5000, 10, batch, &returned);
    uint32_t bytes = 0;
    for (ULONG i = 0; i < returned && i < 10; ++i) {
        ComPtr<IWbemClassObject> controller(batch[i]);
        if (bytes == 0)
            bytes = AdapterRamOf(controller.Get(), pnpId);
    }
    return bytes;
}

// A bit is set only when it is both applicable to the vendor and CheckDeviceFormat accepts it on
// the HAL device at adapter 0's current display format. If the display mode cannot be read, the
// result is 0.
uint32_t GpuFormatCheck(IDirect3D9* direct3d, uint32_t vendorId)
{
    D3DDISPLAYMODE mode = {};
    if (FAILED(direct3d->GetAdapterDisplayMode(0, &mode)))
        return 0;
    struct Check
    {
        uint32_t Bit;
        DWORD Usage;
        D3DRESOURCETYPE Type;
        D3DFORMAT Format;
    };
    // Render targets must also support blending after the pixel shader.
    constexpr DWORD BlendedTarget = D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING;
    static const Check checks[] = {
        {GpuRenderA16B16G16R16, BlendedTarget, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16},
        {GpuRenderR16F, BlendedTarget, D3DRTYPE_TEXTURE, D3DFMT_R16F},
        {GpuRenderA16B16G16R16F, BlendedTarget, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F},
        {GpuRenderR32F, BlendedTarget, D3DRTYPE_TEXTURE, D3DFMT_R32F},
        {GpuRenderA32B32G32R32F, BlendedTarget, D3DRTYPE_TEXTURE, D3DFMT_A32B32G32R32F},
        {GpuDepthD16, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16},
        {GpuDepthIntz, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFORMAT(MAKEFOURCC('I', 'N', 'T', 'Z'))},
        {GpuRenderNull, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFORMAT(MAKEFOURCC('N', 'U', 'L', 'L'))},
        {GpuDepthD24S8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D24S8},
        {GpuDepthDf24, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFORMAT(MAKEFOURCC('D', 'F', '2', '4'))},
    };
    // When the adapter could not be identified, the vendor is 0 and the set is whatever
    // GpuFormatChecksFor gives for 0.
    const uint32_t applicable = GpuFormatChecksFor(vendorId);
    uint32_t formats = 0;
    for (const Check& check : checks) {
        if ((applicable & check.Bit) &&
            SUCCEEDED(direct3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, mode.Format, check.Usage, check.Type, check.Format)))
            formats |= check.Bit;
    }
    return formats;
}

void GpuBaseInfo()
{
    using CreateFunction = IDirect3D9*(WINAPI*)(UINT);
    auto create = LoadFunction<CreateFunction>(L"d3d9.dll", "Direct3DCreate9");
    if (!create)
        return;
    ComPtr<IDirect3D9> direct3d(create(D3D_SDK_VERSION));
    if (!direct3d)
        return;
    D3DADAPTER_IDENTIFIER9 identifier = {};
    const bool identified = SUCCEEDED(direct3d->GetAdapterIdentifier(0, 0, &identifier));
    D3DCAPS9 caps = {};
    // Both vertex and pixel shader versions must be 3.0 or higher; if the caps cannot be read,
    // this is false.
    const bool shaderModel3 = SUCCEEDED(direct3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps)) &&
                              caps.VertexShaderVersion >= D3DVS_VERSION(3, 0) &&
                              caps.PixelShaderVersion >= D3DPS_VERSION(3, 0);
    // The adapter line is written only when something is known, with at most 63 bytes of the
    // description.
    if (identified || shaderModel3)
        Report(GraphicsAdapterLine(identified ? uint32_t(identifier.VendorId) : 0,
                                   identified ? uint32_t(identifier.DeviceId) : 0, shaderModel3,
                                   identifier.Description, strnlen(identifier.Description, 63)));
    // The name is forced to end in NUL before it is used as a C string. After a failed
    // identification it is empty, so no display device matches and the video memory reported is 0.
    identifier.DeviceName[sizeof(identifier.DeviceName) - 1] = 0;
    // The byte count is shifted down to MiB: 2,147,483,648 >> 20 = 2048.
    Report(GraphicsNumberLine("video-memory", VideoMemoryDetect(identifier.DeviceName) >> 20));
    // The markers bracket the format checks so a probe that dies inside a driver's format check
    // can be told apart.
    Report("format-check-begin\n");
    Report(GraphicsNumberLine("formats", GpuFormatCheck(direct3d.Get(), identified ? uint32_t(identifier.VendorId) : 0)));
    Report("format-check-end\n");
}

void DetectDirect3D11()
{
    using FactoryFunction = HRESULT(WINAPI*)(REFIID, void**);
    auto createFactory = LoadFunction<FactoryFunction>(L"dxgi.dll", "CreateDXGIFactory");
    auto createDevice = LoadFunction<PFN_D3D11_CREATE_DEVICE>(L"d3d11.dll", "D3D11CreateDevice");
    // Both the factory and the device creator are needed; without either, nothing is reported.
    if (!createFactory || !createDevice)
        return;
    ComPtr<IDXGIFactory> factory;
    if (FAILED(createFactory(__uuidof(IDXGIFactory), factory.ReceiveVoid())))
        return;
    const D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL_11_0;
    ComPtr<IDXGIAdapter> adapter;
    // Adapters are walked until DXGI_ERROR_NOT_FOUND; a null adapter also ends the walk.
    for (UINT index = 0; factory->EnumAdapters(index, adapter.Receive()) != DXGI_ERROR_NOT_FOUND; ++index) {
        if (!adapter)
            break;
        ComPtr<ID3D11Device> device;
        // D3D_DRIVER_TYPE_UNKNOWN is the required driver type when an adapter is given. Only
        // feature level 11_0 is asked for, and the first device made reports once and ends the
        // search.
        if (SUCCEEDED(createDevice(adapter.Get(), D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, &level, 1, D3D11_SDK_VERSION,
                                   device.Receive(), nullptr, nullptr))) {
            Report("direct3d11\n");
            return;
        }
    }
}

}  // namespace

int RunGraphicsProbe(bool direct3d11)
{
    // A driver that crashes ends the probe quietly: the survey notes it, the player sees nothing.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    GpuBaseInfo();
    if (direct3d11)
        DetectDirect3D11();
    // The exit code is 0 whatever was found; the reader judges from the lines written.
    return 0;
}
