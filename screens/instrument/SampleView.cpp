/*
 * Turns mouse columns into value positions and back, builds the waveform's points, and applies
 * selection, loop and button edits to a Sample. Column functions first decide between the
 * one-value-per-column mapping and the scaled one, and stereo positions in the scaled one are
 * rounded down to a frame's left value. Marker drags go through LoopPosition and are then held
 * against the opposite loop point. Button edits that change values or refill the clipboard run
 * with the audio off, and the single clipboard carries a copied range from one button press to a
 * later one.
 */
#include "screens/instrument/SampleView.h"

#include <algorithm>

#include "engine/model/Sample.h"
#include "engine/model/Song.h"

namespace {

constexpr uint32_t kShortMono = 800;
constexpr uint32_t kShortStereo = 1600;
// The divisor is 799, not 800, so that the last column maps to the full length. Its 64-bit type
// also widens the products it appears in.
constexpr uint64_t kColumnSpan = 799;
constexpr int kTracks = 64;

int HeldColumn(int x) { return std::clamp(x, 0, kWaveLastColumn); }

// Clears the lowest bit, so an interleaved stereo position lands on a left value: 7 becomes 6.
uint32_t Even(uint32_t v) { return v & ~1u; }

// For 8,000 values, column 400 gives 8000 * 400 / 799 = 4005, and column 799 gives 8000, one past
// the last value.
uint32_t LongPosition(int x, uint32_t length) { return uint32_t(uint64_t(length) * uint64_t(HeldColumn(x)) / kColumnSpan); }

// The bracket of a destructive edit: audio off, every voice cut, the edit, audio on.
template <typename Edit>
void Bracketed(SampleEditAudio& audio, Edit edit) {
    // The order matters: the edit may replace the sample's values, so the audio is off and the
    // stop posted before it starts, and the audio returns only after it ends.
    audio.SetAudioRunning(false);
    audio.PostStop(1, 1);
    edit();
    audio.SetAudioRunning(true);
}

}  // namespace

bool IsShortSample(uint32_t length, int channels) {
    return channels == 2 ? length <= kShortStereo : length <= kShortMono;
}

int ColumnOfValue(uint64_t index, uint32_t length, int channels) {
    if (IsShortSample(length, channels)) return int(channels == 2 ? index / 2 : index);
    // Length 0 counts as short, so this division cannot meet a zero. Rounding down twice can lose
    // a column: in 8,000 values column 400 stands for 4005, which maps back to 399.
    return int(index * kColumnSpan / length);
}

uint32_t SelectionPosition(int x, uint32_t length, int channels) {
    x = HeldColumn(x);
    if (IsShortSample(length, channels)) {
        // Stops at the last frame's left value: with 10 values, column 7 gives min(14, 8) = 8. The
        // length test keeps the unsigned subtraction from wrapping.
        if (channels == 2) return length < 2 ? 0 : std::min(2 * uint32_t(x), length - 2);
        return length == 0 ? 0 : std::min(uint32_t(x), length - 1);
    }
    const uint32_t p = LongPosition(x, length);
    return channels == 2 ? Even(p) : p;
}

// Unlike a selection position in a short sample, a loop point may equal the length, so the end can
// lie just past the last value.
uint32_t LoopPosition(int x, uint32_t length, int channels) {
    x = HeldColumn(x);
    if (IsShortSample(length, channels))
        return channels == 2 ? std::min(2 * uint32_t(x), length) : std::min(uint32_t(x), length);
    const uint32_t p = LongPosition(x, length);
    return channels == 2 ? Even(p) : p;
}

int WaveY(float s, int centre) {
    const float y = float(centre) + s * kWaveScale;
    // Both limits are tested before the cast, because converting an out-of-range float to int is
    // undefined. Positive values go down the screen: 10000 around centre 379 gives 398.
    if (!(y >= float(kWaveTop))) return kWaveTop;   // NaN too
    if (y > float(kWaveBottom)) return kWaveBottom;
    return int(y);
}

// Both arrays need room for 800 points. For mono, right is left untouched.
int WavePoints(const float* v, uint32_t length, int channels, int32_t left[][2], int32_t right[][2]) {
    if (!v || length == 0) return 0;
    const bool stereo = channels == 2;
    if (IsShortSample(length, channels)) {
        if (!stereo) {
            for (uint32_t i = 0; i < length; ++i) {
                left[i][0] = int32_t(i);
                left[i][1] = WaveY(v[i], kMonoCentre);
            }
            return int(length);
        }
        const uint32_t frames = length / 2;
        const int n = frames >= 2 ? int(frames - 2) : 0;
        for (int f = 0; f < n; ++f) {
            left[f][0] = right[f][0] = f;
            left[f][1] = WaveY(v[2 * f], kLeftCentre);
            right[f][1] = WaveY(v[2 * f + 1], kRightCentre);
        }
        return n;
    }
    if (!stereo) {
        for (int i = 0; i < kWaveColumns; ++i) {
            left[i][0] = i;
            // The divisor here is the column count, so column 799 still reads below length: of
            // 8,000 values it reads 7990.
            left[i][1] = WaveY(v[uint64_t(i) * length / kWaveColumns], kMonoCentre);
        }
        return kWaveColumns;
    }
    const uint64_t frames = length / 2 >= 2 ? length / 2 - 2 : 0;
    for (int i = 0; i < kWaveColumns; ++i) {
        // Scales frames, not values, so left and right come from the same frame; f stays below
        // frames, which keeps 2 * f + 1 inside the array.
        const uint64_t f = uint64_t(i) * frames / kWaveColumns;
        left[i][0] = right[i][0] = i;
        left[i][1] = WaveY(v[2 * f], kLeftCentre);
        right[i][1] = WaveY(v[2 * f + 1], kRightCentre);
    }
    return kWaveColumns;
}

