#pragma once
// Hands the song player the section that Play Marks plays for the current
// marks (engine/MarkSection.h): the marks, or all of the song. GUI thread.

#include "engine/MarkSection.h"

namespace platform {
class MoviePlayer;
}

engine::MarkSection selectPlayedSection(platform::MoviePlayer& player);
