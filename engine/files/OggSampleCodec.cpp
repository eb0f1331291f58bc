/*
 * Compresses float sample values to Ogg Vorbis pages and decodes such pages back to values on the
 * 16-bit scale. The encoder is given its source by Setup and does the work in Encode: blocks of
 * samples go through analysis, become packets, and leave as pages written to the stream. Both
 * Decode forms share DecodeInto, which runs the same path backwards and hands converted values to
 * a small store function. Decoding is bounded twice, by the bytes it may read and by the values it
 * may deliver.
 */
#include "engine/files/OggSampleCodec.h"

#include "engine/core/FileStream.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBlockFrames = 1024;
constexpr int kReadBytes = 4096;
constexpr int kConvertValues = 4096;

// The write stands before "&& ok", so the body is still written after a failed header and the
// failure is kept.
bool WritePage(FileStream* s, const ogg_page& page) {
    bool ok = true;
    if (page.header_len > 0) ok = s->Write(page.header, size_t(page.header_len), 1) == 1 && ok;
    if (page.body_len > 0) ok = s->Write(page.body, size_t(page.body_len), 1) == 1 && ok;
    return ok;
}

}  // namespace

// Only the pointers are kept, so the values and the stream must stay alive until Encode has
// returned.
bool OggSampleEncoder::Setup(const float* values, bool stereo, uint32_t rate, uint32_t frames, FileStream* stream) {
    Close();
    m_values = values;
    m_stereo = stereo ? 1 : 0;
    m_rate = rate;
    m_frames = frames;
    m_stream = stream;
    m_active = 1;
    return true;
}

bool OggSampleEncoder::Encode() {
    // Zero frames are accepted even without values; the result is a stream with headers and no
    // samples.
    if (!m_stream || (m_frames > 0 && !m_values)) return false;
    const int channels = m_stereo ? 2 : 1;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, long(m_rate), 0.5f) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0);

    bool ok = true;
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    // Flushing forces the header packets out although their pages aren't full, so that audio data
    // begins on a fresh page, as Vorbis in Ogg requires.
    ogg_page og;
    while (ogg_stream_flush(&os, &og) != 0) ok = WritePage(m_stream, og) && ok;

    const float* p = m_values;
    uint32_t left = m_frames;
    bool eos = false;
    while (!eos) {
        // The last round has n = 0, which tells the library that the input has ended: 2500 frames
        // go in as 1024, 1024, 452 and 0. Without that round the final packet would not carry the
        // end-of-stream mark.
        int n = int(std::min<uint32_t>(kBlockFrames, left));
        float** buf = vorbis_analysis_buffer(&vd, kBlockFrames);
        for (int i = 0; i < n; ++i) {
            // The factor is 1/32768, so 16384 becomes 0.5.
            buf[0][i] = p[0] * 3.0517578e-5f;
            if (channels == 2) buf[1][i] = p[1] * 3.0517578e-5f;
            p += channels;
        }
        left -= uint32_t(n);
        vorbis_analysis_wrote(&vd, n);
        // The library holds samples back until it has enough for a block, so one round can yield
        // no block or several.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (!eos && ogg_stream_pageout(&os, &og) != 0) {
                    ok = WritePage(m_stream, og) && ok;
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            // Everything analysed; push out whatever is left.
            while (ogg_stream_flush(&os, &og) != 0) {
                ok = WritePage(m_stream, og) && ok;
                if (ogg_page_eos(&og)) eos = true;
            }
            eos = true;
        }
    }

    // Also reached after a failed write, which doesn't stop the encoding. The block goes before
    // the analysis state, and the info last because that state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return ok;
}

size_t OggSampleDecoder::Decode(float* destination, size_t capacity, FileStream* stream, uint32_t byteCount,
                                int channels) {
    if (!stream || (!destination && capacity > 0)) return 0;
    return DecodeInto(
        [destination](size_t at, const int16_t* values, size_t n) {
            for (size_t k = 0; k < n; ++k) destination[at + k] = float(values[k]);
        },
        capacity, stream, byteCount, channels);
}

size_t OggSampleDecoder::Decode(std::vector<float>& out, size_t capacity, FileStream* stream, uint32_t byteCount,
                                int channels) {
    out.clear();
    if (!stream) return 0;
    // The position is ignored: pieces arrive in order and without gaps, so appending puts them in
    // the same place.
    return DecodeInto(
        [&out](size_t, const int16_t* values, size_t n) { out.insert(out.end(), values, values + n); }, capacity,
        stream, byteCount, channels);
}

