/*
 * Encodes QImages as an H.264 track in a QuickTime container through FFmpeg. open builds the
 * muxer, encoder, stream and one reusable YUV frame, and keeps them in State only when all
 * succeed. addFrame scales each picture into that frame, stamps it in milliseconds and sends it,
 * and drain writes the packets that are ready. finish flushes, writes the trailer and drops the
 * state, and the destructor finishes a file left open.
 */
#include "media/camera/MovieFileWriter.h"

#include "media/video/FfmpegHandles.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <cmath>

struct MovieFileWriter::State {
    ffmpeg::Output out;
    ffmpeg::Codec enc;
    ffmpeg::Scaler scaler;
    ffmpeg::Frame frame;
    AVStream* stream = nullptr;
    // Starts at -1 so a first stamp of 0 ms or more passes unchanged.
    int64_t lastPts = -1;
    int frames = 0;

    // Writes every packet the encoder has ready; EAGAIN (wants more input) and EOF (fully flushed)
    // both end the loop as success.
    bool drain(std::string* error) {
        ffmpeg::Packet pkt(av_packet_alloc());
        for (;;) {
            const int rc = avcodec_receive_packet(enc.get(), pkt.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
            if (rc < 0) {
                *error = ffmpeg::errorText(rc);
                return false;
            }
            // The muxer may change the stream's time base when it writes the header, so each
            // packet is converted from the encoder's millisecond clock.
            av_packet_rescale_ts(pkt.get(), enc->time_base, stream->time_base);
            pkt->stream_index = stream->index;
            if (av_interleaved_write_frame(out.get(), pkt.get()) < 0) return false;
        }
    }
};

MovieFileWriter::MovieFileWriter() = default;
MovieFileWriter::~MovieFileWriter() {
    if (isOpen()) finish();
}

bool MovieFileWriter::isOpen() const { return state_ != nullptr; }

bool MovieFileWriter::open(const std::string& path, int width, int height, int frameRate) {
    auto state = std::make_unique<State>();
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, "mov", path.c_str()) < 0 || !raw) {
        error_ = "cannot make a movie file";
        return false;
    }
    state->out.reset(raw);
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    // Prefers libx264 by name and falls back to whichever H.264 encoder is present.
    if (!codec) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec) {
        error_ = "no H.264 encoder";
        return false;
    }
    state->enc.reset(avcodec_alloc_context3(codec));
    // 4:2:0 chroma needs even sides, so 641 x 481 becomes 640 x 480, and neither side goes below
    // 2.
    state->enc->width = std::max(2, width / 2 * 2);
    state->enc->height = std::max(2, height / 2 * 2);
    state->enc->pix_fmt = AV_PIX_FMT_YUV420P;
    state->enc->time_base = AVRational{1, 1000};
    state->enc->framerate = AVRational{frameRate, 1};
    if (raw->oformat->flags & AVFMT_GLOBALHEADER) state->enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(state->enc->priv_data, "preset", "veryfast", 0);
    if (avcodec_open2(state->enc.get(), codec, nullptr) < 0) {
        error_ = "cannot open the H.264 encoder";
        return false;
    }
    state->stream = avformat_new_stream(raw, nullptr);
    avcodec_parameters_from_context(state->stream->codecpar, state->enc.get());
    state->stream->time_base = state->enc->time_base;
    if (avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(raw, nullptr) < 0) {
        error_ = "cannot write " + path;
        return false;
    }
    state->frame.reset(av_frame_alloc());
    state->frame->format = AV_PIX_FMT_YUV420P;
    state->frame->width = state->enc->width;
    state->frame->height = state->enc->height;
    av_frame_get_buffer(state->frame.get(), 0);
    // Any earlier return discards the partly built state, so isOpen stays false after a failed
    // open.
    state_ = std::move(state);
    return true;
}

bool MovieFileWriter::addFrame(const QImage& picture, double seconds) {
    if (!state_ || picture.isNull()) return false;
    State& s = *state_;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // The cached-context call keeps the scaler while the source size is unchanged and replaces it
    // otherwise, so pictures of any size land on the fixed encoder size.
    s.scaler.reset(sws_getCachedContext(s.scaler.release(), rgb.width(), rgb.height(), AV_PIX_FMT_RGB24,
                                        s.enc->width, s.enc->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                        nullptr, nullptr));
    // The encoder may still hold the previous frame's buffers, so they are made writable before
    // being overwritten.
    if (!s.scaler || av_frame_make_writable(s.frame.get()) < 0) return false;
    const uint8_t* src[4] = {rgb.constBits(), nullptr, nullptr, nullptr};
    const int stride[4] = {static_cast<int>(rgb.bytesPerLine()), 0, 0, 0};
    sws_scale(s.scaler.get(), src, stride, 0, rgb.height(), s.frame->data, s.frame->linesize);
    // 1.2345 s gives 1235 ms; a stamp not after the last one becomes last + 1, so stamps always
    // rise.
    int64_t pts = static_cast<int64_t>(std::llround(seconds * 1000));
    if (pts <= s.lastPts) pts = s.lastPts + 1;
    s.lastPts = pts;
    s.frame->pts = pts;
    if (avcodec_send_frame(s.enc.get(), s.frame.get()) < 0) return false;
    ++s.frames;
    return s.drain(&error_);
}

bool MovieFileWriter::finish() {
    if (!state_) return false;
    State& s = *state_;
    // A null frame starts draining, so the following drain collects held-back packets until EOF.
    avcodec_send_frame(s.enc.get(), nullptr);
    const bool drained = s.drain(&error_);
    // Success needs the trailer, the flush and at least one frame; the state is dropped either
    // way, so the writer can be opened again.
    const bool ok = av_write_trailer(s.out.get()) >= 0 && drained && s.frames > 0;
    state_.reset();
    return ok;
}
