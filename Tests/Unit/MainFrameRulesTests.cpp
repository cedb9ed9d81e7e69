// The main frame's decisions, the skin font choice and the deferred version selection.
#include "Launcher/Core/PendingSelection.h"
#include "Launcher/UI/MainFrameRules.h"
#include "Launcher/UI/Skin/SkinFontChoice.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::u16string W(const xString& text) { return std::u16string(text.Begin(), text.End()); }
}  // namespace

// The table makes "close" and "min" match without regard to case, while "clear" matches only in
// lower case and "Clear" falls through. A longer id such as "closed" and the empty id both get
// Portal, which every other button id gets as well.
TEST(MainFrameRules, ButtonActions)
{
    struct Case
    {
        const char* Id;
        MainFrameAction Action;
    };
    const Case cases[] = {
        {"close", MainFrameAction::AskToExit}, {"CLOSE", MainFrameAction::AskToExit},
        {"min", MainFrameAction::Minimize},    {"Min", MainFrameAction::Minimize},
        {"clear", MainFrameAction::CleanCache}, {"Clear", MainFrameAction::Portal},
        {"mainpage", MainFrameAction::Portal}, {"charge", MainFrameAction::Portal},
        {"forum", MainFrameAction::Portal},    {"service", MainFrameAction::Portal},
        {"closed", MainFrameAction::Portal},   {"", MainFrameAction::Portal},
    };
    // Each failing row streams its id, so the message names the button that broke.
    for (const Case& c : cases)
        EXPECT_EQ(MainFrameButtonAction(xNarrowString(c.Id)), c.Action) << c.Id;
}

TEST(MainFrameRules, ExitQuestionAndTrayIdentifier)
{
    // The title is the given name with a fixed suffix appended, and the question text does not
    // depend on the name.
    const ExitQuestion question = MakeExitQuestion(xString(u"Korvane"));
    EXPECT_EQ(W(question.Title), u"Korvane微端");
    EXPECT_EQ(W(question.Text), u"確定退出微端嗎？");
    // Only the zero input is pinned here; any other id is left to TrayIconIdFrom.
    EXPECT_EQ(TrayIconIdFrom(0), 1) << "0 would mean no icon";
    // Only the press and the double click toggle the game. The release is refused, so a full
    // click, which brings both a press and a release, toggles once and not twice.
    EXPECT_TRUE(TrayClickTogglesGame(0x0201)) << "left press";
    EXPECT_TRUE(TrayClickTogglesGame(0x0203)) << "left double click";
    EXPECT_FALSE(TrayClickTogglesGame(0x0202)) << "left release";
    EXPECT_FALSE(TrayClickTogglesGame(0x0204)) << "right press";
    EXPECT_FALSE(TrayClickTogglesGame(0x0200)) << "mouse move";
}

TEST(SkinFonts, PreferredFaceThenTraditionalChineseFacesThenNone)
{
    // Builds a probe that reports exactly one family as installed. Each call then shows which face
    // ChooseSkinFontFamily settles on when only that one is available. With only a non-Chinese
    // face the result is empty.
    auto only = [](std::u16string installed) {
        return ChooseSkinFontFamily([installed](const xString& family) { return W(family) == installed; });
    };
    EXPECT_EQ(W(only(u"新宋体")), u"新宋体");
    EXPECT_EQ(W(only(u"PMingLiU")), u"PMingLiU");
    EXPECT_EQ(W(only(u"WenQuanYi Micro Hei")), u"WenQuanYi Micro Hei");
    EXPECT_TRUE(only(u"Arial").IsEmpty()) << "no Chinese face: the generic family";
    // Windows' own Taiwan faces come before the faces of other systems.
    const xStringList& candidates = SkinFontCandidates();
    // Returns the index of a face in the candidate list, or Size() when the face is absent. An
    // absent face ranks after every listed one, so each EXPECT_LT below also fails if its earlier
    // face is missing.
    auto position = [&](const char16_t* name) {
        for (size_t i = 0; i < candidates.Size(); ++i)
            if (W(candidates[i]) == name)
                return i;
        return candidates.Size();
    };
    EXPECT_EQ(position(u"新宋体"), 0u);
    EXPECT_LT(position(u"Microsoft JhengHei"), position(u"Noto Sans CJK TC"));
    EXPECT_LT(position(u"PMingLiU"), position(u"WenQuanYi Micro Hei"));
}

TEST(PendingSelection, KeepsTheLastRequestUntilTaken)
{
    xString requested;
    // The slot is reached only through free functions, so this first take also expects no earlier
    // test in the process to have left a request behind.
    EXPECT_FALSE(TakePendingSelection(requested));
    RequestClientVersionSelection(xString(u"1.0"));
    // The pending selection is a single slot, not a queue. The second request overwrites the
    // first, and taking it empties the slot, so the later take fails.
    RequestClientVersionSelection(xString(u"2.0"));
    ASSERT_TRUE(TakePendingSelection(requested));
    EXPECT_EQ(W(requested), u"2.0");
    EXPECT_FALSE(TakePendingSelection(requested));
}

TEST(MainFrameRules, TrayActsOnTheGameWhileOneIsHostedAndOffersTheMenuOtherwise)
{
    // With a game hosted, a press or a double click toggles the game and 0x0205 does nothing. With
    // none hosted, the same two messages show the launcher and 0x0205 opens the menu. Mouse move
    // and 0x0204 do nothing in either state.
    const struct
    {
        uint32_t message;
        bool hosted;
        TrayAction action;
    } cases[] = {
        {0x0201, true, TrayAction::ToggleGame},   {0x0203, true, TrayAction::ToggleGame},
        {0x0205, true, TrayAction::None},         {0x0204, true, TrayAction::None},
        {0x0200, true, TrayAction::None},         {0x0201, false, TrayAction::ShowLauncher},
        {0x0203, false, TrayAction::ShowLauncher}, {0x0202, false, TrayAction::None},
        {0x0204, false, TrayAction::None},        {0x0205, false, TrayAction::OpenMenu},
        {0x0200, false, TrayAction::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseTrayAction(c.message, c.hosted), c.action) << std::hex << c.message << " " << c.hosted;
    uint32_t count = 0;
    // The entries come back as an array whose length is written into count. The test pins three
    // entries: the first one shows the window and the last one quits.
    const TrayMenuEntry* entries = TrayMenuEntries(count);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(xString(entries[0].Text), xString(u"顯示"));
    EXPECT_EQ(entries[2].Command, TrayMenuCommand::Quit);
}
