// Skin layouts: the attribute reading rules, the elements and their order, the failures that
// leave a window uncreated, and the reference values of the shipped layouts.
#include "Launcher/UI/Skin/SkinAttributes.h"
#include "Launcher/UI/Skin/SkinLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The product title, which an empty or missing window title falls back to.
const xString kProduct(u"Korvane");

// Parses text as a layout; when the caller passes no error string, the reader's message goes into
// a local one and is dropped.
bool Read(const std::string& text, SkinLayout& layout, xNarrowString* error = nullptr)
{
    xNarrowString ignored;
    return ReadSkinLayout(reinterpret_cast<const uint8_t*>(text.data()), text.size(), kProduct, layout,
                          error != nullptr ? *error : ignored);
}

// Copies into standard strings so gtest can compare and print them.
std::string N(const xNarrowString& text) { return std::string(text.Begin(), text.End()); }
std::u16string W(const xString& text) { return std::u16string(text.Begin(), text.End()); }

}  // namespace

// Each value goes through all three readers; leading spaces and digits are read and trailing text
// ignored, and in these cases the flag is true exactly where the first character is 1.
TEST(SkinAttributes, IntegersFlagsAndNumbersAreReadLeniently)
{
    struct Case
    {
        const char* Value;
        int32_t Integer;
        bool Flag;
        double Number;
    };
    // Integers stop at the first non-digit (so -2.5e-1 gives -2 and 1e3 gives 1) and clamp to the
    // int32 range; numbers read a full decimal with exponent, read inf, nan and hex as 0, and
    // clamp 1e999 to the largest finite double.
    const Case cases[] = {
        {"12px", 12, true, 12.0},
        {"", 0, false, 0.0},
        {"  -7", -7, false, -7.0},
        {"+3.9", 3, false, 3.9},
        {"abc", 0, false, 0.0},
        {"1", 1, true, 1.0},
        {"10", 10, true, 10.0},
        {"yes", 0, false, 0.0},
        {" 1", 1, false, 1.0},
        {"0.5", 0, false, 0.5},
        {" .25x", 0, false, 0.25},
        {"-2.5e-1", -2, false, -0.25},
        {"1e3", 1, true, 1000.0},
        {"7e", 7, false, 7.0},
        {"99999999999", 2147483647, false, 99999999999.0},
        {"-99999999999", -2147483647 - 1, false, -99999999999.0},
        {"inf", 0, false, 0.0},
        {"nan", 0, false, 0.0},
        {"0x10", 0, false, 0.0},
        {"1e999", 1, true, 1.7976931348623157e308},
        {"0e999", 0, false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Value);
        EXPECT_EQ(ReadSkinInteger(c.Value), c.Integer);
        EXPECT_EQ(ReadSkinFlag(c.Value), c.Flag);
        const double number = ReadSkinNumber(c.Value);
        EXPECT_TRUE(std::isfinite(number));
        // The tolerance is relative to the expected value, so the cases expecting 0 must match
        // exactly.
        EXPECT_NEAR(number, c.Number, std::fabs(c.Number) * 1e-12);
    }
}

