/*
 * Reaches the engine and the song through the context's player, the one pointer tested here.
 */
#include "screens/info/InfoServices.h"

#include "engine/player/SndPlayer.h"

SndEngine* EngineOf(const ScreenContext& context) { return context.player ? &context.player->GetEngine() : nullptr; }

Song* SongOf(const ScreenContext& context) { return context.player ? context.player->GetSong() : nullptr; }
