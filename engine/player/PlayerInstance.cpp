/*
 * Holds the program's global pointer to the player, initially null.
 */
#include "engine/player/SndPlayer.h"

SndPlayer* m_pSndPlayer = nullptr;
