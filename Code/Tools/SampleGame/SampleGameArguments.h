#pragma once
// What the sample game reads from its command line: the launcher starts it as
// "<game path>" <container window handle in decimal> <login text>.
#include "Engine/Common/xString.h"

#include <cstdint>

struct SampleGameArguments
{
    xString Received;        // everything after the program's own name, as received
    uint64_t Container = 0;  // the launcher's container window; 0 when absent or not a number
};

// Splits a whole command line (as GetCommandLineW gives it: the program name first, quoted or
// not). A first word that is not a plain decimal number that fits 64 bits gives no container.
SampleGameArguments ParseSampleGameCommandLine(const xString& commandLine);
