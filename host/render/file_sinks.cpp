/*
 * Turns rendered frames into files on disk for the render loop: one image per frame, one sheet of
 * tiles, or one video. The render plans from Files, calls Start once, then hands over frames
 * through Take from several worker threads, so they can arrive out of order. The sheet and the
 * video gather frames in an object that Start creates and are completed in Finish, which runs only
 * when no frame was lost. Per-frame files need neither step, since Take encodes and writes them at
 * once.
 */
#include "host/render/file_sinks.h"

#include <utility>

#include "host/core/session/field_world.h"
#include "host/files/atomic_file.h"
#include "host/scene/scene.h"

namespace host {

FrameFileOptions SceneFileOptions(const ImageFormat& format, const Scene& scene) {
  FrameFileOptions options;
  options.alpha = format.default_alpha;
  options.colorspace = scene.layer_colorspace;
  if (format.type == ImageFileType::kExr) options.convert_to = "linear";
  return options;
}

namespace fs = std::filesystem;

FrameFilesSink::FrameFilesSink(FramePattern out, const ImageFormat& format,
                               FrameFileOptions options, std::optional<FramePattern> field)
    : out_(std::move(out)),
      format_(format),
      options_(std::move(options)),
      field_(std::move(field)) {}

// Paths come from the same Format calls as in Take, so the collision check made before rendering
// sees the names that Take will use. Frames {3, 4} with a field pattern give four entries, even if
// the module later makes no field.
std::vector<PlannedFile> FrameFilesSink::Files(const std::vector<int>& frames) const {
  std::vector<PlannedFile> files;
  for (const int frame : frames) {
    const std::string number = std::to_string(frame);
    files.push_back({out_.Format(frame), "frame " + number});
    if (field_) files.push_back({field_->Format(frame), "the field of frame " + number});
  }
  return files;
}

SinkMemory FrameFilesSink::Memory(const FrameShape& shape) const {
  SinkMemory memory;
  memory.per_frame = FrameEncodeBytes(shape.width, shape.height, shape.depth, format_);
  // The module's field is the size of its output, at most the frame's.
  if (field_) memory.per_frame += FieldEncodeBytes(shape.width, shape.height);
  memory.image_library = field_ || EncodesThroughLibrary(format_, options_);
  return memory;
}

void FrameFilesSink::Take(const RenderedFrame& frame, WrittenFile& written) {
  const fs::path file = out_.Format(frame.frame);
  MakeParentFolder(file);
  // Encoding is complete before the write begins, so an encoder that throws leaves no partial
  // image behind.
  WriteFileAtomically(file, EncodeFrame(frame.picture, format_, options_, file.string()));
  written.file = file;
  std::string& line = written.line;
  // The render loop has already put "frame 3" in the line; this makes it "frame 3: " and the path,
  // and the timings are appended after the last sink.
  line += ": " + file.string();
  if (field_) {
    const fs::path field_file = field_->Format(frame.frame);
    // A frame without a field still counts as written; only its line tells the difference.
    if (const OwnedWorld* field = FieldWorldOf(frame.result)) {
      MakeParentFolder(field_file);
      WriteFileAtomically(field_file, EncodeField(ReadField(*field), *FormatOfPath(field_file),
                                                  field_file.string()));
      line += ", field " + field_file.string();
      written.field = field_file;
    } else {
      line += " (made no field buffer; " + field_file.string() + " not written)";
    }
  }
}

ContactSheetSink::ContactSheetSink(fs::path file) : file_(std::move(file)) {}

SinkMemory ContactSheetSink::Memory(const FrameShape& shape) const {
  // Needs a path whose extension FormatOfPath knows, here and again in Finish.
  const ImageFormat& format = *FormatOfPath(file_);
  return {ContactSheet::MemoryFor(shape.frame_count, shape.width, shape.height, format), 0,
          EncodesThroughLibrary(format, {})};
}

void ContactSheetSink::Start(const FrameShape& shape) {
  // The sheet's layout depends on the frame count, so it can't be made in the constructor; Take
  // and Finish need this to have run.
  sheet_ = std::make_unique<ContactSheet>(shape.frame_count, shape.width, shape.height);
}

void ContactSheetSink::Take(const RenderedFrame& frame, WrittenFile&) {
  // The index is the position in the frame list, not the frame number: in {10, 20}, frame 20 has
  // index 1.
  sheet_->Add(frame.index, frame.frame, frame.picture);
}

std::optional<WrittenFile> ContactSheetSink::Finish() {
  const OwnedWorld sheet = sheet_->Compose();
  MakeParentFolder(file_);
  WriteFileAtomically(file_, EncodeFrame(sheet, *FormatOfPath(file_), {}, file_.string()));
  // The sheet belongs to no single frame, hence -1 as its frame number.
  return WrittenFile{"contact sheet: " + file_.string(), -1, file_, std::nullopt, {}};
}

VideoSink::VideoSink(fs::path file, const std::string& codec)
    : file_(std::move(file)), codec_(ChooseVideoCodec(codec, file_)) {}

// Two frames per job may wait for a slow earlier one.
std::size_t VideoSink::Window(const FrameShape& shape) {
  return static_cast<std::size_t>(2 * shape.jobs);
}

// Window over jobs is 2, so each job is charged its working bytes plus two waiting frames. At 1920
// x 1080 and four bytes a pixel that is 2 * 8,294,400 bytes. The casts widen before multiplying,
// so large frames don't overflow 32 bits. Jobs must be at least 1.
SinkMemory VideoSink::Memory(const FrameShape& shape) const {
  const std::uint64_t bytes = static_cast<std::uint64_t>(shape.width) *
                              static_cast<std::uint64_t>(shape.height) * 4;
  // Each frame's bytes being made and the window's waiting frames; the
  // pipe to ffmpeg holds its own 64 KiB, in the kernel.
  return {kPipeBytes, VideoFrameWorkBytes(shape.width, shape.height, shape.depth) +
                          Window(shape) / static_cast<std::size_t>(shape.jobs) * bytes};
}

void VideoSink::Start(const FrameShape& shape) {
  MakeParentFolder(file_);
  encoder_ = std::make_unique<VideoEncoder>(file_, shape.width, shape.height, shape.rate,
                                            shape.frame_count, Window(shape), codec_);
}

void VideoSink::Take(const RenderedFrame& frame, WrittenFile&) {
  // Passing the index lets the encoder put frames in list order though workers finish in any
  // order. The call may wait for an earlier frame.
  encoder_->Add(frame.index, VideoFrameBytes(frame.picture, codec_.alpha));
}

std::optional<WrittenFile> VideoSink::Finish() {
  encoder_->Finish();
  return WrittenFile{"video: " + file_.string(), -1, file_, std::nullopt, {}};
}

void VideoSink::Abandon() {
  // A render can fail before the sinks start, when there is no encoder yet.
  if (encoder_) encoder_->Abandon();
}

void VideoSink::Close() { encoder_.reset(); }

}  // namespace host
