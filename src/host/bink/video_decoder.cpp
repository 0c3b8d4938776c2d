/*
 * Decodes a media file with FFmpeg into one BGRA picture at a time and passes its sound on as
 * 16-bit samples. Open picks the streams, settles size, rate and frame count, and rewinds to the
 * start. DecodeNext then reads packets in file order: video packets end up scaled in `bgra_`,
 * while sound packets met on the way are resampled and given to the sink. Both paths share
 * `frame_` and `packet_`, so each use is unreferenced before the next. Rewind and DecodeNext need
 * an Open that succeeded.
 */
#include "host/bink/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Videos larger than this are refused: the game shows them full-screen at most.
constexpr int kMaxSide = 4096;
// The scaler's rows are padded to this many bytes (sixteen pixels).
constexpr int kScaledRowAlign = 64;

// The caller owns the returned context. Null means there is no decoder for the stream or it
// couldn't be opened, and a half-made context is freed here.
AVCodecContext* OpenCodec(AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  if (!ctx) return nullptr;
  if (avcodec_parameters_to_context(ctx, stream->codecpar) < 0 || avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return nullptr;
  }
  return ctx;
}

// The frame count the container states, or works out from its duration at the frame rate; 0 when
// it says neither.
std::uint32_t StatedFrameCount(const AVFormatContext* format, const AVStream* stream, double rate) {
  constexpr double kMost = 4294967295.0;
  if (stream->nb_frames > 0) return static_cast<std::uint32_t>(std::min<double>(double(stream->nb_frames), kMost));
  double seconds = 0;
  // The stream's own duration is preferred to the container's. A duration of 12.5 seconds at 24
  // frames per second gives 300 frames.
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0 && stream->time_base.den > 0)
    seconds = double(stream->duration) * av_q2d(stream->time_base);
  else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
    seconds = double(format->duration) / AV_TIME_BASE;
  return seconds > 0 ? static_cast<std::uint32_t>(std::min(std::round(seconds * rate), kMost)) : 0;
}

}  // namespace

VideoDecoder::~VideoDecoder() { Close(); }

// Also clears up after an Open that stopped halfway, since these FFmpeg functions accept null.
// sws_freeContext takes the pointer by value, so `sws_` has to be reset by hand; the others null
// their pointers themselves.
void VideoDecoder::Close() {
  sws_freeContext(sws_);
  sws_ = nullptr;
  swr_free(&swr_);
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  avformat_close_input(&format_);
  av_freep(&scaled_);
}

// On failure the members already filled stay allocated until Close or the destructor frees them.
bool VideoDecoder::Open(const std::string& path) {
  av_log_set_level(AV_LOG_QUIET);
  if (avformat_open_input(&format_, path.c_str(), nullptr, nullptr) < 0) return false;
  if (avformat_find_stream_info(format_, nullptr) < 0) return false;
  videoStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (videoStream_ < 0) return false;
  AVStream* vs = format_->streams[videoStream_];
  video_ = OpenCodec(vs);
  if (!video_ || video_->width <= 0 || video_->height <= 0 || video_->width > kMaxSide || video_->height > kMaxSide)
    return false;
  width_ = video_->width;
  height_ = video_->height;
  // The average rate is used if known, otherwise the stream's base rate. A rate of 30000/1001
  // becomes about 29.97, and extremes are held between 1 and 240.
  AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
  if (rate.num > 0 && rate.den > 0) frameRate_ = std::clamp(av_q2d(rate), 1.0, 240.0);

  audioStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoStream_, nullptr, 0);
  if (audioStream_ >= 0) {
    audio_ = OpenCodec(format_->streams[audioStream_]);
    AVChannelLayout out;
    // Sound with two or more channels is converted to stereo, the rest to mono; the sample rate
    // stays the same.
    av_channel_layout_default(&out, audio_ && audio_->ch_layout.nb_channels >= 2 ? 2 : 1);
    if (audio_ && audio_->sample_rate > 0 &&
        swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_S16, audio_->sample_rate, &audio_->ch_layout,
                            audio_->sample_fmt, audio_->sample_rate, 0, nullptr) >= 0 &&
        swr_init(swr_) >= 0) {
      soundRate_ = audio_->sample_rate;
      soundChannels_ = out.nb_channels;
    } else {
      // Sound that can't be set up doesn't fail the open; -1 makes DecodeNext drop its packets.
      audioStream_ = -1;
    }
  }

  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!frame_ || !packet_) return false;

  // The count the container states; only a container that states neither count nor duration has
  // its video packets counted, which reads the whole file. Either way a file without a single
  // video packet is no video.
  const std::uint32_t stated = StatedFrameCount(format_, vs, frameRate_);
  std::uint32_t counted = 0;
  while (av_read_frame(format_, packet_) >= 0) {
    const bool video = packet_->stream_index == videoStream_;
    av_packet_unref(packet_);
    if (!video) continue;
    ++counted;
    // With a stated count, one video packet is proof enough and the rest of the file isn't read.
    if (stated) break;
  }
  if (counted == 0) return false;
  frameCount_ = stated ? stated : counted;
  // The loop above has consumed packets, so without this the first DecodeNext would start past the
  // beginning.
  Rewind();
  // Zero-filled, so the picture is black until a frame has been decoded.
  bgra_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
  // A width of 321 needs 1284 bytes per row, which is padded to 1344.
  scaledStride_ = FFALIGN(width_ * 4, kScaledRowAlign);
  scaled_ = static_cast<std::uint8_t*>(av_mallocz(static_cast<size_t>(scaledStride_) * height_ + kScaledRowAlign));
  return scaled_ && frameCount_ > 0;
}

