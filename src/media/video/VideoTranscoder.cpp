/*
 * Turns one input file into an MPEG-4 file with H.264 video and AAC sound. transcode builds a
 * TranscodeJob and calls run, which opens decoders and encoders for the best video stream and, if
 * present, the best audio stream, then writes the header and pumps packets. Video frames pass
 * through the scaler to the encoder; audio frames pass through the resampler into a FIFO that is
 * cut into encoder-sized frames. At end of input every stage is flushed in order and the trailer
 * written; on failure or cancel the output file is removed.
 */
#include "media/video/VideoTranscoder.h"

#include "media/video/FfmpegHandles.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace ffmpeg;

// Holds all state of one transcode. Every step returns false after setting error through fail, and
// run stops at the first false.
struct TranscodeJob {
    const VideoExportSettings& settings;
    const std::atomic<bool>* cancel;
    Input in;
    Output out;
    int videoIndex = -1, audioIndex = -1;
    Codec videoDec, audioDec, videoEnc, audioEnc;
    AVStream* videoOut = nullptr;
    AVStream* audioOut = nullptr;
    Scaler scaler;
    Resampler resampler;
    Fifo fifo;
    Frame scaled;
    // Last pts sent to the video encoder, kept so timestamps strictly increase.
    int64_t lastVideoPts = AV_NOPTS_VALUE;
    // Next audio pts, counted in samples because the audio encoder's time base is one over its
    // sample rate.
    int64_t audioPts = 0;
    std::string error;

    bool fail(const std::string& what, int code = 0) {
        error = code ? what + ": " + errorText(code) : what;
        return false;
    }

    bool cancelled() const { return cancel && cancel->load(); }

