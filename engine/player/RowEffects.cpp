// What one row does track by track (effect remap, note, volume column, the
// row part of the effect) and the tick part of the running effects.
#include "engine/model/Song.h"
#include "engine/player/SndPlayer.h"
#include "engine/plugins/MultiFx.h"
#include "platform/timer/Timer.h"

namespace {

// Half-sine table of vibrato and tremolo.
const uint8_t kSineTable[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212, 224, 235, 244, 250, 253,
                                255, 253, 250, 244, 235, 224, 212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// Packs a running effect into one word, code in the high byte and parameter in the low one: code 4
// with 0x38 is 0x0438. Code 0 means that nothing runs.
constexpr uint16_t TickCode(uint8_t code, uint8_t param) { return uint16_t(code << 8 | param); }

// Memory rule of the volume slides: a parameter with exactly one nibble set
// replaces it.
void SlideMemory(uint32_t& memory, uint8_t param) {
    // 0x40 or 0x03 is stored; 0x00 and 0x42 leave the memory as it was.
    if (((param >> 4) != 0) != ((param & 15) != 0)) memory = param;
}

// Vibrato memory: each nibble that is set replaces its half.
void VibratoMemory(uint32_t& memory, uint8_t param) {
    // Memory 0x38 with parameter 0x05 becomes 0x35: the speed stays and the depth changes.
    const uint32_t speed = param >> 4, depth = param & 15u;
    if (speed) memory = (memory & 0x0F) | speed << 4;
    if (depth) memory = (memory & 0xF0) | depth;
}

// Effect slot of the on/off effect's high nibble, -1 for none.
int EffectSlotOf(uint8_t x) {
    if (x >= 1 && x <= 8) return x - 1;
    if (x == 0x0A) return 8;
    if (x == 0x0B) return 9;
    return -1;
}

// The table holds half a wave, so passing its end flips the sign and a full cycle takes 64
// positions. Position 28 with speed 6 goes to 2 with the sign changed. Speeds are single nibbles,
// at most 15, so one subtraction is enough.
void StepWave(uint8_t& pos, uint8_t& neg, uint32_t speed) {
    pos = uint8_t(pos + speed);
    if (pos > 31) {
        pos = uint8_t(pos - 32);
        neg ^= 1;
    }
}

}  // namespace

// Reads the two hex digits as a decimal number: 0x32 gives 32. A parameter with a digit above 9 is
// kept as it is, so 0x1A stays 26.
uint8_t DecimalParam(uint8_t param) {
    const uint8_t hi = param >> 4, lo = param & 15;
    return (hi <= 9 && lo <= 9) ? uint8_t(hi * 10 + lo) : param;
}

// Plays the current row on every channel in use and leaves in m_aTickEffect and m_aVolColumn what
// TickEffects and TickVolumeColumn go on with. Jumps, breaks and loops are just recorded in
// members; the row number is not changed here. With seek set, no cell notes or controllers are
// sent, but the effects still act. Returns true when a track holds effect 0x0F with parameter 0.
bool SndPlayer::ProcessRow(bool seek) {
    if (!m_pSong) return false;
    const uint32_t now = plat::TimeGetTime();
    m_bLoopJump = m_bBreak = m_bPosJump = 0;
    m_nLoopRow = m_nJumpPos = 0;
    m_nBreakRow = 0;
    bool halt = false;
    uint8_t startDelay[kPlayerTracks] = {};
    const int channels = ChannelCount();
    const int32_t row = m_nRow;

    for (int t = 0; t < channels; ++t) {
        // What ran until now is read before this row replaces it, because ending an arpeggio or
        // vibrato needs a repair first.
        const uint8_t code = uint8_t(m_aTickEffect[t] >> 8);
        const uint8_t tickParam = uint8_t(m_aTickEffect[t] & 0xFF);
        // The last tick may have left the arpeggio on one of its added notes; this returns to the
        // base note.
        if (code == 0x0B && tickParam != 0) m_engine.SetChannelNote(t, uint8_t(m_aArpBase[t]));
        const bool vibratoRan = code == 4 || code == 6;
        const bool tremoloRan = code == 7;

        const PatternCell* stored = m_pPattern ? m_pPattern->GetCell(t, row) : nullptr;
        // Works on a copy of the cell; a missing pattern or cell counts as an empty one.
        const PatternCell cell = stored ? ReadCell(stored) : PatternCell();

        // The effect map needs an instrument even if the cell names none, so the one the channel
        // is playing is used. Numbers here count from 1 and 0 means none: channel instrument 4
        // becomes 5.
        int instrumentNumber = cell.instrument;
        if (instrumentNumber == 0) {
            const uint8_t owner = m_engine.GetChannelInstrument(t);
            instrumentNumber = owner == 0xFF ? 0 : owner + 1;
        }
        Instrument* inst = instrumentNumber ? SongInstrument(instrumentNumber - 1) : nullptr;
        uint8_t effect = cell.effect;
        // From here on the remapped effect counts, not cell.effect.
        if (inst && effect <= kEffectMax) effect = uint8_t(inst->GetEffectMap(effect));

        // Most cells: empty, on a track with nothing running. Of all below only the
        // release of a muted track and a controller for effect 0 can then happen.
        if (cell.IsEmpty() && effect == 0x00 && m_aTickEffect[t] == 0 && m_aVolColumn[t] == 0) {
            if (!seek) {
                if (m_engine.IsChannelMuted(t)) {
                    // NoteOff alone may leave an enveloped note fading, so a muted track is
                    // released as well.
                    NoteOff(t, now);
                    ReleaseTrack(t);
                }
                m_engine.SendController(t, effect, cell.param, int32_t(now));
            }
            continue;
        }

        const uint8_t param = cell.param, hi = param >> 4, lo = param & 15;
        uint8_t note = cell.note;
        bool restartEnvelopes = true;
        if (effect == 0x03) {
            // The note of a tone portamento is a target and not a new start. Just this local copy
            // is emptied; RowEffect reads the target from the cell.
            note = kNoteEmpty;
            restartEnvelopes = false;
        } else if (effect == 0x11 && inst && lo <= 1) {
            // Written to the instrument and not to the channel, so it also holds for later notes
            // of this instrument on other tracks.
            inst->m_filter.on = lo;
        }
        // Vibrato leaves the period off its centre. When the row does not continue it, the centre
        // is put back before the note and the row's effect use the period.
        if (effect != 0x04 && effect != 0x06 && vibratoRan) m_engine.SetChannelPeriod(t, m_aVibratoBase[t]);

        // A volume command is no volume: such a note starts at its sample's own.
        const uint32_t startVolume = effect == 0x0C ? param : (cell.volume <= kVolumeMax ? cell.volume : 129u);
        bool noteStarted = false;
        if (!seek) {
            if (m_engine.IsChannelMuted(t)) {
                NoteOff(t, now);
                ReleaseTrack(t);
            } else if (!(effect == 0x0E && hi == 0x0D)) {
                // A delayed note (0x0E with high nibble 0xD) is not played here; RowEffect stores
                // it and TickEffects starts it.
                noteStarted = PlayCellNote(t, note, cell.instrument, now, startVolume, restartEnvelopes);
            }
        }

        m_aVolColumn[t] = 0;
        const uint16_t vol = cell.volume;
        // Comes after the note start, so a volume in the column replaces the one the note began
        // with.
        if (vol <= kVolumeMax) {
            SetNoteVolume(t, vol);
        } else if (vol & kVolumeCommandBit) {
            // The command is in the upper nibble and its value in the lower one. Commands 6 and 7
            // slide on the ticks, 8 and 9 change the volume once on the row, and 0x0C sets the
            // panning in steps of 16, so 15 gives 240.
            const uint8_t command = (vol >> 4) & 15, x = vol & 15;
            switch (command) {
            case 6:
            case 7:
                m_aVolColumn[t] = TickCode(command, x);
                break;
            case 8:
                VolumeDown(t, x * 2);
                break;
            case 9:
                VolumeUp(t, x * 2);
                break;
            case 0x0C:
                RestartPan(t, uint8_t(x * 16));
                break;
            default:
                break;
            }
        }

        // Cleared before the early exits below, so that an effect without a tick part ends the one
        // from the previous row.
        m_aTickEffect[t] = 0;
        // When the effect has been taken as a controller, its usual meaning is skipped.
        if (!seek && m_engine.SendController(t, effect, param, int32_t(now))) continue;
        if (effect > kEffectMax) continue;
        if (effect == 0x0F && param == 0) halt = true;
        // An empty effect column (no arpeggio) has no row part.
        if (effect == 0x00 && param == 0) continue;
        RowEffect(t, cell, effect, startVolume, vibratoRan, tremoloRan, noteStarted, startDelay);
    }
    for (int t = 0; t < channels; ++t)
        if (startDelay[t]) m_engine.SetStartDelay(t, startDelay[t]);
    return halt;
}

// Carries out the row part of one effect and arms its tick part. The effect number is the remapped
// one. The two flags tell whether vibrato or tremolo was already running, in which case the stored
// centre must be kept.
void SndPlayer::RowEffect(int t, const PatternCell& cell, uint8_t effect, uint32_t startVolume, bool vibratoRan,
                          bool tremoloRan, bool noteStarted, uint8_t* startDelay) {
    const uint8_t param = cell.param, hi = param >> 4, lo = param & 15;
    switch (effect) {
    case 0x00:
        // The base note is stored because the ticks overwrite the channel's note; ProcessRow also
        // needs it to end the arpeggio.
        if (param && m_engine.IsChannelSounding(t)) {
            m_aTickEffect[t] = TickCode(0x0B, param);
            m_aArpBase[t] = m_engine.GetChannelNote(t);
        }
        break;
    case 0x01:
        // Parameter 0 repeats the last one used on this track; the following effects with a memory
        // do likewise.
        if (param) m_aPortaUpMem[t] = param;
        m_aTickEffect[t] = TickCode(1, uint8_t(m_aPortaUpMem[t]));
        break;
    case 0x02:
        if (param) m_aPortaDownMem[t] = param;
        m_aTickEffect[t] = TickCode(2, uint8_t(m_aPortaDownMem[t]));
        break;
    case 0x03:
        if (cell.note <= kNoteMax) m_aTonePortaTarget[t] = cell.note;
        // No target has been set on this track yet, so there is nothing to slide to.
        if (m_aTonePortaTarget[t] < 0) break;
        if (param) m_aTonePortaSpeed[t] = param;
        m_aTickEffect[t] = TickCode(3, uint8_t(m_aTonePortaSpeed[t]));
        break;
    case 0x04:
        VibratoMemory(m_aVibratoMem[t], param);
        // Taken just when vibrato begins. During a running one the period is displaced, and using
        // it as the new centre would make the pitch drift row by row.
        if (!vibratoRan) m_aVibratoBase[t] = float(m_engine.GetChannelPeriod(t, false));
        m_aTickEffect[t] = TickCode(4, uint8_t(m_aVibratoMem[t]));
        break;
    case 0x05:
        // The parameter belongs to the volume slide; the portamento half goes on with its stored
        // target and speed.
        SlideMemory(m_aVolSlideMem[t], param);
        m_aTickEffect[t] = TickCode(5, uint8_t(m_aVolSlideMem[t]));
        break;
    case 0x06:
        SlideMemory(m_aVolSlideMem[t], param);
        m_aTickEffect[t] = TickCode(6, uint8_t(m_aVolSlideMem[t]));
        if (!vibratoRan) m_aVibratoBase[t] = float(m_engine.GetChannelPeriod(t, false));
        break;
    case 0x07:
        if (param) m_aTremoloMem[t] = param;
        m_aTickEffect[t] = TickCode(7, uint8_t(m_aTremoloMem[t]));
        if (!tremoloRan) {
            // The note volume the tremolo moves, not the ramped volume in force,
            // which is still 0 on the row that starts the note.
            MixChannel* ch = m_engine.GetTrackChannel(t);
            m_aTremoloBase[t] = ch ? uint8_t(ch->m_nNoteVolume) : 0;
        }
        break;
    case 0x08:
        RestartPan(t, param);
        break;
    case 0x09:
        // The parameter counts blocks of 256: 0x10 gives an offset of 4096.
        if (param) m_aOffsetMem[t] = uint32_t(param) * 256u;
        m_engine.SetSampleOffset(t, m_aOffsetMem[t]);
        break;
    case 0x0A:
        SlideMemory(m_aVolSlideMem[t], param);
        m_aTickEffect[t] = TickCode(0x0A, uint8_t(m_aVolSlideMem[t]));
        break;
    case 0x0B:
        // The first jump on the row wins, that is the one on the lowest track; the pattern break
        // below follows the same rule.
        if (!m_bPosJump) {
            m_bPosJump = 1;
            m_nJumpPos = param;
        }
        break;
    case 0x0C:
        SetNoteVolume(t, param > kVolumeMax ? kVolumeMax : param);
        break;
    case 0x0D:
        if (!m_bBreak) {
            m_bBreak = 1;
            m_nBreakRow = DecimalParam(param);
        }
        break;
    case 0x0E:
        switch (hi) {
        case 0x1:
            m_engine.SubChannelPeriod(t, float(lo * 4));
            break;
        case 0x2:
            m_engine.AddChannelPeriod(t, float(lo * 4));
            break;
        case 0x6:
            PatternLoop(t, lo);
            break;
        case 0x9:
        case 0xD:
            // Keeps the cell for the ticks, which see no pattern data. Retrigger (0x9) has already
            // played its note on this row, while delay (0xD) has held it back.
            m_aDelayNote[t] = cell.note;
            m_aDelayInstrument[t] = cell.instrument;
            m_aDelayVolume[t] = uint16_t(startVolume);
            m_aTickEffect[t] = TickCode(hi == 0x9 ? 0xE9 : 0xED, lo);
            break;
        case 0xA:
            VolumeUp(t, lo * 2);
            break;
        case 0xB:
            VolumeDown(t, lo * 2);
            break;
        case 0xC:
            m_aTickEffect[t] = TickCode(0xEC, lo);
            break;
        case 0xE:
            // With several of these on one row, the highest track decides.
            m_nPatternDelay = lo;
            break;
        default:
            break;
        }
        break;
    case 0x0F:
        // Parameters below 0x20 set the tempo and the rest set the BPM, which is left alone while
        // a host dictates it.
        if (param < 0x20)
            SetTempo(param);
        else if (!m_engine.IsHostSynced())
            SetBpm(param);
        break;
    case 0x10: {
        const int slot = EffectSlotOf(hi);
        MultiFx* fx = slot >= 0 ? m_engine.GetEffect(slot) : nullptr;
        if (fx && lo <= 1) fx->m_bEnabled = lo;
        break;
    }
    case 0x12:
        // Maps 0..255 to a cutoff of 0..10000, so 128 gives about 5020. The resonance below is
        // scaled the same way but ends at 0.9999.
        m_engine.SetChannelCutoff(t, float(param) * 0.003921569f * 10000.0f);
        break;
    case 0x13:
        m_engine.SetChannelResonance(t, float(param) * 0.003921569f * 0.9999f);
        break;
    case 0x14:
        // Stored for ProcessRow, which sets the delays after the last track. Without a note
        // started on this row there is nothing to delay.
        if (noteStarted) startDelay[t] = param;
        break;
    default:
        break;
    }
}

// Count 0 marks the current row as the loop start; another count requests the jump back. A loop
// count of -1 means no loop is running. With count 2 the first pass stores 2 and jumps, the second
// lowers it to 1 and jumps, the third reaches 0, resets to -1 and goes on, so the section is heard
// three times.
void SndPlayer::PatternLoop(int t, uint8_t count) {
    if (count == 0) {
        m_aLoopStart[t] = uint8_t(m_nRow);
        return;
    }
    if (m_aLoopCount[t] == -1) {
        m_aLoopCount[t] = count;
    } else if (--m_aLoopCount[t] <= 0) {
        m_aLoopCount[t] = -1;
        return;
    }
    // Just a request. If several tracks loop on one row, the last one processed sets the row.
    m_bLoopJump = 1;
    m_nLoopRow = m_aLoopStart[t];
}

// Gives every voice the new base panning and rewinds its pan envelope. Voices with an active
// envelope are then stepped once, so that they take the envelope's first value around the new
// base.
void SndPlayer::RestartPan(int track, uint8_t pan) {
    MixChannel* ch = m_engine.GetTrackChannel(track);
    if (!ch) return;
    for (int k = 0; k < kMaxVoices; ++k) {
        ch->m_panEnv[k].position = 0.0f;
        ch->m_panEnv[k].basePan = pan;
        m_engine.SetVoicePan(ch, pan, k);
    }
    for (int k = 0; k < kMaxVoices; ++k) {
        EnvelopeState& state = ch->m_panEnv[k];
        if (!state.active) continue;
        int v = state.Step(ch->m_bKeyReleased != 0, 0.0f);
        m_engine.SetVoicePan(ch, EnvelopeState::PanFromValue(pan, v), k);
    }
}

// Runs the effects that the last row armed, one step per call. The clock is read at most once, and
// just when a retrigger or delay may need it.
void SndPlayer::TickEffects(uint8_t tick) {
    const int channels = ChannelCount();
    uint32_t now = 0;
    bool haveTime = false;
    for (int t = 0; t < channels; ++t) {
        const uint8_t code = uint8_t(m_aTickEffect[t] >> 8);
        const uint8_t p = uint8_t(m_aTickEffect[t] & 0xFF);
        if (code == 0) continue;
        if ((code == 0xE9 || code == 0xED) && !haveTime) {
            now = plat::TimeGetTime();
            haveTime = true;
        }
        switch (code) {
        case 1:
            m_engine.SubChannelPeriod(t, float(p * 4));
            break;
        case 2:
            m_engine.AddChannelPeriod(t, float(p * 4));
            break;
        case 3:
            TickTonePorta(t);
            break;
        case 4:
            TickVibrato(t);
            break;
        case 5:
            TickTonePorta(t);
            TickVolumeSlide(t);
            break;
        case 6:
            TickVibrato(t);
            TickVolumeSlide(t);
            break;
        case 7:
            TickTremolo(t);
            break;
        case 0x0A:
            TickVolumeSlide(t);
            break;
        case 0x0B: {
            // The tick is read as signed, so 255 counts as -1 and the remainder can be negative;
            // hence the tests for both signs. Base note 60 with parameter 0x47 plays 60, 67, 64 on
            // ticks 0, 1 and 2: low nibble first, then high.
            const int phase = int(int8_t(tick)) % 3;
            int note = m_aArpBase[t];
            if (phase == 1 || phase == -1) note += p & 15;
            if (phase == 2 || phase == -2) note += p >> 4;
            m_engine.SetChannelNote(t, uint8_t(note));
            break;
        }
        case 0xE9:
            // Parameter 3 retriggers on ticks divisible by 3. The test for 0 comes first because
            // the remainder would divide by zero.
            if (p != 0 && tick % p == 0 && !m_engine.IsChannelMuted(t))
                PlayCellNote(t, uint8_t(m_aDelayNote[t]), uint8_t(m_aDelayInstrument[t]), now, m_aDelayVolume[t],
                             true);
            break;
        case 0xEC:
            // The cut silences the note through its volume and does not release the voice.
            if (p <= tick) SetNoteVolume(t, 0);
            break;
        case 0xED:
            // Disarmed after playing, since the test stays true on the later ticks. A delay longer
            // than the row is dropped when the next row clears the effect.
            if (p <= tick && !m_engine.IsChannelMuted(t)) {
                PlayCellNote(t, uint8_t(m_aDelayNote[t]), uint8_t(m_aDelayInstrument[t]), now, m_aDelayVolume[t],
                             true);
                m_aTickEffect[t] = 0;
            }
            break;
        default:
            break;
        }
    }
}

// Runs the two sliding commands of the volume column, apart from the effect column, so both can
// act on one track. Values are doubled: command 7 with 3 raises the volume by 6 per call.
void SndPlayer::TickVolumeColumn() {
    const int channels = ChannelCount();
    for (int t = 0; t < channels; ++t) {
        const uint8_t command = uint8_t(m_aVolColumn[t] >> 8), x = uint8_t(m_aVolColumn[t] & 0xFF);
        if (command == 6)
            VolumeDown(t, x * 2);
        else if (command == 7)
            VolumeUp(t, x * 2);
    }
}

// Reads the memory and not the armed parameter, so effects 5, 6 and 0x0A share one slide. 0x30
// raises by 6 and 0x03 lowers by 6; with both nibbles set or both empty nothing moves.
void SndPlayer::TickVolumeSlide(int t) {
    const uint32_t m = m_aVolSlideMem[t];
    const uint32_t hi = (m >> 4) & 15, lo = m & 15;
    if (hi && !lo)
        VolumeUp(t, int32_t(hi * 2));
    else if (lo && !hi)
        VolumeDown(t, int32_t(lo * 2));
}

// Moves the period towards the target note's and stops exactly on it: from 500 to a target of 490
// with speed 3, the step of 12 is cut short at 490. Once there, the period is no longer written.
void SndPlayer::TickTonePorta(int t) {
    const int32_t targetNote = m_aTonePortaTarget[t];
    if (targetNote < 0) return;
    const double target = m_engine.GetNotePeriod(t, uint8_t(targetNote), false);
    const double current = m_engine.GetChannelPeriod(t, false);
    const double step = double(m_aTonePortaSpeed[t] * 4);
    double next = current;
    if (current > target)
        next = current - step < target ? target : current - step;
    else if (current < target)
        next = current + step > target ? target : current + step;
    if (next != current) m_engine.SetChannelPeriod(t, float(next));
}

// Sets the period from the stored centre and not from the current period, so rounding cannot add
// up. At the wave's peak of 255 with depth 8 the shift is 2040 >> 7 = 15, times 4 = 60.
void SndPlayer::TickVibrato(int t) {
    const uint32_t speed = (m_aVibratoMem[t] >> 4) & 15, depth = m_aVibratoMem[t] & 15;
    const int32_t delta = int32_t((kSineTable[m_aVibratoPos[t] & 31] * depth) >> 7) * 4;
    const float base = m_aVibratoBase[t];
    m_engine.SetChannelPeriod(t, m_aVibratoNeg[t] ? base - float(delta) : base + float(delta));
    StepWave(m_aVibratoPos[t], m_aVibratoNeg[t], speed);
}

// Works like TickVibrato, but on the note volume. At the peak with depth 4 the shift is 1020 >> 6
// = 15, times 2 = 30, so a base of 64 swings between 34 and 94; results outside 0..kVolumeMax are
// clamped.
void SndPlayer::TickTremolo(int t) {
    const uint32_t speed = (m_aTremoloMem[t] >> 4) & 15, depth = m_aTremoloMem[t] & 15;
    const int32_t delta = int32_t((kSineTable[m_aTremoloPos[t] & 31] * depth) >> 6) * 2;
    int32_t v = m_aTremoloNeg[t] ? m_aTremoloBase[t] - delta : m_aTremoloBase[t] + delta;
    if (v < 0) v = 0;
    if (v > kVolumeMax) v = kVolumeMax;
    SetNoteVolume(t, v);
    StepWave(m_aTremoloPos[t], m_aTremoloNeg[t], speed);
}
