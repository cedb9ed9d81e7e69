#pragma once
// Sinks for the numbered event texts ("200,Launcher.Started", ...) and stage codes; they have no
// effect in this launcher, but the texts are formed at their fixed points.
#include "Engine/Common/xString.h"

void ReportEvent(const xNarrowString& text);
