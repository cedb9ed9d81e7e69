#pragma once
// Where the loading window reads its state: the shared download record, the font download and
// the launcher update counters. The launcher reads the process-wide values; tests install a fake.
#include "Launcher/UI/Widgets/LoadingView.h"

#include <cstdint>

struct LoadingSource
{
    LoadingInputs (*ReadInputs)() = nullptr;
    bool (*UpdatePending)() = nullptr;
    void (*ReadUpdate)(uint64_t& received, uint64_t& total) = nullptr;
};

// Installs a source; one with empty members restores the process-wide values.
LoadingSource SetLoadingSource(const LoadingSource& source);
LoadingInputs ReadLoadingInputs();
bool IsUpdatePending();
void ReadUpdateProgress(uint64_t& received, uint64_t& total);
