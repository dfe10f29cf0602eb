#pragma once
// The key codes and shift states the grids' editor works with, as the keyboard reports them.

namespace coords::gridkeys {

enum Key : int {
    kTab = 9,
    kEnter = 13,
    kShiftKey = 16,
    kCtrlKey = 17,
    kEsc = 27,
    kUp = 38,
    kDown = 40,
    kIns = 45,
    kDel = 46,
    kA = 65,
    kC = 67,
    kN = 78,
    kV = 86,
    kY = 89,
};
constexpr int kShift = 1;
constexpr int kCtrl = 2;

} // namespace coords::gridkeys
