#pragma once
// Auto-login: exchanges the key from the command line for the login arguments.
#include "Engine/Common/xString.h"

// The client argument text for the key, or empty on any failure.
xString RunAutoLogin(const xString& key);
