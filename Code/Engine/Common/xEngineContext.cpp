/*
 * Defines the engine context pointer, which stays null until set-up stores one.
 */
#include "Engine/Common/xEngineContext.h"

xEngineContext* GEngineContext = nullptr;
