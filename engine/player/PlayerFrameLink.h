#pragma once
// Joins the player and the engine it embeds: the engine becomes the player's
// frame (device start, event list, audio switch), and the engine's tick and
// render drive the player (events, sequencer ticks, host sync, notifier).
// Made once after the player and kept as long as the audio can run.
#include "engine/mixer/EnginePlayer.h"
#include "engine/player/SndPlayer.h"

class PlayerFrameLink {
public:
    explicit PlayerFrameLink(SndPlayer& player) : m_player(player), m_link(player) {
        m_player.GetEngine().SetPlayer(&m_link);
        m_player.SetFrame(&m_player.GetEngine());
    }
    ~PlayerFrameLink() {
        m_player.Close();
        m_player.GetEngine().Shutdown();
        m_player.SetFrame(nullptr);
        m_player.GetEngine().SetPlayer(nullptr);
    }
    PlayerFrameLink(const PlayerFrameLink&) = delete;
    PlayerFrameLink& operator=(const PlayerFrameLink&) = delete;

private:
    SndPlayer& m_player;
    EnginePlayerLink<SndPlayer> m_link;
};
