#pragma once
// What the engine's tick and render call on the player that embeds it: the
// sequencer tick at tick boundaries, the play and stop requests drained from
// the event list, and the host-sync and notifier steps of the audio tick.
// Every call runs on the render thread, except where noted.
#include <cstdint>

class MixChannel;

class EnginePlayer {
public:
    virtual ~EnginePlayer() = default;
    // One sequencer tick; true when it reached the song end.
    virtual bool Tick() = 0;
    // Frames per sequencer tick (the fraction is dropped by the render).
    virtual float GetSamplesPerTick() const = 0;
    virtual void Play(uint8_t flags) = 0;
    virtual void Stop(uint8_t keepSequencer, uint32_t cutAll) = 0;
    virtual void ClearEnvelopeStates(MixChannel* channel) = 0;
    virtual void SetSampleRate(int32_t rate) = 0;
    virtual float GetBpm() const = 0;
    virtual void SetBpmFloat(float bpm) = 0;
    virtual bool IsPlaying() const = 0;
    virtual void PostPlay(uint8_t flags) = 0;
    virtual void PostStop(uint8_t keepSequencer, uint32_t cutAll) = 0;
    virtual void SeekTicks(int ticks) = 0;
    virtual uint32_t GetTickCount() const = 0;
    virtual int32_t GetPlayPosRow() const = 0;
    // 1.0 = unity; the main thread may change it while the audio runs.
    virtual float GetMasterVolume() const = 0;
    // Records BPM and position changes after a tick's render.
    virtual void UpdateNotifier() = 0;
};

// Forwards to a player class that has these operations under the same names.
template <class Player>
class EnginePlayerLink : public EnginePlayer {
public:
    explicit EnginePlayerLink(Player& player) : m_player(player) {}
    bool Tick() override { return m_player.Tick(); }
    float GetSamplesPerTick() const override { return m_player.GetSamplesPerTick(); }
    void Play(uint8_t flags) override { m_player.Play(flags); }
    void Stop(uint8_t keepSequencer, uint32_t cutAll) override { m_player.Stop(keepSequencer, cutAll); }
    void ClearEnvelopeStates(MixChannel* channel) override { m_player.ClearEnvelopeStates(channel); }
    void SetSampleRate(int32_t rate) override { m_player.SetSampleRate(rate); }
    float GetBpm() const override { return m_player.GetBpm(); }
    void SetBpmFloat(float bpm) override { m_player.SetBpmFloat(bpm); }
    bool IsPlaying() const override { return m_player.IsPlaying(); }
    void PostPlay(uint8_t flags) override { m_player.PostPlay(flags); }
    void PostStop(uint8_t keepSequencer, uint32_t cutAll) override { m_player.PostStop(keepSequencer, cutAll); }
    void SeekTicks(int ticks) override { m_player.SeekTicks(ticks); }
    uint32_t GetTickCount() const override { return m_player.GetTickCount(); }
    int32_t GetPlayPosRow() const override { return m_player.GetPlayPosRow(); }
    float GetMasterVolume() const override { return m_player.GetMasterVolume(); }
    void UpdateNotifier() override { m_player.UpdateNotifier(); }

private:
    Player& m_player;
};