void SelectionStep(Sample& s, uint32_t& anchor, uint32_t position, bool first, bool left, bool right) {
    // Right wins when both buttons are down. It clears just the active flag; the start and end
    // keep their values.
    if (right) {
        s.m_bSelActive = 0;
        return;
    }
    if (!left) return;
    // On the first call start and end both equal the anchor, so a plain click leaves an active but
    // empty range.
    if (first) anchor = position;
    s.m_nSelStart = std::min(position, anchor);
    s.m_nSelEnd = std::max(position, anchor);
    s.m_bSelActive = 1;
}

void StepLoop(Sample& s, LoopStep step) {
    const uint32_t length = s.GetLength();
    const int channels = s.GetChannels();
    const uint32_t c = channels == 2 ? 2 : 1;
    uint32_t start = s.GetLoopStart(), end = s.GetLoopEnd();
    switch (step) {
    case LoopStep::StartUp:
        // Widened to 64 bits so the sum cannot wrap. In a mono sample of 100 values, 97 steps to
        // 98, and 98 stays.
        if (uint64_t(start) + 2 * c < length && start < end) start += c;
        break;
    case LoopStep::StartDown:
        if (start > 0) start = start >= c ? start - c : 0;
        break;
    case LoopStep::EndUp:
        if (length > 0 && uint64_t(end) + 2 * c < length) end += c;
        break;
    case LoopStep::EndDown:
        if (end > 0 && end > start) end = end >= c ? end - c : 0;
        break;
    }
    // Runs even when the step was refused, so any press also brings odd stereo loop points back to
    // a frame boundary.
    if (channels == 2) {
        start = Even(start);
        end = Even(end);
    }
    s.SetLoopStart(start);
    s.SetLoopEnd(end);
}

void SetLoopStartFromColumn(Sample& s, int x) {
    s.SetLoopStart(std::min(LoopPosition(x, s.GetLength(), s.GetChannels()), s.GetLoopEnd()));
}

void SetLoopEndFromColumn(Sample& s, int x) {
    s.SetLoopEnd(std::max(LoopPosition(x, s.GetLength(), s.GetChannels()), s.GetLoopStart()));
}

void SampleClipboard::Adopt(float* values, uint32_t count, int channels) {
    // Frees the array held before, so values must be a new[] array other than the one already
    // held.
    m_values.reset(values);
    m_count = values ? count : 0;
    m_channels = values ? channels : 0;
}

SampleClipboard& TheSampleClipboard() {
    static SampleClipboard clipboard;
    return clipboard;
}

void RunSampleButton(SampleButton b, const SampleEditTarget& t, SampleEditAudio& audio) {
    // Without a current instrument most buttons do nothing; Convert tests t.sample itself and so
    // does not depend on the instrument.
    Sample* s = t.hasInstrument ? t.sample : nullptr;
    SampleClipboard& clip = TheSampleClipboard();
    switch (b) {
    case SampleButton::SelectAll:
        if (s) s->SetSelection(0, s->GetLength(), true);
        return;
    case SampleButton::Deselect:
        if (s) s->m_bSelActive = 0;
        return;
    case SampleButton::Delete:
        if (s) Bracketed(audio, [&] { s->DeleteSelection(); });
        return;
    case SampleButton::Crop:
        if (s) Bracketed(audio, [&] { s->CropToSelection(); });
        return;
    case SampleButton::Cut:
    case SampleButton::Copy:
        if (!s) return;
        Bracketed(audio, [&] {
            // The previous range goes first, so two large ranges are never held at once.
            clip.Clear();
            uint32_t count = 0;
            int channels = 0;
            float* values = b == SampleButton::Cut ? s->CutSelection(&count, &channels)
                                                   : s->CopySelection(&count, &channels);
            // A null result leaves the clipboard empty, since the old range is already gone.
            clip.Adopt(values, count, channels);
        });
        return;
    case SampleButton::Paste:
        if (!s) return;
        Bracketed(audio, [&] {
            // The channel counts must match, or interleaved values would be read as mono or the
            // reverse. The test sits inside the bracket, so a refused paste still cuts the voices.
            if (clip.Values() && s->HasSelection() && clip.Channels() == s->GetChannels())
                s->PasteAtSelection(clip.Values(), clip.Count(), clip.Channels());
        });
        return;
    case SampleButton::Convert:
        Bracketed(audio, [&] {
            if (t.sample) t.sample->ToggleSign();
        });
        return;
    case SampleButton::ConvertWords:
        Bracketed(audio, [] {});
        return;
    case SampleButton::DoClone:
        if (!s || !s->IsClone() || !t.song) return;
        // Tracks are released one by one here instead of through PostStop, with the audio off and
        // before the slot is relinked.
        audio.SetAudioRunning(false);
        for (int track = 0; track < kTracks; ++track) audio.ReleaseTrack(track);
        t.song->LinkSampleClone(t.instrument, t.sampleSlot, t.sourceInstrument, t.sourceSample);
        audio.SetAudioRunning(true);
        return;
    }
}
