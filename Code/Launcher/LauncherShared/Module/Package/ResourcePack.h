#pragma once
// The resource pack carried inside the executable (skin layouts and images).

// Unpacks the pack; does nothing when it is missing or empty.
void LoadResourcePack();
