// Typed access to one value of a scene document, remembering where it sits
// so that every refusal names its key.
#pragma once

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/scene/scene_error.h"

namespace host {

class JsonField {
 public:
  JsonField(const nlohmann::json& value, std::string key) : value_(value), key_(std::move(key)) {}

  const nlohmann::json& value() const { return value_; }
  const std::string& key() const { return key_; }

  // Member `name` of an object, whose key is "<key>.<name>".
  JsonField Member(std::string_view name) const;
  // Element `index` of an array, whose key is "<key>[index]".
  JsonField Element(std::size_t index) const;

  bool IsNumber() const { return value_.is_number(); }
  bool IsString() const { return value_.is_string(); }
  bool IsArray() const { return value_.is_array(); }
  bool IsObject() const { return value_.is_object(); }

  // Each throws SceneError "<key>: expected ..., got <kind>" otherwise.
  double Number() const;
  long long WholeNumber() const;
  const std::string& String() const;
  // An array of exactly `count` numbers.
  std::vector<double> Numbers(std::size_t count, std::string_view what) const;
  const nlohmann::json& Array() const;
  const nlohmann::json& Object() const;

  // Refuses any member of this object not among `allowed`, listing them.
  void AllowOnly(std::initializer_list<std::string_view> allowed) const {
    AllowOnly(std::span<const std::string_view>(allowed.begin(), allowed.size()));
  }
  void AllowOnly(std::span<const std::string_view> allowed) const;

  [[noreturn]] void Refuse(std::string_view why) const;

 private:
  const nlohmann::json& value_;
  std::string key_;
};

// "a number", "a string", "an array", ... for messages.
std::string KindName(const nlohmann::json& value);

// A value as a message shows it: numbers, booleans and short strings as
// written, a long string cut short, a small array of plain values in full,
// anything larger by its kind and size, so that no message grows with the
// value it describes.
std::string ShownValue(const nlohmann::json& value);

// The key of member `name` of the object at `parent` ("params.\"Radius X\""
// when the name needs quoting) and of element `index` of an array.
std::string MemberKey(const std::string& parent, std::string_view name);
std::string ElementKey(const std::string& parent, std::size_t index);

// Quotes a name for a message or a key: "Radius X" -> "\"Radius X\"".
std::string Quoted(std::string_view text);

// `items` quoted and joined by ", ".
std::string QuotedList(const std::vector<std::string>& items);

}  // namespace host
