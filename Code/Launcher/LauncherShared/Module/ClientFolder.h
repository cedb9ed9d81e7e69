/*
 * Declares the client folder's path accessor and the call that closes its lock.
 */
#pragma once
#include "Engine/Common/xString.h"

const xString& GetPublishFolder();
void ClosePublishLock();
