// The sinks that write files: each frame (and its field buffer), a contact
// sheet of every frame, a video of every frame. Each file is written under a
// temporary name and put in place whole (host/files/atomic_file.h).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "host/image_io/frame_pattern.h"
#include "host/image_io/image_file.h"
#include "host/render/contact_sheet.h"
#include "host/render/frame_sink.h"
#include "host/render/video_encoder.h"

namespace host {

struct Scene;

// How every program writes a scene's frames to `format` unless told
// otherwise: the format's own alpha convention, its default compression,
// the values in the layer's colour encoding, and EXR files converted to
// scene-linear light, as compositing applications take them. The command's
// options start from this, and every other program writes exactly this, so
// that the files of one scene are the same whichever program wrote them.
FrameFileOptions SceneFileOptions(const ImageFormat& format, const Scene& scene);

// Frame N to out.Format(N) as `format` with `options`; with a field
// pattern, the frame's field buffer too (as the pattern's extension says),
// or a note in the frame's line when the module made none.
class FrameFilesSink final : public FrameSink {
 public:
  FrameFilesSink(FramePattern out, const ImageFormat& format, FrameFileOptions options,
                 std::optional<FramePattern> field = std::nullopt);
  std::vector<PlannedFile> Files(const std::vector<int>& frames) const override;
  SinkMemory Memory(const FrameShape& shape) const override;
  void Take(const RenderedFrame& frame, WrittenFile& written) override;

 private:
  FramePattern out_;
  const ImageFormat& format_;
  FrameFileOptions options_;
  std::optional<FramePattern> field_;
};

// Every frame as a tile of one 8-bit sheet (contact_sheet.h), written when
// the last frame is in.
class ContactSheetSink final : public FrameSink {
 public:
  explicit ContactSheetSink(std::filesystem::path file);
  std::vector<PlannedFile> Files(const std::vector<int>&) const override {
    return {{file_, "the contact sheet"}};
  }
  SinkMemory Memory(const FrameShape& shape) const override;
  void Start(const FrameShape& shape) override;
  void Take(const RenderedFrame& frame, WrittenFile& written) override;
  std::optional<WrittenFile> Finish() override;

 private:
  std::filesystem::path file_;
  std::unique_ptr<ContactSheet> sheet_;
};

// Every frame, in the order of the frame list, into one video by ffmpeg
// (video_encoder.h); an unfinished video leaves no file.
class VideoSink final : public FrameSink {
 public:
  // `codec`: as --video-codec names it; empty: the extension's default.
  // Throws std::invalid_argument for a codec or container there is not.
  VideoSink(std::filesystem::path file, const std::string& codec = "");
  std::vector<PlannedFile> Files(const std::vector<int>&) const override {
    return {{file_, "the video"}};
  }
  SinkMemory Memory(const FrameShape& shape) const override;
  void Start(const FrameShape& shape) override;
  void Take(const RenderedFrame& frame, WrittenFile& written) override;
  std::optional<WrittenFile> Finish() override;
  void Abandon() override;
  void Close() override;

 private:
  static std::size_t Window(const FrameShape& shape);
  static constexpr std::uint64_t kPipeBytes = 64 * 1024;

  std::filesystem::path file_;
  const VideoCodec& codec_;
  std::unique_ptr<VideoEncoder> encoder_;
};

}  // namespace host
