/*
 * Declares version selection from the requested version alone.
 */
#pragma once
#include "Engine/Common/xString.h"

void SelectClientVersion(const xString& requested);
