// The console device's colour rules, shared by the platforms that can show colours.
#include "Engine/Common/xLogDevices.h"

int ConsoleLevelAttribute(int32_t level, int32_t category)
{
    switch (level) {
    case 3:
        return 14;
    case 4:
        return 12;
    case 5:
        return 73;
    default:
        break;
    }
    switch (category) {
    case 0:
        return 8;
    case 1:
    case 4:
        return 5;
    case 2:
        return 3;
    case 5:
        return 2;
    default:
        return -1;
    }
}

// Foreground codes 0 and 1 mean white, 2-17 the console colours 0-15; background codes 0-2
// mean black, 3-17 the colours 1-15 in the high four bits.
int ConsoleColourAttribute(uint32_t foreground, uint32_t background)
{
    int front = foreground >= 2 && foreground <= 17 ? int(foreground - 2) : 15;
    int back = background >= 3 && background <= 17 ? int(background - 2) << 4 : 0;
    return front | back;
}