    bool openVideo() {
        AVStream* st = in->streams[videoIndex];
        videoDec = openDecoder(st);
        if (!videoDec) return fail("no decoder for the video");
        // libx264 is asked for by name first so that the preset and crf options below apply; any
        // other H.264 encoder is the fallback.
        const AVCodec* enc = avcodec_find_encoder_by_name("libx264");
        if (!enc) enc = avcodec_find_encoder(AV_CODEC_ID_H264);
        if (!enc) return fail("no H.264 encoder");
        videoEnc.reset(avcodec_alloc_context3(enc));
        int w = 0, h = 0;
        VideoTranscoder::outputSize(videoDec->width, videoDec->height, settings, &w, &h);
        videoEnc->width = w;
        videoEnc->height = h;
        videoEnc->pix_fmt = AV_PIX_FMT_YUV420P;
        videoEnc->sample_aspect_ratio = AVRational{1, 1};
        // The input stream's time base is kept, so decoded timestamps reach the encoder unchanged.
        videoEnc->time_base = st->time_base;
        videoEnc->framerate = av_guess_frame_rate(in.get(), st, nullptr);
        videoEnc->thread_count = settings.threads;
        // The muxer wants codec headers in the container, so the encoder is told to place them in
        // its extradata.
        if (out->oformat->flags & AVFMT_GLOBALHEADER) videoEnc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(videoEnc->priv_data, "preset", settings.x264Preset.c_str(), 0);
        // crf sets constant quality: lower numbers mean a better picture and a bigger file.
        av_opt_set(videoEnc->priv_data, "crf", std::to_string(settings.crf).c_str(), 0);
        int rc = avcodec_open2(videoEnc.get(), enc, nullptr);
        if (rc < 0) return fail("cannot open the H.264 encoder", rc);
        videoOut = avformat_new_stream(out.get(), nullptr);
        avcodec_parameters_from_context(videoOut->codecpar, videoEnc.get());
        videoOut->time_base = videoEnc->time_base;
        size_t size = 0;
        // The display matrix is copied to the output stream so players turn the picture the same
        // way; the pixels themselves are not rotated.
        if (const uint8_t* matrix = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size)) {
            if (uint8_t* copy = av_stream_new_side_data(videoOut, AV_PKT_DATA_DISPLAYMATRIX, size))
                std::memcpy(copy, matrix, size);
        }
        // One output frame is allocated at the target size and reused for every picture.
        scaled.reset(av_frame_alloc());
        scaled->format = AV_PIX_FMT_YUV420P;
        scaled->width = w;
        scaled->height = h;
        if (av_frame_get_buffer(scaled.get(), 0) < 0) return fail("no memory for a frame");
        return true;
    }

    bool openAudio() {
        AVStream* st = in->streams[audioIndex];
        audioDec = openDecoder(st);
        if (!audioDec) return fail("no decoder for the sound");
        const AVCodec* enc = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!enc) return fail("no AAC encoder");
        audioEnc.reset(avcodec_alloc_context3(enc));
        // Channels are clamped to 1..maxAudioChannels: with the default settings 6 channels become
        // 2, and a layout reporting 0 becomes 1.
        const int channels = std::clamp(audioDec->ch_layout.nb_channels, 1, settings.maxAudioChannels);
        av_channel_layout_default(&audioEnc->ch_layout, channels);
        // An unknown rate becomes 44100 and anything above 48000 is capped: 96000 gives 48000,
        // while 22050 stays.
        audioEnc->sample_rate = std::min(audioDec->sample_rate > 0 ? audioDec->sample_rate : 44100, 48000);
        audioEnc->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audioEnc->bit_rate = settings.audioBitRate;
        audioEnc->time_base = AVRational{1, audioEnc->sample_rate};
        if (out->oformat->flags & AVFMT_GLOBALHEADER) audioEnc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int rc = avcodec_open2(audioEnc.get(), enc, nullptr);
        if (rc < 0) return fail("cannot open the AAC encoder", rc);
        audioOut = avformat_new_stream(out.get(), nullptr);
        avcodec_parameters_from_context(audioOut->codecpar, audioEnc.get());
        audioOut->time_base = audioEnc->time_base;
        SwrContext* swr = nullptr;
        // Converts from the decoder's layout, format and rate to the encoder's planar float at its
        // own rate.
        rc = swr_alloc_set_opts2(&swr, &audioEnc->ch_layout, audioEnc->sample_fmt, audioEnc->sample_rate,
                                 &audioDec->ch_layout, audioDec->sample_fmt, audioDec->sample_rate, 0, nullptr);
        resampler.reset(swr);
        if (rc < 0 || swr_init(swr) < 0) return fail("cannot resample the sound", rc);
        // The FIFO starts with room for one sample and grows as it is written. It bridges the
        // resampler's varying counts and the encoder's fixed frame size.
        fifo.reset(av_audio_fifo_alloc(audioEnc->sample_fmt, channels, 1));
        return true;
    }

    bool writeEncoded(AVCodecContext* enc, AVStream* st) {
        Packet pkt(av_packet_alloc());
        for (;;) {
            int rc = avcodec_receive_packet(enc, pkt.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) return fail("encoding failed", rc);
            // Packets come out in the encoder's time base, and the muxer may change the stream's
            // time base when the header is written, so timestamps are rescaled.
            av_packet_rescale_ts(pkt.get(), enc->time_base, st->time_base);
            pkt->stream_index = st->index;
            rc = av_interleaved_write_frame(out.get(), pkt.get());
            if (rc < 0) return fail("cannot write the file", rc);
        }
    }

    bool encode(AVCodecContext* enc, AVStream* st, AVFrame* frame) {
        // A null frame puts the encoder into flush mode; AVERROR_EOF from an already flushed
        // encoder is not treated as an error.
        int rc = avcodec_send_frame(enc, frame);
        if (rc < 0 && rc != AVERROR_EOF) return fail("encoding failed", rc);
        return writeEncoded(enc, st);
    }

    bool videoFrame(AVFrame* frame) {
        // sws_getCachedContext hands back the old context when size and format are unchanged, so a
        // new one is built only when the input frames change.
        scaler.reset(sws_getCachedContext(scaler.release(), frame->width, frame->height,
                                          static_cast<AVPixelFormat>(frame->format), scaled->width, scaled->height,
                                          AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!scaler) return fail("cannot scale the picture");
        // The encoder may still hold the previous buffer, so the frame is made writable before it
        // is overwritten.
        if (av_frame_make_writable(scaled.get()) < 0) return fail("no memory for a frame");
        sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, scaled->data, scaled->linesize);
        int64_t pts = frame->best_effort_timestamp;
        // A missing timestamp continues from the last one, or starts at 0. One that does not move
        // forward is pushed just past it: with lastVideoPts 3000, a frame at 3000 or 2990 gets
        // 3001.
        if (pts == AV_NOPTS_VALUE) pts = lastVideoPts == AV_NOPTS_VALUE ? 0 : lastVideoPts + 1;
        if (lastVideoPts != AV_NOPTS_VALUE && pts <= lastVideoPts) pts = lastVideoPts + 1;
        lastVideoPts = pts;
        scaled->pts = pts;
        return encode(videoEnc.get(), videoOut, scaled.get());
    }

    bool drainFifo(bool all) {
        // 1024 is assumed when the encoder reports no frame size.
        const int frameSize = audioEnc->frame_size > 0 ? audioEnc->frame_size : 1024;
        // Whole frames are taken while enough samples wait; with all set, the rest also goes out
        // as one short frame. For example, 2500 samples give frames of 1024 and 1024, plus 452
        // only when all is set.
        while (av_audio_fifo_size(fifo.get()) >= frameSize ||
               (all && av_audio_fifo_size(fifo.get()) > 0)) {
            const int n = std::min(frameSize, av_audio_fifo_size(fifo.get()));
            Frame frame(av_frame_alloc());
            frame->nb_samples = n;
            av_channel_layout_copy(&frame->ch_layout, &audioEnc->ch_layout);
            frame->format = audioEnc->sample_fmt;
            frame->sample_rate = audioEnc->sample_rate;
            if (av_frame_get_buffer(frame.get(), 0) < 0) return fail("no memory for sound");
            av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(frame->data), n);
            frame->pts = audioPts;
            // Each frame's pts is the running sample count.
            audioPts += n;
            if (!encode(audioEnc.get(), audioOut, frame.get())) return false;
        }
        return true;
    }

    bool audioFrame(AVFrame* frame) {
        // With a null frame the resampler only gives out what it still buffers. The count is an
        // upper bound used to size the buffer.
        const int outSamples = swr_get_out_samples(resampler.get(), frame ? frame->nb_samples : 0);
        if (outSamples <= 0) return true;
        uint8_t** buffer = nullptr;
        if (av_samples_alloc_array_and_samples(&buffer, nullptr, audioEnc->ch_layout.nb_channels, outSamples,
                                               audioEnc->sample_fmt, 0) < 0)
            return fail("no memory for sound");
        const int got = swr_convert(resampler.get(), buffer, outSamples,
                                    frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                    frame ? frame->nb_samples : 0);
        if (got > 0) av_audio_fifo_write(fifo.get(), reinterpret_cast<void**>(buffer), got);
        // The buffer lives for one call only; the FIFO keeps the samples.
        av_freep(&buffer[0]);
        av_freep(&buffer);
        return got >= 0 ? drainFifo(false) : fail("cannot resample the sound", got);
    }

    bool decodeSome(AVCodecContext* dec, const AVPacket* pkt, bool video) {
        // A null packet flushes the decoder, after which the loop collects every remaining frame.
        int rc = avcodec_send_packet(dec, pkt);
        if (rc < 0 && rc != AVERROR_EOF) return true;  // a damaged packet is skipped
        Frame frame(av_frame_alloc());
        for (;;) {
            rc = avcodec_receive_frame(dec, frame.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) return fail("decoding failed", rc);
            if (!(video ? videoFrame(frame.get()) : audioFrame(frame.get()))) return false;
            av_frame_unref(frame.get());
        }
    }

    bool run(const std::string& input, const std::string& output) {
        in = openInput(input, &error);
        if (!in) return fail("cannot read " + input + (error.empty() ? "" : ": " + error));
        // A file without audio is exported silent; a file without video fails.
        videoIndex = av_find_best_stream(in.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        audioIndex = av_find_best_stream(in.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (videoIndex < 0) return fail("the file has no video");
        AVFormatContext* raw = nullptr;
        int rc = avformat_alloc_output_context2(&raw, nullptr, "mp4", output.c_str());
        if (rc < 0 || !raw) return fail("cannot make an MPEG-4 file", rc);
        out.reset(raw);
        // Both streams and their encoders must exist before the header is written.
        if (!openVideo()) return false;
        if (audioIndex >= 0 && !openAudio()) return false;
        rc = avio_open(&out->pb, output.c_str(), AVIO_FLAG_WRITE);
        if (rc < 0) return fail("cannot write " + output, rc);
        AVDictionary* options = nullptr;
        // faststart moves the index to the front of the finished file, so playback can begin
        // before the whole file is read.
        av_dict_set(&options, "movflags", "+faststart", 0);
        rc = avformat_write_header(out.get(), &options);
        av_dict_free(&options);
        if (rc < 0) return fail("cannot write the file's header", rc);

        Packet pkt(av_packet_alloc());
        while ((rc = av_read_frame(in.get(), pkt.get())) >= 0) {
            // Cancel is checked between packets; returning false makes transcode delete the
            // partial file.
            if (cancelled()) return false;
            bool ok = true;
            // Packets of any other stream are dropped.
            if (pkt->stream_index == videoIndex) ok = decodeSome(videoDec.get(), pkt.get(), true);
            else if (pkt->stream_index == audioIndex && audioDec) ok = decodeSome(audioDec.get(), pkt.get(), false);
            av_packet_unref(pkt.get());
            if (!ok) return false;
        }
        // The read loop must end at EOF; any other error fails the export.
        if (rc != AVERROR_EOF) return fail("cannot read " + input, rc);
        // Flush order is video decoder, video encoder, audio decoder, resampler tail, FIFO
        // remainder, then audio encoder. Each stage is emptied before the next is flushed so that
        // no samples are lost.
        if (!decodeSome(videoDec.get(), nullptr, true)) return false;
        if (!encode(videoEnc.get(), videoOut, nullptr)) return false;
        if (audioDec) {
            if (!decodeSome(audioDec.get(), nullptr, false)) return false;
            if (!audioFrame(nullptr) || !drainFifo(true)) return false;
            if (!encode(audioEnc.get(), audioOut, nullptr)) return false;
        }
        rc = av_write_trailer(out.get());
        if (rc < 0) return fail("cannot finish the file", rc);
        return true;
    }
};

}  // namespace

