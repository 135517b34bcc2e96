#pragma once
// The skin pictures: one function per picture of the skin, named after it.
// Each returns the picture, read from the resources folder on first use and
// the same object on every later call, or nothing while its file is missing
// or unreadable (then the next call tries again).

#include "platform/gui/Picture.h"

// Transport buttons (masked by ButtonMask)
platform::PicturePtr ButtonRev();
platform::PicturePtr ButtonRevHigh();
platform::PicturePtr ButtonRevDown();
platform::PicturePtr ButtonPause();
platform::PicturePtr ButtonPauseHigh();
platform::PicturePtr ButtonPauseDown();
platform::PicturePtr ButtonPlay();
platform::PicturePtr ButtonPlayHigh();
platform::PicturePtr ButtonPlayDown();
platform::PicturePtr ButtonMarks();
platform::PicturePtr ButtonMarksHigh();
platform::PicturePtr ButtonMarksDown();
platform::PicturePtr ButtonRep();
platform::PicturePtr ButtonRepHigh();
platform::PicturePtr ButtonRepDown();

// Small buttons (masked by ButtonSmMask)
platform::PicturePtr ButtonSmMinus();
platform::PicturePtr ButtonSmMinusDown();
platform::PicturePtr ButtonSmPluss();
platform::PicturePtr ButtonSmPlussDown();
platform::PicturePtr ButtonSmClear();
platform::PicturePtr ButtonSmClearHigh();
platform::PicturePtr ButtonSmClearDown();
platform::PicturePtr ButtonSmOut();
platform::PicturePtr ButtonSmOutHigh();
platform::PicturePtr ButtonSmOutDown();
platform::PicturePtr ButtonSmIn();
platform::PicturePtr ButtonSmInHigh();
platform::PicturePtr ButtonSmInDown();

// Menu buttons
platform::PicturePtr ButtonMenuMenu();
platform::PicturePtr ButtonMenuMenuDown();
platform::PicturePtr ButtonMenuLoad();
platform::PicturePtr ButtonMenuLoadDown();
platform::PicturePtr ButtonMenuSave();
platform::PicturePtr ButtonMenuSaveDown();

// Playlist buttons
platform::PicturePtr playlistREVUp();
platform::PicturePtr playlistREVDown();
platform::PicturePtr playlistFWDUp();
platform::PicturePtr playlistFWDDown();
platform::PicturePtr playlistAddUp();
platform::PicturePtr playlistAddDown();
platform::PicturePtr playlistDelUp();
platform::PicturePtr playlistDelDown();
platform::PicturePtr playlistExportUp();
platform::PicturePtr playlistExportDown();

// Frame nudge buttons
platform::PicturePtr ButtonFramePlus();
platform::PicturePtr ButtonFramePlusDown();
platform::PicturePtr ButtonFrameMinus();
platform::PicturePtr ButtonFrameMinusDown();

// VU meter lights
platform::PicturePtr LightsGreen();
platform::PicturePtr LightsYellow();
platform::PicturePtr LightsGrey();

// Slider knobs
platform::PicturePtr SliderRed();
platform::PicturePtr SliderGrey();
platform::PicturePtr SliderBlue();
platform::PicturePtr SliderGreen();

// Backgrounds
platform::PicturePtr background();
platform::PicturePtr sliderbackground();

// Masks
platform::PicturePtr ButtonMask();
platform::PicturePtr ButtonSmMask();

// Help picture ("helppic.jpg")
platform::PicturePtr helppic();