TEST(SkinLayout, ReadsTheWindowAndItsElementsIgnoringLetterCase)
{
    // A byte-order mark, a comment, attribute names in mixed case, an unknown element, stray text
    // and a second Window, all of which the reader must get past.
    const std::string text =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<skin><!-- names in any case -->\n"
        " <window WIDTHDESIREDONSCREEN=\"591\" heightdesiredonscreen=\"304px\" CornerRadius=\"5\" transparency=\"1\"\n"
        "   IsTopmostWindow=\"1\" IsInTaskbar=\"0\" HasSizingFrame=\"yes\" MinWidth=\"800\" Opacity=\"0.75\" Title=\"載入中\">\n"
        "  <Button ID=\"game.close\" POSX=\"32\" posy=\"4\" Width=\"25\" Height=\"24\" TOPRIGHT=\"10\"\n"
        "          Normal=\"gameclose01.png\" Hover=\"gameclose02.png\" OffsetHover=\"2\" OffsetClick=\"-1\"/>\n"
        "  <Image Path=\"loading_bg.png\" PosX=\"3\" PosY=\"\" Width=\"591\" Height=\"304\"/>\n"
        "  <WebPage ID=\"a\" PosX=\"474\" PosY=\"305\" Width=\"700\" Height=\"380\" URL=\"http://h/qe/?a=1&amp;b=2\"/>\n"
        "  <Other PosX=\"1\"/>text between elements\n"
        "  <webpage url=\"http://h/second/\"/>\n"
        "  <IMAGE path=\"late.png\"/>\n"
        " </window>\n"
        " <Window WidthDesiredOnScreen=\"1\"/>\n"
        "</skin>";
    SkinLayout layout;
    ASSERT_TRUE(Read(text, layout));
    const xWindowDefinition& w = layout.Window;
    // The second Window's width of 1 does not replace the first's 591, and units after the digits
    // are dropped, so 304px reads as 304.
    EXPECT_EQ(w.WidthDesiredOnScreen, 591);
    EXPECT_EQ(w.HeightDesiredOnScreen, 304);
    EXPECT_EQ(w.CornerRadius, 5);
    EXPECT_EQ(w.Transparency, 1u);
    EXPECT_TRUE(w.IsTopmostWindow);
    EXPECT_FALSE(w.IsInTaskbar);
    // yes is not a flag value and reads as false.
    EXPECT_FALSE(w.HasSizingFrame);
    EXPECT_EQ(w.MinWidth, 800);
    EXPECT_EQ(w.MaxWidth, -1) << "a missing limit stays unset";
    EXPECT_FLOAT_EQ(w.Opacity, 0.75f);
    EXPECT_EQ(W(w.Title), u"載入中");

    ASSERT_EQ(layout.Images.Size(), 2u) << "images in document order, wherever they stand";
    EXPECT_EQ(N(layout.Images[0].Path), "loading_bg.png");
    EXPECT_EQ(layout.Images[0].PosX, 3);
    // An empty PosY reads as 0.
    EXPECT_EQ(layout.Images[0].PosY, 0);
    EXPECT_EQ(N(layout.Images[1].Path), "late.png");

    ASSERT_EQ(layout.Buttons.Size(), 1u);
    const SkinButtonElement& b = layout.Buttons[0];
    EXPECT_EQ(N(b.ID), "game.close");
    EXPECT_EQ(b.PosX, 32);
    EXPECT_EQ(b.Width, 25);
    EXPECT_TRUE(b.TopRight);
    EXPECT_EQ(N(b.Normal), "gameclose01.png");
    EXPECT_EQ(N(b.Hover), "gameclose02.png");
    EXPECT_TRUE(b.Click.IsEmpty());
    EXPECT_EQ(b.OffsetHover, 2);
    // Offsets keep their sign.
    EXPECT_EQ(b.OffsetClick, -1);

    // The WebPage without a URL still counts as an element.
    ASSERT_EQ(layout.WebPages.Size(), 2u);
    EXPECT_EQ(layout.WebPages[0].PosX, 474);
    EXPECT_EQ(layout.WebPages[0].Height, 380);
    EXPECT_EQ(N(layout.PageUrl), "http://h/second/") << "one URL per window: the last wins";
}

TEST(SkinLayout, TitleAndUrlFallBacks)
{
    SkinLayout layout;
    ASSERT_TRUE(Read("<Skin><Window Title=\"\"><WebPage URL=\"http://a/\"/><WebPage/></Window></Skin>", layout));
    EXPECT_EQ(W(layout.Window.Title), u"Korvane") << "an empty title takes the product title";
    EXPECT_EQ(N(layout.PageUrl), "http://a/") << "a WebPage without URL keeps the earlier one";
    // An empty Window gets the defaults: the product title, no desired position, and a regular
    // window without an OS border.
    ASSERT_TRUE(Read("<Skin><Window/></Skin>", layout));
    EXPECT_EQ(W(layout.Window.Title), u"Korvane");
    EXPECT_EQ(layout.Window.XDesiredPositionOnScreen, -1);
    EXPECT_TRUE(layout.Window.IsRegularWindow);
    EXPECT_FALSE(layout.Window.HasOSWindowBorder);
}

