#pragma once
// The menu items the windows reach, each through a function of its name: a
// lookup by name in the running application's menu bar, so the windows need
// not link the shell that builds the bar. GUI thread only. Each throws
// std::logic_error when there is no application or menu bar yet.

#include "platform/gui/Menu.h"

platform::MenuItem* FileMenu();
platform::MenuItem* HiddenMenu();
platform::MenuItem* MenuShowPlaylist();
platform::MenuItem* PlaylistShowPlaylist();
platform::MenuItem* MenuAddCurrenttoPlaylist();
platform::MenuItem* FileSaveLoop();
platform::MenuItem* PlayPlay();
platform::MenuItem* PlayPlayMarks();
platform::MenuItem* PlayReversePlay();
platform::MenuItem* PlayStop();
platform::MenuItem* PlayRepeatLoop();
platform::MenuItem* PlayMarkIn();
platform::MenuItem* PlayMarkOut();
platform::MenuItem* PlayClearMarks();
platform::MenuItem* AdjustmentsTempo();
platform::MenuItem* AdjustmentsSemiTone();
platform::MenuItem* AdjustmentsCents();
platform::MenuItem* AdjustmentsResetAll();
platform::MenuItem* PlaylistAddCurrenttoPlaylist();
