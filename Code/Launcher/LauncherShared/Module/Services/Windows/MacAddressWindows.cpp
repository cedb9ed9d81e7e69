// The first adapter's address from GetAdaptersInfo.
#include "Launcher/LauncherShared/Module/Services/MacAddress.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstring>
#include <vector>

bool ReadFirstAdapterAddress(uint8_t (&bytes)[16], size_t& count)
{
    // Room for 16 adapter records; a longer list is read again with the size the call asks for.
    ULONG size = 10368;
    std::vector<uint8_t> buffer;
    DWORD result = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.assign(size, 0);
        result = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
    }
    if (result != ERROR_SUCCESS)
        return false;
    for (const IP_ADAPTER_INFO* adapter = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data()); adapter;
         adapter = adapter->Next) {
        if (adapter->AddressLength == 0)
            continue;
        count = adapter->AddressLength < sizeof(bytes) ? adapter->AddressLength : sizeof(bytes);
        std::memcpy(bytes, adapter->Address, count);
        return true;
    }
    return false;
}