void VideoDecoder::Rewind() {
  av_seek_frame(format_, videoStream_, 0, AVSEEK_FLAG_BACKWARD);
  avformat_seek_file(format_, -1, INT64_MIN, 0, 0, 0);
  // Flushing drops frames held from the old position and lets a drained decoder accept packets
  // again. Clearing `videoFlushed_` is just as necessary, or DecodeNext would not read the file
  // any more.
  avcodec_flush_buffers(video_);
  if (audio_) avcodec_flush_buffers(audio_);
  videoFlushed_ = false;
}

// False means the decoder has no frame ready: it needs more packets or has been drained. If no
// scaler can be made the result is still true, and `bgra_` keeps the previous picture.
bool VideoDecoder::ReceiveVideoFrame() {
  if (avcodec_receive_frame(video_, frame_) < 0) return false;
  // A stream that changes size mid-way is scaled into its first size.
  sws_ = sws_getCachedContext(sws_, frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format),
                              width_, height_, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (sws_) {
    std::uint8_t* dst[1] = {scaled_};
    int dstStride[1] = {scaledStride_};
    sws_scale(sws_, frame_->data, frame_->linesize, 0, frame_->height, dst, dstStride);
    const size_t row = static_cast<size_t>(width_) * 4;
    // Copying row by row leaves the padding behind, because BinkCopyToBuffer expects rows of
    // exactly width * 4 bytes.
    for (int y = 0; y < height_; ++y) std::memcpy(&bgra_[y * row], scaled_ + static_cast<size_t>(y) * scaledStride_, row);
  }
  av_frame_unref(frame_);
  return true;
}

void VideoDecoder::DecodeSoundPacket(AVPacket* packet) {
  if (!audio_ || avcodec_send_packet(audio_, packet) < 0) return;
  // One packet may hold several frames, so the decoder is emptied before returning.
  while (avcodec_receive_frame(audio_, frame_) >= 0) {
    // This is an upper bound used to size the buffer; `got` is the number of samples per channel
    // actually written, and only those reach the sink.
    int outFrames = swr_get_out_samples(swr_, frame_->nb_samples);
    if (outFrames > 0) {
      pcm_.resize(static_cast<size_t>(outFrames) * soundChannels_);
      std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(pcm_.data())};
      int got = swr_convert(swr_, out, outFrames, const_cast<const std::uint8_t**>(frame_->extended_data),
                            frame_->nb_samples);
      if (got > 0 && sink_) sink_(pcm_.data(), got);
    }
    av_frame_unref(frame_);
  }
}

bool VideoDecoder::DecodeNext() {
  // An earlier packet may have left a frame ready, so the decoder is asked before the file is
  // read.
  if (ReceiveVideoFrame()) return true;
  while (!videoFlushed_) {
    if (av_read_frame(format_, packet_) < 0) {
      // Decoders can hold frames back for reordering. The null packet makes them come out, one per
      // call through the last line, until false marks the end.
      avcodec_send_packet(video_, nullptr);  // drain what the decoder still holds
      videoFlushed_ = true;
      break;
    }
    if (packet_->stream_index == videoStream_) {
      avcodec_send_packet(video_, packet_);
      av_packet_unref(packet_);
      if (ReceiveVideoFrame()) return true;
    } else {
      if (packet_->stream_index == audioStream_) DecodeSoundPacket(packet_);
      av_packet_unref(packet_);
    }
  }
  return ReceiveVideoFrame();
}
