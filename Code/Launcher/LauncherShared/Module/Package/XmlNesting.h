#pragma once
// The XML reader descends one call per nested element, so a document nested thousands deep
// (a few kilobytes of "<a>", far less once compressed) would overflow a thread's stack. Texts
// from outside are measured with this first.
#include <cstdint>

// True when some element of the zero-terminated text lies more than `limit` elements deep.
// Counts as the reader descends: a start tag opens unless it ends with "/>", an end tag closes;
// quoted attribute values, comments, CDATA sections, declarations and processing instructions
// are stepped over.
bool XmlNestsDeeperThan(const char* text, uint32_t limit);
