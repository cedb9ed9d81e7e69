/*
 * Chooses the skin's font family: the first installed entry of a fixed, ordered candidate list.
 */
#include "Launcher/UI/Skin/SkinFontChoice.h"

const xStringList& SkinFontCandidates()
{
    // Allocated once and never destroyed, so the reference stays valid even during static
    // destruction.
    static const xStringList* candidates = new xStringList{
        xString(u"新宋体"),
        xString(u"Microsoft JhengHei UI"),
        xString(u"Microsoft JhengHei"),  // 微軟正黑體
        xString(u"PMingLiU"),            // 新細明體
        xString(u"MingLiU"),
        xString(u"Noto Sans CJK TC"),
        xString(u"Noto Sans TC"),
        xString(u"WenQuanYi Micro Hei"),
        xString(u"WenQuanYi Zen Hei"),
        xString(u"AR PL UMing TW"),
        xString(u"Noto Sans CJK SC"),
    };
    return *candidates;
}

xString ChooseSkinFontFamily(const std::function<bool(const xString& family)>& isInstalled)
{
    // List order decides, so an earlier installed family always wins over a later one.
    for (const xString& family : SkinFontCandidates())
        if (isInstalled(family))
            return family;
    return xString();
}
