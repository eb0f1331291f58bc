/*
 * Keeps one script action for each player message and hands out the actions whose messages were
 * raised. A caller turns a name into an index with FindPlayerMessage, binds an action to it, and
 * then calls CollectPlayerMessageActions repeatedly to learn what to run. Nothing is invoked here.
 */
#include "script/app/PlayerMessages.h"

#include <cstring>

#include "engine/player/SndPlayer.h"

namespace {

// Indexed by PlayerMessage, so the order must match the enum.
constexpr const char* kMessageNames[kPlayerMessageCount] = {"SongPos", "SongBPM"};

struct MessageAction {
    bool bound = false;
    std::string action;
};

MessageAction g_actions[kPlayerMessageCount];

}  // namespace

int FindPlayerMessage(const char* name) {
    for (int i = 0; i < kPlayerMessageCount; ++i) {
        if (name && std::strcmp(name, kMessageNames[i]) == 0) return i;
    }
    return -1;
}

void SetPlayerMessageAction(int message, const char* action) {
    if (message < 0 || message >= kPlayerMessageCount) return;
    // Kept apart from the text: a null action is stored as "" and still counts as bound.
    g_actions[message].bound = true;
    g_actions[message].action = action ? action : "";
}

void ClearPlayerMessageActions() {
    for (MessageAction& m : g_actions) m = MessageAction{};
}

void CollectPlayerMessageActions(std::vector<std::string>& out) {
    // Without a player, out is left as it was and the bindings stay.
    if (!m_pSndPlayer) return;
    bool raised[kPlayerMessageCount] = {};
    m_pSndPlayer->TakeNotifications(&raised[kMessageSongPos], &raised[kMessageSongBpm]);
    for (int i = 0; i < kPlayerMessageCount; ++i) {
        if (raised[i] && g_actions[i].bound) out.push_back(g_actions[i].action);
    }
}
