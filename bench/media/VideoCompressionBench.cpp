// Compression of a one-minute 1080p clip with sound (made with FFmpeg's test
// sources when the benchmark starts) to the chat's MPEG-4 (H.264 and AAC at
// the medium-quality preset): through the media layer's transcoder, and, as
// the baseline, the same settings run bare through FFmpeg's libraries in one
// plain loop. Goal: ours at 0.9 x the bare speed or better (the rate counter
// is clip-minutes per second).
#include "media/video/VideoExportSettings.h"
#include "media/video/VideoTranscoder.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Created once per process under the system temp folder, which keeps the clip between runs.
std::string folder() {
    static const std::string dir = [] {
        const std::string d = std::filesystem::temp_directory_path().string() + "/zarvo-compression-bench";
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

std::string clip() {
    // The clip is made only when the file is missing, so later runs reuse it. The ultrafast preset
    // keeps making it quick, and a failed ffmpeg run aborts.
    static const std::string path = [] {
        const std::string p = folder() + "/minute-1080p.mp4";
        if (!std::filesystem::exists(p)) {
            const std::string cmd = "ffmpeg -nostdin -y -loglevel error -f lavfi -i testsrc2=size=1920x1080:rate=30 "
                                    "-f lavfi -i sine=frequency=440:sample_rate=48000 -t 60 -c:v libx264 -preset "
                                    "ultrafast -pix_fmt yuv420p -c:a aac -b:a 128k " + p;
            if (std::system(cmd.c_str()) != 0) std::abort();
        }
        return p;
    }();
    return path;
}

// The same transcode written out bare: best video and audio stream decoded,
// scaled to 480 x 270 yuv420p and encoded with libx264 (veryfast, crf 26);
// resampled to fltp and encoded with AAC at 64 kbit/s in 1024-sample frames;
// muxed to MPEG-4 with faststart.
bool bareTranscode(const std::string& in, const std::string& out) {
    AVFormatContext* ic = nullptr;
    // Only a failed open returns false; every later step is taken as it comes.
    if (avformat_open_input(&ic, in.c_str(), nullptr, nullptr) < 0) return false;
    avformat_find_stream_info(ic, nullptr);
    const int vi = av_find_best_stream(ic, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int ai = av_find_best_stream(ic, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    AVStream* vs = ic->streams[vi];
    AVStream* as = ic->streams[ai];
    const AVCodec* vdc = avcodec_find_decoder(vs->codecpar->codec_id);
    AVCodecContext* vd = avcodec_alloc_context3(vdc);
    avcodec_parameters_to_context(vd, vs->codecpar);
    // The decoder needs the packet time base to turn packet timestamps into frame timestamps.
    vd->pkt_timebase = vs->time_base;
    vd->thread_count = 0;  // as many as the decoder likes, as the media layer sets
    avcodec_open2(vd, vdc, nullptr);
    const AVCodec* adc = avcodec_find_decoder(as->codecpar->codec_id);
    AVCodecContext* ad = avcodec_alloc_context3(adc);
    avcodec_parameters_to_context(ad, as->codecpar);
    ad->pkt_timebase = as->time_base;
    ad->thread_count = 0;
    avcodec_open2(ad, adc, nullptr);

    AVFormatContext* oc = nullptr;
    avformat_alloc_output_context2(&oc, nullptr, "mp4", out.c_str());
    const AVCodec* vec = avcodec_find_encoder_by_name("libx264");
    AVCodecContext* ve = avcodec_alloc_context3(vec);
    // A quarter of 1920 x 1080 in each direction.
    ve->width = 480;
    ve->height = 270;
    ve->pix_fmt = AV_PIX_FMT_YUV420P;
    ve->sample_aspect_ratio = AVRational{1, 1};
    // The encoder uses the input stream's time base, so the decoded best_effort_timestamp can be
    // passed on unchanged as the pts.
    ve->time_base = vs->time_base;
    ve->framerate = av_guess_frame_rate(ic, vs, nullptr);
    // MP4 keeps the codec headers in the file header, so the encoder must produce them as
    // extradata.
    ve->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ve->thread_count = 0;
    av_opt_set(ve->priv_data, "preset", "veryfast", 0);
    av_opt_set(ve->priv_data, "crf", "26", 0);
    avcodec_open2(ve, vec, nullptr);
    AVStream* vo = avformat_new_stream(oc, nullptr);
    // The parameters are copied after the encoder is opened, so the extradata it made is included.
    avcodec_parameters_from_context(vo->codecpar, ve);
    vo->time_base = ve->time_base;
    const AVCodec* aec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    AVCodecContext* ae = avcodec_alloc_context3(aec);
    // At most 2 channels and 48 kHz; the 48 kHz mono sine source keeps 1 channel at 48000 Hz.
    av_channel_layout_default(&ae->ch_layout, std::min(ad->ch_layout.nb_channels, 2));
    ae->sample_rate = std::min(ad->sample_rate, 48000);
    ae->sample_fmt = AV_SAMPLE_FMT_FLTP;
    ae->bit_rate = 64000;
    // A time base of one sample, so the audio pts is the running sample count kept in audioPts.
    ae->time_base = AVRational{1, ae->sample_rate};
    ae->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    avcodec_open2(ae, aec, nullptr);
    AVStream* ao = avformat_new_stream(oc, nullptr);
    avcodec_parameters_from_context(ao->codecpar, ae);
    ao->time_base = ae->time_base;
    SwrContext* swr = nullptr;
    swr_alloc_set_opts2(&swr, &ae->ch_layout, ae->sample_fmt, ae->sample_rate, &ad->ch_layout, ad->sample_fmt,
                        ad->sample_rate, 0, nullptr);
    swr_init(swr);
    // The FIFO starts with room for 1 sample and grows as samples are written.
    AVAudioFifo* fifo = av_audio_fifo_alloc(ae->sample_fmt, ae->ch_layout.nb_channels, 1);
    SwsContext* sws = nullptr;
    avio_open(&oc->pb, out.c_str(), AVIO_FLAG_WRITE);
    AVDictionary* opts = nullptr;
    // faststart moves the index to the front of the file when the trailer is written.
    av_dict_set(&opts, "movflags", "+faststart", 0);
    avformat_write_header(oc, &opts);
    av_dict_free(&opts);

    AVPacket* pkt = av_packet_alloc();
    AVPacket* opkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // One scaled frame is reused for every video frame; it is made writable before each scale in
    // case the encoder still holds it.
    AVFrame* scaled = av_frame_alloc();
    scaled->format = AV_PIX_FMT_YUV420P;
    scaled->width = 480;
    scaled->height = 270;
    av_frame_get_buffer(scaled, 0);
    int64_t audioPts = 0;
    // Sends one frame (nullptr flushes the encoder), then writes every packet it yields after
    // rescaling it to the stream's time base, which the muxer may have changed in write_header.
    auto write = [&](AVCodecContext* enc, AVStream* st, AVFrame* f) {
        avcodec_send_frame(enc, f);
        while (avcodec_receive_packet(enc, opkt) == 0) {
            av_packet_rescale_ts(opkt, enc->time_base, st->time_base);
            opkt->stream_index = st->index;
            av_interleaved_write_frame(oc, opkt);
        }
    };
    // The AAC encoder takes 1024-sample frames. Without all, only full frames leave the FIFO; with
    // all, the rest goes too: 2500 samples leave as 1024, 1024 and 452.
    auto drainAudio = [&](bool all) {
        while (av_audio_fifo_size(fifo) >= 1024 || (all && av_audio_fifo_size(fifo) > 0)) {
            const int n = std::min(1024, av_audio_fifo_size(fifo));
            AVFrame* af = av_frame_alloc();
            af->nb_samples = n;
            av_channel_layout_copy(&af->ch_layout, &ae->ch_layout);
            af->format = ae->sample_fmt;
            af->sample_rate = ae->sample_rate;
            av_frame_get_buffer(af, 0);
            av_audio_fifo_read(fifo, reinterpret_cast<void**>(af->data), n);
            af->pts = audioPts;
            audioPts += n;
            write(ae, ao, af);
            av_frame_free(&af);
        }
    };
    // Sends one packet (nullptr flushes the decoder) and handles every frame it yields.
    auto decode = [&](AVCodecContext* dec, const AVPacket* p, bool video) {
        avcodec_send_packet(dec, p);
        while (avcodec_receive_frame(dec, frame) == 0) {
            if (video) {
                // The cached context is rebuilt only when the input size or format changes.
                sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), 480, 270,
                                           AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
                av_frame_make_writable(scaled);
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, scaled->data, scaled->linesize);
                scaled->pts = frame->best_effort_timestamp;
                write(ve, vo, scaled);
            } else {
                uint8_t** buf = nullptr;
                // An upper bound on the output, including the samples the resampler still holds.
                const int max = swr_get_out_samples(swr, frame->nb_samples);
                av_samples_alloc_array_and_samples(&buf, nullptr, ae->ch_layout.nb_channels, max, ae->sample_fmt, 0);
                const int got = swr_convert(swr, buf, max, const_cast<const uint8_t**>(frame->extended_data),
                                            frame->nb_samples);
                av_audio_fifo_write(fifo, reinterpret_cast<void**>(buf), got);
                av_freep(&buf[0]);
                av_freep(&buf);
                // Full frames are encoded as soon as they collect, so the FIFO stays small.
                drainAudio(false);
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(ic, pkt) >= 0) {
        // Packets of any other stream are dropped.
        if (pkt->stream_index == vi) decode(vd, pkt, true);
        else if (pkt->stream_index == ai) decode(ad, pkt, false);
        av_packet_unref(pkt);
    }
    // The flush order is: video decoder, video encoder, audio decoder, the FIFO's remainder, audio
    // encoder, and then the trailer.
    decode(vd, nullptr, true);
    write(ve, vo, nullptr);
    decode(ad, nullptr, false);
    drainAudio(true);
    write(ae, ao, nullptr);
    av_write_trailer(oc);

    av_frame_free(&frame);
    av_frame_free(&scaled);
    av_packet_free(&pkt);
    av_packet_free(&opkt);
    sws_freeContext(sws);
    swr_free(&swr);
    av_audio_fifo_free(fifo);
    avcodec_free_context(&vd);
    avcodec_free_context(&ad);
    avcodec_free_context(&ve);
    avcodec_free_context(&ae);
    avio_closep(&oc->pb);
    avformat_free_context(oc);
    avformat_close_input(&ic);
    return true;
}

void BM_BareFfmpegMinuteOf1080p(benchmark::State& state) {
    const std::string in = clip();
    for (auto _ : state) {
        // The same output file is overwritten on each iteration.
        if (!bareTranscode(in, folder() + "/bare.mp4")) state.SkipWithError("bare transcode failed");
    }
    // A rate of iterations per second, and one iteration is one clip-minute: 3 runs in 90 s give
    // about 0.033.
    state.counters["clip_minutes_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MediaLayerMinuteOf1080p(benchmark::State& state) {
    const std::string in = clip();
    for (auto _ : state) {
        const auto result = VideoTranscoder::transcode(in, folder() + "/ours.mp4", VideoExportSettings::mediumQuality());
        if (!result.ok) state.SkipWithError(result.error.c_str());
    }
    state.counters["clip_minutes_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

// Timed by the wall clock, since both decoders and the video encoder run with the thread count
// left at 0.
BENCHMARK(BM_BareFfmpegMinuteOf1080p)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_MediaLayerMinuteOf1080p)->Unit(benchmark::kSecond)->Iterations(3)->UseRealTime();

BENCHMARK_MAIN();
