/*
 * Turns a skin layout text into a SkinLayout. ReadSkinLayout copies the bytes into a
 * zero-terminated buffer, refuses over-deep nesting, parses the text with rapidxml and takes the
 * root's first child element as the window. ReadWindow fills the window description from that
 * element's attributes. ReadElements walks its direct children and appends Image, Button and
 * WebPage entries to their lists. Every attribute is optional: the small Read helpers write a
 * field only when the attribute is present, so the element structs' defaults stay otherwise.
 * LoadSkinLayout fetches the text from the resource pack and logs the reason whenever reading
 * fails.
 */
#include "Launcher/UI/Skin/SkinLayout.h"

#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Package/ResourcePack.h"
#include "Launcher/LauncherShared/Module/Package/XmlNesting.h"
#include "Launcher/UI/Skin/SkinAttributes.h"

#include <rapidxml/rapidxml.hpp>

#include <cstring>

namespace {

using Node = rapidxml::xml_node<>;

// Layouts are a few levels deep; deeper text is refused before the reader recurses into it.
constexpr uint32_t kMaxLayoutDepth = 64;

// The lookup ignores letter case (the false argument), and with duplicate attributes the first one
// of that name wins. It returns null when the attribute is absent, so callers can tell a missing
// attribute from an empty one.
const char* Attribute(const Node* node, const char* name)
{
    const rapidxml::xml_attribute<>* attribute = node->first_attribute(name, 0, false);
    return attribute != nullptr ? attribute->value() : nullptr;
}

// Leaves `field` untouched when the attribute is missing, which keeps the struct's default or an
// earlier value.
void ReadInteger(const Node* node, const char* name, int32_t& field)
{
    if (const char* value = Attribute(node, name))
        field = ReadSkinInteger(value);
}

void ReadFlag(const Node* node, const char* name, bool& field)
{
    if (const char* value = Attribute(node, name))
        field = ReadSkinFlag(value);
}

void ReadText(const Node* node, const char* name, xNarrowString& field)
{
    if (const char* value = Attribute(node, name))
        field = value;
}

// Skips non-element nodes such as text between tags, and returns null when the parent has no
// element child.
const Node* FirstElement(const Node* parent)
{
    for (const Node* child = parent->first_node(); child != nullptr; child = child->next_sibling())
        if (child->type() == rapidxml::node_element)
            return child;
    return nullptr;
}

void ReadWindow(const Node* node, const xString& productTitle, xWindowDefinition& window)
{
    // Type and Transparency are unsigned fields read through signed temporaries so that
    // ReadInteger keeps one signature; a written -1 is stored as 4294967295.
    int32_t type = int32_t(window.Type), transparency = int32_t(window.Transparency);
    ReadInteger(node, "Type", type);
    ReadInteger(node, "Transparency", transparency);
    window.Type = uint32_t(type);
    window.Transparency = uint32_t(transparency);
    ReadInteger(node, "XDesiredPositionOnScreen", window.XDesiredPositionOnScreen);
    ReadInteger(node, "YDesiredPositionOnScreen", window.YDesiredPositionOnScreen);
    ReadInteger(node, "WidthDesiredOnScreen", window.WidthDesiredOnScreen);
    ReadInteger(node, "HeightDesiredOnScreen", window.HeightDesiredOnScreen);
    ReadInteger(node, "CornerRadius", window.CornerRadius);
    ReadInteger(node, "MinWidth", window.MinWidth);
    ReadInteger(node, "MinHeight", window.MinHeight);
    ReadInteger(node, "MaxWidth", window.MaxWidth);
    ReadInteger(node, "MaxHeight", window.MaxHeight);
    ReadFlag(node, "HasOSWindowBorder", window.HasOSWindowBorder);
    ReadFlag(node, "IsInTaskbar", window.IsInTaskbar);
    ReadFlag(node, "IsTopmostWindow", window.IsTopmostWindow);
    ReadFlag(node, "ActivateWhenFirstShown", window.ActivateWhenFirstShown);
    ReadFlag(node, "FocusWhenFirstShown", window.FocusWhenFirstShown);
    ReadFlag(node, "HasCloseButton", window.HasCloseButton);
    ReadFlag(node, "HasMinimize", window.HasMinimize);
    ReadFlag(node, "HasMaximize", window.HasMaximize);
    ReadFlag(node, "HasSizingFrame", window.HasSizingFrame);
    ReadFlag(node, "IsModalWindow", window.IsModalWindow);
    ReadFlag(node, "IsRegularWindow", window.IsRegularWindow);
    const char* title = Attribute(node, "Title");
    // An empty Title counts as missing: Title="" gives productTitle, not an empty caption.
    window.Title = title != nullptr && title[0] != 0 ? Utf8ToUtf16(xNarrowString(title)) : productTitle;
    if (const char* opacity = Attribute(node, "Opacity"))
        window.Opacity = float(ReadSkinNumber(opacity));
}

void ReadRectangle(const Node* node, int32_t& x, int32_t& y, int32_t& width, int32_t& height)
{
    ReadInteger(node, "PosX", x);
    ReadInteger(node, "PosY", y);
    ReadInteger(node, "Width", width);
    ReadInteger(node, "Height", height);
}

// Only direct children of the window are read. Deeper elements and unknown names are passed over,
// and each known element adds one entry in document order.
void ReadElements(const Node* window, SkinLayout& layout)
{
    for (const Node* node = window->first_node(); node != nullptr; node = node->next_sibling()) {
        if (node->type() != rapidxml::node_element)
            continue;
        const char* name = node->name();
        // The compare also checks the length against name_size, so "Images" or "Img" do not match
        // "Image".
        if (rapidxml::internal::compare("Image", 5, name, node->name_size(), false)) {
            SkinImageElement image;
            ReadText(node, "Path", image.Path);
            ReadRectangle(node, image.PosX, image.PosY, image.Width, image.Height);
            layout.Images.PushBack(std::move(image));
        } else if (rapidxml::internal::compare("Button", 6, name, node->name_size(), false)) {
            SkinButtonElement button;
            ReadText(node, "ID", button.ID);
            ReadRectangle(node, button.PosX, button.PosY, button.Width, button.Height);
            ReadText(node, "Normal", button.Normal);
            ReadText(node, "Hover", button.Hover);
            ReadText(node, "Click", button.Click);
            ReadInteger(node, "OffsetHover", button.OffsetHover);
            ReadInteger(node, "OffsetClick", button.OffsetClick);
            ReadFlag(node, "TopRight", button.TopRight);
            layout.Buttons.PushBack(std::move(button));
        } else if (rapidxml::internal::compare("WebPage", 7, name, node->name_size(), false)) {
            SkinWebPageElement page;
            ReadRectangle(node, page.PosX, page.PosY, page.Width, page.Height);
            // PageUrl is a single field, so each WebPage overwrites it. With two WebPage elements
            // both rectangles are kept but only the second URL.
            ReadText(node, "URL", layout.PageUrl);
            layout.WebPages.PushBack(page);
        }
    }
}

}  // namespace

