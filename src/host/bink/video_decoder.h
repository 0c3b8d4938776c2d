// FFmpeg behind the video stand-in: demuxing, decoding video into BGRA frames and sound into
// 16-bit interleaved PCM.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

class VideoDecoder {
 public:
  // Receives decoded sound: interleaved 16-bit samples, `frames` frames of channels() samples.
  using SoundSink = std::function<void(const std::int16_t* samples, int frames)>;

  ~VideoDecoder();
  // Opens the file; false when it holds no decodable video.
  bool Open(const std::string& path);
  int width() const { return width_; }
  int height() const { return height_; }
  // The frame count the container states. A stream that states none has its frames counted as
  // they are read, one a video packet: until its end has been read this is the count so far.
  std::uint32_t frameCount() const { return frameCount_; }
  bool frameCountKnown() const { return countKnown_; }
  // Reads ahead, while the count is not known, until more than `frames` frames are known or the
  // stream has ended, so that whether frame `frames` is the last one is known.
  void LookAhead(std::uint32_t frames);
  double frameRate() const { return frameRate_; }
  bool hasSound() const { return audioStream_ >= 0; }
  int soundRate() const { return soundRate_; }
  int soundChannels() const { return soundChannels_; }
  void SetSoundSink(SoundSink sink) { sink_ = std::move(sink); }

  // Decodes the next video frame into bgra(); false when the video has none left.
  bool DecodeNext();
  // Back to the first frame.
  void Rewind();
  const std::vector<std::uint8_t>& bgra() const { return bgra_; }

 private:
  bool ReceiveVideoFrame();
  void DecodeSoundPacket(AVPacket* packet);
  // The next packet into packet_, the read-ahead ones first; false at the end of the file.
  bool NextPacket();
  // A packet from the file, its video packets counted; false at its end.
  bool ReadPacket(AVPacket* packet);
  // Moves the packet to the end of the read-ahead ones; false (and the packet dropped) without memory.
  bool Hold(AVPacket* packet);
  void DropReadAhead();
  void Close();

  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* sws_ = nullptr;
  SwrContext* swr_ = nullptr;
  int videoStream_ = -1;
  int audioStream_ = -1;
  int width_ = 0, height_ = 0;
  std::uint32_t frameCount_ = 0;
  bool countKnown_ = false;
  std::uint32_t videoPacketsRead_ = 0;  // since the first, read ahead or not
  std::deque<AVPacket*> readAhead_;  // packets read ahead, owned, in file order
  double frameRate_ = 25;
  int soundRate_ = 0, soundChannels_ = 0;
  bool videoFlushed_ = false;
  std::vector<std::uint8_t> bgra_;
  // What the scaler writes: rows padded to whole blocks of its wide stores, which reach past the
  // end of a row whose width is no multiple of them.
  std::uint8_t* scaled_ = nullptr;
  int scaledStride_ = 0;
  std::vector<std::int16_t> pcm_;
  SoundSink sink_;
};
