// The VU meters: two columns of kVULightCount lights showing the sound
// track's levels, scaled by the volume and the pan, with a gradual fall. On
// the GUI thread (the level-meter driver and the falling timer).

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/PlayerConstants.h"
#include "engine/Trainer.h"
#include "mainwindow/frmMain.h"

namespace {

constexpr int kFullScale = 256;  // the level meter's full level
constexpr int kTopLevel = kVULightCount - 1;
enum LightState : std::int32_t { Grey = 0, Green = 1, Yellow = 2 };

// A Double as an Int32: the fraction dropped (the values here are small).
int whole(double value) { return static_cast<int>(value); }

// The level (index of the topmost lit light, -1 for none) of a value in
// percent of full scale: each 100/26 % lights one more light. Whole-number
// arithmetic, so that 50 % lights 13 lights, not 14.
int levelOf(int percent) { return (percent * kVULightCount + 99) / 100 - 1; }

// A drop of more than two lights is shown a fifth of the gap per call,
// taken up to the next whole light.
int fallen(int level, int last) {
    if (level <= last && last - level > 2) return last - (last - level + 4) / 5;
    return level;
}

}  // namespace

void frmMainWindow::updateVU(int left, int right) {
    const int volume = std::clamp(Trainer::intVolume, 0, kFullScale);
    const int pan = std::clamp(Trainer::intPan, -128, 127);
    const int v = whole(volume / 256.0 * 100);
    int l = whole(std::clamp(left, 0, kFullScale) / 100.0 * v);
    int r = whole(std::clamp(right, 0, kFullScale) / 100.0 * v);
    // Panned to one side, the other side is dimmed.
    if (pan < 0) {
        const int f = whole(100 - (-pan) / 127.0 * 100);
        r = whole(r / 100.0 * f);
    } else if (pan > 0) {
        const int f = whole(100 - pan / 128.0 * 100);
        l = whole(l / 100.0 * f);
    }
    l = std::min(levelOf(whole(l / 256.0 * 100)), kTopLevel);
    r = std::min(levelOf(whole(r / 256.0 * 100)), kTopLevel);
    l = fallen(l, Trainer::intLastLeft);
    r = fallen(r, Trainer::intLastRight);

    auto show = [this](ControlArray26<Canvas>& lights, std::array<std::int32_t, 26>& states, int i,
                       int level) {
        const std::int32_t state = i > level ? Grey : i == level ? Yellow : Green;
        if (states[i] != state) {
            Canvas* holder = state == Grey     ? imgGreyLight
                             : state == Yellow ? imgYellowLight
                                               : imgGreenLight;
            lights(i)->SetBackdrop(holder->Backdrop());
        }
        states[i] = state;
    };
    for (int i = 0; i < kVULightCount; ++i) {
        show(imgLeftVU, Trainer::intVULeft, i, l);
        show(imgRightVU, Trainer::intVURight, i, r);
    }
    Trainer::intLastLeft = l;
    Trainer::intLastRight = r;
}

void frmMainWindow::resetVU() {
    for (int i = 0; i < kVULightCount; ++i) {
        imgLeftVU(i)->SetBackdrop(imgGreyLight->Backdrop());
        Trainer::intVULeft[i] = Grey;
        imgLeftVU(i)->Refresh(true);
        imgRightVU(i)->SetBackdrop(imgGreyLight->Backdrop());
        Trainer::intVURight[i] = Grey;
        imgRightVU(i)->Refresh(true);
    }
    Trainer::intLastLeft = -1;
    Trainer::intLastRight = -1;
}
