// The nesting measure that guards the XML reader's recursion must never count less than the
// reader descends: whenever it finds a document no deeper than a limit, the document the reader
// builds has no element deeper than that limit plus one (a self-closing element at the bottom
// costs the reader no further call).
#include "FuzzCheck.h"
#include "Launcher/LauncherShared/Module/Package/XmlNesting.h"

#include <rapidxml/rapidxml.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kLimit = 6;

uint32_t ElementDepth(rapidxml::xml_node<>* node)
{
    uint32_t deepest = 0;
    for (auto* child = node->first_node(); child; child = child->next_sibling())
        if (child->type() == rapidxml::node_element) {
            uint32_t depth = 1 + ElementDepth(child);
            deepest = depth > deepest ? depth : deepest;
        }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    std::vector<char> text(data, data + size);
    text.push_back(0);
    if (XmlNestsDeeperThan(text.data(), kLimit))
        return 0;  // refused before the reader runs
    rapidxml::xml_document<> document;
    try {
        document.parse<0>(text.data());
    } catch (const rapidxml::parse_error&) {
        return 0;
    }
    FUZZ_CHECK(ElementDepth(&document) <= kLimit + 1);
    return 0;
}