bool ReadSkinLayout(const uint8_t* text, size_t size, const xString& productTitle, SkinLayout& layout,
                    xNarrowString& error)
{
    // The layout is reset first. Every refusal below returns before anything is read, so a false
    // result leaves an empty layout.
    layout = SkinLayout();
    // The reader parses in place and needs the terminating zero.
    AlignedVector<char> copy;
    // The buffer holds size + 1 bytes: the text plus the terminator the parser stops at. An empty
    // text becomes a single zero.
    copy.Resize(size + 1);
    if (size != 0)
        std::memcpy(copy.Data(), text, size);
    copy[size] = 0;
    // The depth is checked before parsing because the parser recurses once per nesting level. Text
    // nested over 64 levels is refused without reaching the parser.
    if (XmlNestsDeeperThan(copy.Data(), kMaxLayoutDepth)) {
        error = "the layout is nested too deeply";
        return false;
    }
    // The document's nodes point into copy, which is declared first and so outlives the document
    // until the reading below is done.
    rapidxml::xml_document<> document;
    try {
        document.parse<0>(copy.Data());
    } catch (const rapidxml::parse_error& failure) {
        error = xNarrowString("the layout does not parse: ") + failure.what();
        return false;
    }
    const Node* root = FirstElement(&document);
    // The window is the root's first element child whatever its name. A root with no element
    // child, or a text with no root at all, ends here.
    const Node* window = root != nullptr ? FirstElement(root) : nullptr;
    if (window == nullptr) {
        error = "the layout has no window element";
        return false;
    }
    ReadWindow(window, productTitle, layout.Window);
    ReadElements(window, layout);
    return true;
}

bool LoadSkinLayout(const xString& name, const xString& productTitle, SkinLayout& layout)
{
    // A name such as Login becomes Login.xml; it is converted to UTF-8 to append the suffix and
    // back to UTF-16 for the pack lookup.
    const xNarrowString fileName = Utf16ToUtf8(name) + ".xml";
    ByteVector bytes;
    if (!FindPackedFile(Utf8ToUtf16(fileName), bytes)) {
        KLOG_ERROR("Skin layout %s is not in the resource pack; the window is not created", fileName.CStr());
        return false;
    }
    xNarrowString error;
    if (!ReadSkinLayout(bytes.Data(), bytes.Size(), productTitle, layout, error)) {
        KLOG_ERROR("Skin layout %s refused: %s; the window is not created", fileName.CStr(), error.CStr());
        return false;
    }
    return true;
}