// Example: 1920 x 1080 is landscape, so the box is 480 x 360, and the scale is min(0.25, 0.333) =
// 0.25, giving 480 x 270. Portrait 720 x 1280 uses a 360 x 480 box and a scale of 0.375, giving
// 270 x 480. For 300 x 200 the scale is capped at 1. max(w, 1) avoids dividing by zero.
void VideoTranscoder::outputSize(int w, int h, const VideoExportSettings& settings, int* outW, int* outH) {
    const bool landscape = w >= h;
    const double boxW = landscape ? settings.maxLongSide : settings.maxShortSide;
    const double boxH = landscape ? settings.maxShortSide : settings.maxLongSide;
    double scale = std::min(boxW / std::max(w, 1), boxH / std::max(h, 1));
    if (scale > 1) scale = 1;
    *outW = std::max(2, static_cast<int>(std::lround(w * scale / 2)) * 2);
    *outH = std::max(2, static_cast<int>(std::lround(h * scale / 2)) * 2);
}

VideoTranscoder::Result VideoTranscoder::transcode(const std::string& input, const std::string& output,
                                                   const VideoExportSettings& settings,
                                                   const std::atomic<bool>* cancel) {
    // The aggregate is filled in member order; settings and cancel are borrowed only for the
    // duration of run.
    TranscodeJob job{settings, cancel, {}, {}, -1, -1, {}, {}, {}, {}, nullptr, nullptr, {}, {}, {}, {},
                     AV_NOPTS_VALUE, 0, {}};
    Result result;
    result.ok = job.run(input, output);
    // A failure while the cancel flag is set is reported as cancelled, whichever step stopped.
    result.cancelled = !result.ok && job.cancelled();
    if (!result.ok) result.error = result.cancelled ? "cancelled" : job.error;
    // The output context is released before the partial file is removed.
    job.out.reset();
    if (!result.ok) std::remove(output.c_str());
    return result;
}
