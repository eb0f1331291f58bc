#pragma once
// The engine and song of the screen context, where the info screens need them.
#include "screens/ScreenContext.h"

class SndEngine;
class Song;

SndEngine* EngineOf(const ScreenContext& context);  // null without a player
Song* SongOf(const ScreenContext& context);         // null without a player or song