TEST(SkinLayout, RefusesTextsThatDoNotParseOrHaveNoWindow)
{
    // Empty text, text that is not XML, an unclosed element, a skin with no Window, text only, and
    // a declaration with a comment but no element.
    const char* refused[] = {
        "",
        "not xml at all",
        "<Skin><Window><Image Path='a.png'></Window>",
        "<Skin></Skin>",
        "<Skin>only text</Skin>",
        "<?xml version=\"1.0\"?><!-- nothing -->",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        SkinLayout layout;
        xNarrowString error;
        EXPECT_FALSE(Read(text, layout, &error));
        EXPECT_FALSE(error.IsEmpty());
        // A refused read leaves no images behind in the layout.
        EXPECT_TRUE(layout.Images.IsEmpty());
    }
    // Nested past any layout's need: refused before the reader descends.
    std::string deep = "<Skin><Window>";
    // 100000 unclosed elements; the exact message shows that the depth limit, not the broken
    // nesting, is what refuses it.
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    SkinLayout layout;
    xNarrowString error;
    EXPECT_FALSE(Read(deep, layout, &error));
    EXPECT_EQ(N(error), "the layout is nested too deeply");
}

// The shipped layouts carry these values (the skin folder of the build, when it has them).
#ifdef KORVANE_SKIN_DIR
namespace {

// The values each shipped layout file must carry, with its element counts by kind.
struct ReferenceWindow
{
    const char* Name;
    int32_t Width, Height, Radius, MinWidth, MinHeight, MaxWidth, MaxHeight;
    uint32_t Transparency;
    bool Topmost, SizingFrame;
    size_t Images, Buttons, WebPages;
};

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string ReadSkinFile(const std::string& name)
{
    std::ifstream in(std::string(KORVANE_SKIN_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(ShippedSkinLayouts, CarryTheReferenceValues)
{
    // GameWindow differs from the other two: resizable between 800 x 600 and 5120 x 2880, square
    // corners, no transparency and no images.
    const ReferenceWindow windows[] = {
        {"SplashScreen", 591, 304, 5, 591, 304, 591, 304, 1, true, false, 1, 0, 0},
        {"MainFrame", 1280, 829, 5, 1280, 829, 1280, 829, 1, false, false, 1, 5, 1},
        {"GameWindow", 1380, 820, 0, 800, 600, 5120, 2880, 0, false, true, 0, 5, 0},
    };
    for (const ReferenceWindow& r : windows) {
        SCOPED_TRACE(r.Name);
        const std::string text = ReadSkinFile(std::string(r.Name) + ".xml");
        // GTEST_SKIP returns from the test, so a missing file also skips the layouts after it in
        // the table.
        if (text.empty())
            GTEST_SKIP() << "no " << r.Name << ".xml in " << KORVANE_SKIN_DIR;
        SkinLayout layout;
        xNarrowString error;
        ASSERT_TRUE(Read(text, layout, &error)) << error.CStr();
        const xWindowDefinition& w = layout.Window;
        EXPECT_EQ(w.WidthDesiredOnScreen, r.Width);
        EXPECT_EQ(w.HeightDesiredOnScreen, r.Height);
        EXPECT_EQ(w.CornerRadius, r.Radius);
        EXPECT_EQ(w.MinWidth, r.MinWidth);
        EXPECT_EQ(w.MinHeight, r.MinHeight);
        EXPECT_EQ(w.MaxWidth, r.MaxWidth);
        EXPECT_EQ(w.MaxHeight, r.MaxHeight);
        EXPECT_EQ(w.Transparency, r.Transparency);
        EXPECT_EQ(w.IsTopmostWindow, r.Topmost);
        EXPECT_EQ(w.HasSizingFrame, r.SizingFrame);
        // These fields are not in the table because the test holds every shipped layout to the
        // same defaults.
        EXPECT_EQ(w.Type, 0u);
        EXPECT_EQ(w.XDesiredPositionOnScreen, -1);
        EXPECT_EQ(w.YDesiredPositionOnScreen, -1);
        EXPECT_FALSE(w.HasOSWindowBorder);
        EXPECT_TRUE(w.IsInTaskbar);
        EXPECT_TRUE(w.ActivateWhenFirstShown && w.FocusWhenFirstShown && w.IsRegularWindow);
        EXPECT_FALSE(w.HasCloseButton || w.HasMinimize || w.HasMaximize || w.IsModalWindow);
        EXPECT_FLOAT_EQ(w.Opacity, 1.0f);
        // No shipped layout sets a title, so each takes the product title.
        EXPECT_EQ(W(w.Title), u"Korvane");
        EXPECT_EQ(layout.Images.Size(), r.Images);
        EXPECT_EQ(layout.Buttons.Size(), r.Buttons);
        EXPECT_EQ(layout.WebPages.Size(), r.WebPages);
    }
}

TEST(ShippedSkinLayouts, MainFrameButtonsAndPage)
{
    const std::string text = ReadSkinFile("MainFrame.xml");
    if (text.empty())
        GTEST_SKIP() << "no MainFrame.xml in " << KORVANE_SKIN_DIR;
    SkinLayout layout;
    ASSERT_TRUE(Read(text, layout));
    // The expected buttons in document order; for the last three the click art is the hover art.
    struct Button
    {
        const char *Id, *Normal, *Hover, *Click;
        int32_t X, Y, Width, Height, OffsetHover, OffsetClick;
    };
    const Button expected[] = {
        {"min", "minimize01.png", "minimize02.png", "minimize03.png", 1106, 166, 55, 56, 0, 0},
        {"close", "close01.png", "close02.png", "close03.png", 1161, 166, 55, 56, 0, 1},
        {"mainpage", "mainpage01.png", "mainpage02.png", "mainpage02.png", 630, 248, 96, 37, 0, 1},
        {"charge", "charge01.png", "charge02.png", "charge02.png", 772, 248, 90, 31, 0, 1},
        {"service", "service01.png", "service02.png", "service02.png", 914, 248, 90, 31, 0, 1},
    };
    // Exactly five buttons, so the loop stays within both arrays.
    ASSERT_EQ(layout.Buttons.Size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        const SkinButtonElement& b = layout.Buttons[i];
        const Button& e = expected[i];
        SCOPED_TRACE(e.Id);
        EXPECT_EQ(N(b.ID), e.Id);
        EXPECT_EQ(N(b.Normal), e.Normal);
        EXPECT_EQ(N(b.Hover), e.Hover);
        EXPECT_EQ(N(b.Click), e.Click);
        EXPECT_EQ(b.PosX, e.X);
        EXPECT_EQ(b.PosY, e.Y);
        EXPECT_EQ(b.Width, e.Width);
        EXPECT_EQ(b.Height, e.Height);
        EXPECT_EQ(b.OffsetHover, e.OffsetHover);
        EXPECT_EQ(b.OffsetClick, e.OffsetClick);
        EXPECT_FALSE(b.TopRight);
    }
    // The first image of MainFrame is its background.
    EXPECT_EQ(N(layout.Images[0].Path), "bg.png");
    const SkinWebPageElement& page = layout.WebPages[0];
    EXPECT_EQ(page.PosX, 474);
    EXPECT_EQ(page.PosY, 305);
    EXPECT_EQ(page.Width, 700);
    EXPECT_EQ(page.Height, 380);
    const std::string url = N(layout.PageUrl);
    // Only the URL's last 14 characters, the tail of its path, are checked.
    EXPECT_EQ(url.substr(url.size() - 14), "/qe/webclient/");
}
#endif
