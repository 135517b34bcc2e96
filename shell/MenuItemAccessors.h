#pragma once
// The menu items other code reaches, each through a function of its name.
// Each throws std::logic_error when there is no application or menu bar yet.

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
