#pragma once
// The player's change messages ("SongPos", "SongBPM") and the actions scripts
// bind to them.
#include <string>
#include <vector>

enum PlayerMessage { kMessageSongPos, kMessageSongBpm, kPlayerMessageCount };

// The message's index, or -1 for a name that is not a player message.
int FindPlayerMessage(const char* name);
// Binds action to the message (a later binding replaces it).
void SetPlayerMessageAction(int message, const char* action);
void ClearPlayerMessageActions();
// Appends the actions bound to the messages the player raised since the last call.
void CollectPlayerMessageActions(std::vector<std::string>& out);
