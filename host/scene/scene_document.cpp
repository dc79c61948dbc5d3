#include "host/scene/scene_document.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/scene/json_field.h"
#include "host/scene/scene_error.h"

namespace host {
namespace {

using nlohmann::json;

// Parser reasons can quote a whole token (a 10 MB string, say).
constexpr std::size_t kMaxReasonLength = 160;

// Builds the document from the parser's events, keeping the key of every
// open container so that a refusal can say where it happened.
class DocumentBuilder {
 public:
  explicit DocumentBuilder(std::string_view text) : text_(text) {}

  json Take() { return std::move(root_); }

  bool null() { return Add(nullptr); }
  bool boolean(bool value) { return Add(value); }
  bool number_integer(json::number_integer_t value) { return Add(value); }
  bool number_unsigned(json::number_unsigned_t value) { return Add(value); }
  bool number_float(json::number_float_t value, const std::string&) { return Add(value); }
  bool string(std::string& value) { return Add(std::move(value)); }
  bool binary(json::binary_t&) { return false; }  // text JSON has no binary values
  bool start_object(std::size_t) { return Open(json::object()); }
  bool start_array(std::size_t) { return Open(json::array()); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool key(std::string& name) {
    const Frame& top = open_.back();
    if (top.value->contains(name)) {
      throw SceneError(MemberKey(top.key, name) + ": given twice; each key may appear once");
    }
    pending_key_ = name;
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const json::exception& error) {
    std::string reason = error.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: ..."
    if (const std::size_t end = reason.find("] "); end != std::string::npos) {
      reason.erase(0, end + 2);
    }
    if (reason.size() > kMaxReasonLength) {
      reason = reason.substr(0, kMaxReasonLength) + "...";
    }
    // Syntax errors say where they are; range errors (1e400) do not.
    if (reason.find(" at line ") == std::string::npos) {
      reason += " (" + Position(position) + ")";
    }
    const std::string where = open_.empty() ? "" : " at " + NextKey();
    throw SceneError("not valid JSON" + where + ": " + reason);
  }

 private:
  struct Frame {
    json* value;
    std::string key;
  };

  // The key the next value gets: a member of the open object or the next
  // element of the open array.
  std::string NextKey() const {
    const Frame& top = open_.back();
    return top.value->is_object() ? MemberKey(top.key, pending_key_)
                                  : ElementKey(top.key, top.value->size());
  }

  // Line and column (from 1) of the character before `offset`: the parser
  // stops just past the token it refuses.
  std::string Position(std::size_t offset) const {
    const std::string_view before = text_.substr(0, std::min(offset, text_.size()));
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t line_start = before.rfind('\n');
    const std::size_t column =
        line_start == std::string_view::npos ? before.size() : before.size() - line_start - 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
  }

  json* Place(json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json& top = *open_.back().value;
    if (top.is_object()) {
      return &(top[pending_key_] = std::move(value));
    }
    top.push_back(std::move(value));
    return &top.back();
  }

  bool Add(json value) {
    Place(std::move(value));
    return true;
  }

  bool Open(json container) {
    std::string key = open_.empty() ? std::string() : NextKey();
    if (open_.size() >= kMaxSceneNesting) {
      throw SceneError(key + ": values nested more than " + std::to_string(kMaxSceneNesting) +
                       " levels deep");
    }
    json* placed = Place(std::move(container));
    open_.push_back({placed, std::move(key)});
    return true;
  }

  bool Close() {
    open_.pop_back();
    return true;
  }

  std::string_view text_;
  json root_;
  std::vector<Frame> open_;
  std::string pending_key_;
};

}  // namespace

json ReadSceneDocument(std::string_view text) {
  DocumentBuilder builder(text);
  json::sax_parse(text, &builder);
  return builder.Take();
}

}  // namespace host
