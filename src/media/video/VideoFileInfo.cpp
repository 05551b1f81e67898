/*
 * Opens a video with FFmpeg and reads how long it plays and its first decoded picture. Each call
 * opens its own input and returns a negative number or a null image when a step fails.
 */
#include "media/video/VideoFileInfo.h"

#include "media/video/FfmpegHandles.h"

extern "C" {
#include <libavutil/display.h>
}

#include <QTransform>

#include <cmath>

double VideoFileInfo::duration(const std::string& path) {
    ffmpeg::Input in = ffmpeg::openInput(path, nullptr);
    if (!in) return -1;
    // The container's duration is in AV_TIME_BASE units, microseconds: 12,500,000 gives 12.5 s.
    // Without it, the longest stream duration in that stream's own time base is used, e.g. 900,000
    // at 1/90000 gives 10 s. It stays -1 when no stream knows its length.
    if (in->duration != AV_NOPTS_VALUE) return static_cast<double>(in->duration) / AV_TIME_BASE;
    double longest = -1;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream* st = in->streams[i];
        if (st->duration != AV_NOPTS_VALUE) longest = std::max(longest, st->duration * av_q2d(st->time_base));
    }
    return longest;
}

QImage VideoFileInfo::firstFrame(const std::string& path) {
    ffmpeg::Input in = ffmpeg::openInput(path, nullptr);
    if (!in) return {};
    const int index = av_find_best_stream(in.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) return {};
    AVStream* st = in->streams[index];
    ffmpeg::Codec dec = ffmpeg::openDecoder(st, 1);
    if (!dec) return {};
    ffmpeg::Packet pkt(av_packet_alloc());
    ffmpeg::Frame frame(av_frame_alloc());
    bool got = false;
    bool flushing = false;
    // Packets are fed until the decoder yields a frame. Once the input ends, a null packet flushes
    // the decoder, and EOF, or EAGAIN while flushing, means no frame will come.
    while (!got) {
        if (!flushing) {
            const int rc = av_read_frame(in.get(), pkt.get());
            if (rc < 0) {
                flushing = true;
                avcodec_send_packet(dec.get(), nullptr);
            } else {
                if (pkt->stream_index == index) avcodec_send_packet(dec.get(), pkt.get());
                av_packet_unref(pkt.get());
            }
        }
        const int rc = avcodec_receive_frame(dec.get(), frame.get());
        if (rc == 0) got = true;
        else if (rc == AVERROR_EOF || (flushing && rc == AVERROR(EAGAIN))) break;
    }
    if (!got) return {};
    QImage image(frame->width, frame->height, QImage::Format_RGB888);
    ffmpeg::Scaler scaler(sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                         frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr,
                                         nullptr, nullptr));
    if (!scaler) return {};
    uint8_t* dst[4] = {image.bits(), nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
    // Converts the frame to packed RGB at its own size, written straight into the image's rows.
    sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    size_t size = 0;
    if (const uint8_t* matrix = av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, &size)) {
        const double rotation = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
        // The picture is turned by the negative of the matrix's angle. A NaN angle, or a whole
        // turn such as 0 or -360, leaves it as decoded.
        if (!std::isnan(rotation) && std::lround(rotation) % 360 != 0)
            image = image.transformed(QTransform().rotate(-rotation));
    }
    return image;
}