// Each round of the outer loop handles one logical stream, so streams chained one after another
// are joined in the output. Data are read ahead in blocks, so when capacity ends the decode the
// file position can lie beyond the last page used; a caller who reads on must seek first.
template <typename Put>
size_t OggSampleDecoder::DecodeInto(Put put, size_t capacity, FileStream* stream, uint32_t byteCount, int channels) {
    size_t written = 0;
    uint32_t left = byteCount;
    int16_t convert[kConvertValues];

    ogg_sync_state oy;
    ogg_sync_init(&oy);
    // Reads the next piece of data into the sync state; false when none came.
    auto feed = [&]() -> long {
        if (left == 0) return 0;
        char* buf = ogg_sync_buffer(&oy, kReadBytes);
        uint32_t want = std::min<uint32_t>(kReadBytes, left);
        size_t got = stream->Read(buf, 1, want);
        // A short read counts as the end of the data, so the stream isn't asked again. 10000 bytes
        // are fetched as 4096, 4096 and 1808.
        left = got < want ? 0 : left - want;
        ogg_sync_wrote(&oy, long(got));
        return long(got);
    };

    bool done = false;
    while (!done) {
        ogg_page og;
        // First page of a logical stream.
        while (ogg_sync_pageout(&oy, &og) != 1) {
            if (feed() <= 0) {
                done = true;
                break;
            }
        }
        if (done) break;

        ogg_stream_state os;
        ogg_stream_init(&os, ogg_page_serialno(&og));
        vorbis_info vi;
        vorbis_comment vc;
        vorbis_info_init(&vi);
        vorbis_comment_init(&vc);
        ogg_packet op;
        bool headersOk = ogg_stream_pagein(&os, &og) >= 0 && ogg_stream_packetout(&os, &op) == 1 &&
                         vorbis_synthesis_headerin(&vi, &vc, &op) >= 0;
        int headers = headersOk ? 1 : 0;
        // The remaining two headers may share a page or span several, so a new page is fetched
        // only when the pages at hand give no further packet.
        while (headersOk && headers < 3) {
            int pr = ogg_stream_packetout(&os, &op);
            if (pr == 1) {
                if (vorbis_synthesis_headerin(&vi, &vc, &op) < 0) headersOk = false;
                else ++headers;
                continue;
            }
            if (pr < 0) {
                headersOk = false;
                break;
            }
            int pg = ogg_sync_pageout(&oy, &og);
            if (pg == 1) {
                ogg_stream_pagein(&os, &og);
            } else if (feed() <= 0) {
                headersOk = false;
            }
        }
        if (headersOk && vi.channels != channels) headersOk = false;  // another channel count is refused

        if (headersOk) {
            vorbis_dsp_state vd;
            vorbis_block vb;
            vorbis_synthesis_init(&vd, &vi);
            vorbis_block_init(&vd, &vb);
            const int ch = vi.channels;
            // Moves decoded frames through the 16-bit conversion buffer into the destination.
            auto drain = [&]() {
                float** pcm;
                int frames;
                while ((frames = vorbis_synthesis_pcmout(&vd, &pcm)) > 0) {
                    // At most 4096 values fit the buffer, which is 2048 stereo frames; frames
                    // beyond that are offered again by the next call.
                    int take = std::min(frames, kConvertValues / ch);
                    for (int i = 0; i < take; ++i)
                        for (int c = 0; c < ch; ++c) {
                            // Decoded peaks can pass 1.0, hence the clamp before the cast. The
                            // scale is 32767 here but 32768 in the encoder, so 16384 comes back as
                            // 16383 even before coding loss.
                            float v = std::trunc(pcm[c][i] * 32767.f);
                            convert[i * ch + c] = int16_t(std::clamp(v, -32768.f, 32767.f));
                        }
                    // Cuts the last piece at capacity: with room for 5000 values, 4096 are stored
                    // and then at most 904. Once full, n is 0 and the remaining frames are
                    // consumed unstored.
                    size_t n = std::min(size_t(take) * size_t(ch), capacity - written);
                    put(written, convert, n);
                    written += n;
                    vorbis_synthesis_read(&vd, take);
                }
            };
            bool lastPage = false;
            for (;;) {
                if (written >= capacity) break;   // nothing more would be kept
                int pr = ogg_stream_packetout(&os, &op);
                if (pr == 1) {
                    // A packet that can't be decoded as audio is dropped, and decoding goes on
                    // with the next one.
                    if (vorbis_synthesis(&vb, &op) == 0) vorbis_synthesis_blockin(&vd, &vb);
                    drain();
                    continue;
                }
                if (pr < 0) continue;  // a gap in the data: go on with the next packet
                // Tested only when no packet is waiting, so those on the last page are decoded
                // first.
                if (lastPage) break;   // the end-of-stream page is used up
                // A negative result means bytes were skipped to find a page start; neither branch
                // then acts and the loop simply tries again.
                int pg = ogg_sync_pageout(&oy, &og);
                if (pg == 1) {
                    ogg_stream_pagein(&os, &og);
                    lastPage = ogg_page_eos(&og) != 0;
                } else if (pg == 0 && feed() <= 0) {
                    done = true;  // the data end inside the stream
                    break;
                }
            }
            vorbis_block_clear(&vb);
            vorbis_dsp_clear(&vd);
        } else {
            done = true;  // damaged headers end the decode
        }
        ogg_stream_clear(&os);
        vorbis_comment_clear(&vc);
        vorbis_info_clear(&vi);
        if (written >= capacity && capacity > 0) done = true;
    }
    ogg_sync_clear(&oy);
    return written;
}
