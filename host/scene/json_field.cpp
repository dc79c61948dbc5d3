/*
 * Reads values of a parsed JSON document as checked C++ types and words the messages for those
 * that do not fit. A field pairs a reference into the document with the path that led there, and
 * Member and Element extend both by one step, so the document must outlive its fields. The typed
 * readers test the kind first and go through Refuse, which puts the path before the reason.
 * ShownValue and the key builders cut long text short, and AllowOnly adds a suggestion from
 * DidYouMean.
 */
#include "host/scene/json_field.h"

#include "host/scene/nearest_name.h"

#include <algorithm>
#include <cmath>

namespace host {

std::string KindName(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::object: return "an object";
    // The library has separate types for signed, unsigned and floating numbers; a message calls
    // them all a number.
    default: return "a number";
  }
}

namespace {

// Strings in a document need not be valid UTF-8; a message shows the bad
// bytes replaced rather than failing.
std::string Dumped(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string ShownValue(const nlohmann::json& value) {
  constexpr std::size_t kMaxString = 40;
  constexpr std::size_t kMaxElements = 8;
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text.size() <= kMaxString) {
      return Dumped(value);
    }
    // The cut counts bytes and may split a UTF-8 character, whose remains Dumped then replaces. A
    // 50-letter ASCII string shows its first 40 letters in quotes, then "... (50 characters)".
    return Dumped(nlohmann::json(text.substr(0, kMaxString))) +
           "... (" + std::to_string(text.size()) + " characters)";
  }
  // Strings and nested values are kept out because each could be long itself; such an array is
  // shown by its count below. An empty array passes and shows as [].
  if (value.is_array() && value.size() <= kMaxElements &&
      std::all_of(value.begin(), value.end(), [](const nlohmann::json& element) {
        return element.is_number() || element.is_boolean() || element.is_null();
      })) {
    return Dumped(value);
  }
  if (value.is_array()) {
    return "an array of " + std::to_string(value.size()) + " values";
  }
  if (value.is_object()) {
    return "an object of " + std::to_string(value.size()) + " keys";
  }
  return Dumped(value);
}

std::string MemberKey(const std::string& parent, std::string_view name) {
  // Names beyond any parameter's are cut short like any other shown value.
  constexpr std::size_t kMaxName = 40;
  if (name.size() > kMaxName) {
    const std::string shown = Quoted(name.substr(0, kMaxName)) + "...";
    return parent.empty() ? shown : parent + "." + shown;
  }
  // These characters would blur where one step of the path ends: a member "a.b" of "params"
  // becomes params."a.b", not params.a.b.
  const bool plain = name.find_first_of(" .[]\"()") == std::string_view::npos;
  const std::string shown = plain ? std::string(name) : Quoted(name);
  return parent.empty() ? shown : parent + "." + shown;
}

std::string ElementKey(const std::string& parent, std::size_t index) {
  return parent + "[" + std::to_string(index) + "]";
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

// The member must exist: at() throws the library's own out_of_range, not SceneError, so callers
// test contains() or take names from the object itself.
JsonField JsonField::Member(std::string_view name) const {
  return JsonField(Object().at(std::string(name)), MemberKey(key_, name));
}

JsonField JsonField::Element(std::size_t index) const {
  return JsonField(Array().at(index), ElementKey(key_, index));
}

double JsonField::Number() const {
  if (!value_.is_number()) {
    Refuse("expected a number, got " + KindName(value_));
  }
  return value_.get<double>();
}

long long JsonField::WholeNumber() const {
  const double number = Number();
  // The bound lies below 2^53, so doubles there hold whole numbers exactly and the cast cannot
  // overflow. 3.0 passes as 3; 2.5 and 1e16 are refused.
  if (std::floor(number) != number || std::fabs(number) > 1e15) {
    Refuse("expected a whole number, got " + ShownValue(value_));
  }
  return static_cast<long long>(number);
}

const std::string& JsonField::String() const {
  if (!value_.is_string()) {
    Refuse("expected a string, got " + KindName(value_));
  }
  return value_.get_ref<const std::string&>();
}

// `what` completes the message "expected ...". A wrong length or a single element that is not a
// number refuses the array as a whole, so callers may index the result up to count - 1.
std::vector<double> JsonField::Numbers(std::size_t count, std::string_view what) const {
  if (!value_.is_array() || value_.size() != count) {
    Refuse("expected " + std::string(what) + ", got " + ShownValue(value_));
  }
  std::vector<double> numbers;
  for (std::size_t i = 0; i < count; ++i) {
    if (!value_[i].is_number()) {
      Refuse("expected " + std::string(what) + ", got " + ShownValue(value_));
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

void JsonField::AllowOnly(std::span<const std::string_view> allowed) const {
  // Object() refuses a value that is not an object before any name is compared. Names must match
  // exactly, case included, and the first unknown one ends the check.
  for (const auto& [name, unused] : Object().items()) {
    bool known = false;
    for (std::string_view candidate : allowed) {
      known = known || candidate == name;
    }
    if (!known) {
      std::vector<std::string> choices(allowed.begin(), allowed.end());
      // The scene's top-level object may have an empty key, and then the message starts without a
      // "key: " prefix.
      throw SceneError((key_.empty() ? "" : key_ + ": ") + "unknown key " + ShownValue(name) +
                       DidYouMean(name, choices) + "; the keys are " + QuotedList(choices));
    }
  }
}

}  // namespace host
