#pragma once
// Sinks for the numbered event texts ("200,Launcher.Started", ...) and stage codes; they have no
// effect in this launcher, but the texts are formed at their fixed points.
#include "Engine/Common/xString.h"

void ReportEvent(const xNarrowString& text);

// The stage code of one progress update of the main frame: "1004" to "1013" while the client
// downloads (one code per tenth of the fraction, rounded, none below the first tenth), "1013"
// once the client is ready (or in local mode); empty when there is none to report.
xNarrowString ProgressStageCode(bool downloading, bool ready, double fraction);
