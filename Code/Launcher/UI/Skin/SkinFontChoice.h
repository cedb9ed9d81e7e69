#pragma once
// Which installed font family the skin's texts use. The skin asks for "新宋体"; where it is
// missing, Traditional Chinese faces follow (those Windows ships for Taiwan first), so Chinese
// text never draws as boxes. The generic sans-serif family comes only after all of them: it fails
// in a bare Wine prefix.
#include "Engine/Common/xString.h"

#include <functional>

// The candidate families, most wanted first.
const xStringList& SkinFontCandidates();
// The first candidate `isInstalled` accepts; empty when none is (use the generic family).
xString ChooseSkinFontFamily(const std::function<bool(const xString& family)>& isInstalled);
