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
#include <cstring>

namespace {

// Videos larger than this are refused: the game shows them full-screen at most.
constexpr int kMaxSide = 4096;
// The scaler's rows are padded to this many bytes (sixteen pixels).
constexpr int kScaledRowAlign = 64;
// Packets read while opening that are kept to be played, at most.
constexpr std::size_t kMaxOpeningBytes = 16u << 20;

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

// The frame count the container states; 0 when it states none. A duration is no count: rounded at
// the frame rate it may miss the stream's end by a frame or two.
std::uint32_t StatedFrameCount(const AVStream* stream) {
  return stream->nb_frames > 0 ? static_cast<std::uint32_t>(std::min<std::int64_t>(stream->nb_frames, UINT32_MAX)) : 0;
}

}  // namespace

VideoDecoder::~VideoDecoder() { Close(); }

void VideoDecoder::Close() {
  DropReadAhead();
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
  AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
  if (rate.num > 0 && rate.den > 0) frameRate_ = std::clamp(av_q2d(rate), 1.0, 240.0);

  audioStream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, videoStream_, nullptr, 0);
  if (audioStream_ >= 0) {
    audio_ = OpenCodec(format_->streams[audioStream_]);
    AVChannelLayout out;
    av_channel_layout_default(&out, audio_ && audio_->ch_layout.nb_channels >= 2 ? 2 : 1);
    if (audio_ && audio_->sample_rate > 0 &&
        swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_S16, audio_->sample_rate, &audio_->ch_layout,
                            audio_->sample_fmt, audio_->sample_rate, 0, nullptr) >= 0 &&
        swr_init(swr_) >= 0) {
      soundRate_ = audio_->sample_rate;
      soundChannels_ = out.nb_channels;
    } else {
      audioStream_ = -1;
    }
  }

  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!frame_ || !packet_) return false;

  // A file without a single video packet is no video. A container that states no frame count has
  // its frames counted as they are read, one packet ahead of the frame shown, so that opening it
  // does not read it through.
  frameCount_ = StatedFrameCount(vs);
  countKnown_ = frameCount_ > 0;
  // The packets read on the way are kept to be played, so that opening needs no seek back, which
  // costs some streams a read through (up to a limit: past it they are counted and dropped).
  const std::uint32_t needed = countKnown_ ? 1 : 2;  // and whether the first frame is the last
  std::size_t kept = 0;
  bool dropped = false;
  while (videoPacketsRead_ < needed && ReadPacket(packet_)) {
    kept += static_cast<std::size_t>(std::max(packet_->size, 0));
    dropped = dropped || kept > kMaxOpeningBytes;
    if (dropped) {
      av_packet_unref(packet_);
    } else if (!Hold(packet_)) {
      return false;
    }
  }
  if (videoPacketsRead_ == 0) return false;
  if (dropped) Rewind();
  bgra_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
  scaledStride_ = FFALIGN(width_ * 4, kScaledRowAlign);
  scaled_ = static_cast<std::uint8_t*>(av_mallocz(static_cast<size_t>(scaledStride_) * height_ + kScaledRowAlign));
  return scaled_ && frameCount_ > 0;
}

void VideoDecoder::Rewind() {
  DropReadAhead();
  av_seek_frame(format_, videoStream_, 0, AVSEEK_FLAG_BACKWARD);
  avformat_seek_file(format_, -1, INT64_MIN, 0, 0, 0);
  avcodec_flush_buffers(video_);
  if (audio_) avcodec_flush_buffers(audio_);
  videoFlushed_ = false;
  videoPacketsRead_ = 0;  // the count so far stays: the frames are read again from the first
}

void VideoDecoder::DropReadAhead() {
  for (AVPacket*& packet : readAhead_) av_packet_free(&packet);
  readAhead_.clear();
}

bool VideoDecoder::ReadPacket(AVPacket* packet) {
  if (av_read_frame(format_, packet) < 0) {
    countKnown_ = true;  // a count found by reading is whole at the end
    return false;
  }
  if (packet->stream_index == videoStream_ && videoPacketsRead_ < UINT32_MAX) {
    ++videoPacketsRead_;
    if (!countKnown_) frameCount_ = std::max(frameCount_, videoPacketsRead_);
  }
  return true;
}

bool VideoDecoder::Hold(AVPacket* packet) {
  AVPacket* held = av_packet_alloc();
  if (!held) {
    av_packet_unref(packet);
    return false;
  }
  av_packet_move_ref(held, packet);
  readAhead_.push_back(held);
  return true;
}

void VideoDecoder::LookAhead(std::uint32_t frames) {
  // Only video packets wait; sound is decoded as it is met, as the frames' reading would.
  while (!countKnown_ && videoPacketsRead_ <= frames) {
    if (!ReadPacket(packet_)) return;
    if (packet_->stream_index == videoStream_) {
      if (!Hold(packet_)) return;
    } else {
      if (packet_->stream_index == audioStream_) DecodeSoundPacket(packet_);
      av_packet_unref(packet_);
    }
  }
}

bool VideoDecoder::NextPacket() {
  if (readAhead_.empty()) return ReadPacket(packet_);
  av_packet_move_ref(packet_, readAhead_.front());
  av_packet_free(&readAhead_.front());
  readAhead_.pop_front();
  return true;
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
  if (ReceiveVideoFrame()) return true;
  while (!videoFlushed_) {
    if (!NextPacket()) {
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
