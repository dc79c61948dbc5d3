/*
 * Pairs a JSON value with the path that leads to it, so that an error can name the spot in the
 * scene. Member and Element extend the path as callers descend, and the typed getters check the
 * value's kind and throw SceneError through Refuse.
 */
#include "standalone/scene/json_field.h"

#include <cmath>

namespace standalone {

std::string KindName(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    // The library's signed, unsigned and floating-point number kinds all land here.
    default: return "a number";
  }
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string QuotedList(const std::vector<std::string>& items) {
  std::string list;
  for (const std::string& item : items) {
    list += (list.empty() ? "" : ", ") + Quoted(item);
  }
  return list;
}

void JsonField::Refuse(std::string_view why) const {
  throw SceneError(key_ + ": " + std::string(why));
}

// The name must exist: at() throws the JSON library's own exception, not a SceneError, so callers
// test with contains first. Names holding path characters are quoted, as in params."Blur Size", to
// keep the path readable.
JsonField JsonField::Member(std::string_view name) const {
  const bool plain = name.find_first_of(" .[]\"()") == std::string_view::npos;
  const std::string shown = plain ? std::string(name) : Quoted(name);
  return JsonField(Object().at(std::string(name)), key_.empty() ? shown : key_ + "." + shown);
}

JsonField JsonField::Element(std::size_t index) const {
  return JsonField(Array().at(index), key_ + "[" + std::to_string(index) + "]");
}

double JsonField::Number() const {
  if (!value_.is_number()) {
    Refuse("expected a number, got " + KindName(value_));
  }
  return value_.get<double>();
}

long long JsonField::WholeNumber() const {
  const double number = Number();
  // 3.0 passes and 2.5 does not. Up to 1e15 a double still holds each whole number exactly, and
  // the cast below cannot overflow.
  if (std::floor(number) != number || std::fabs(number) > 1e15) {
    Refuse("expected a whole number, got " + value_.dump());
  }
  return static_cast<long long>(number);
}

const std::string& JsonField::String() const {
  if (!value_.is_string()) {
    Refuse("expected a string, got " + KindName(value_));
  }
  return value_.get_ref<const std::string&>();
}

// A wrong length and a wrong element give the same message, since `what` describes the whole
// expected shape.
std::vector<double> JsonField::Numbers(std::size_t count, std::string_view what) const {
  if (!value_.is_array() || value_.size() != count) {
    Refuse("expected " + std::string(what) + ", got " + value_.dump());
  }
  std::vector<double> numbers;
  for (std::size_t i = 0; i < count; ++i) {
    if (!value_[i].is_number()) {
      Refuse("expected " + std::string(what) + ", got " + value_.dump());
    }
    numbers.push_back(value_[i].get<double>());
  }
  return numbers;
}

const nlohmann::json& JsonField::Array() const {
  if (!value_.is_array()) {
    Refuse("expected an array, got " + KindName(value_));
  }
  return value_;
}

const nlohmann::json& JsonField::Object() const {
  if (!value_.is_object()) {
    Refuse("expected an object, got " + KindName(value_));
  }
  return value_;
}

void JsonField::AllowOnly(std::initializer_list<std::string_view> allowed) const {
  for (const auto& [name, unused] : Object().items()) {
    bool known = false;
    for (std::string_view candidate : allowed) {
      known = known || candidate == name;
    }
    if (!known) {
      std::vector<std::string> choices(allowed.begin(), allowed.end());
      // Thrown directly rather than through Refuse, because the top-level object has an empty key
      // and the message would start with a bare colon.
      throw SceneError((key_.empty() ? "" : key_ + ": ") + "unknown key " + Quoted(name) +
                       "; the keys are " + QuotedList(choices));
    }
  }
}

}  // namespace standalone
