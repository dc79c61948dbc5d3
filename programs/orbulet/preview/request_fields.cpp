/*
 * Turns request bytes and query text into checked values, throwing a RequestError as soon as
 * something does not fit. A body goes through ReadBody for its size and ParseBody for its syntax,
 * after which the field readers pick values out of the resulting object.
 */
#include "programs/orbulet/preview/request_fields.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "host/scene/scene_document.h"
#include "host/scene/scene_error.h"

namespace preview {

using nlohmann::json;

// `received` counts every byte, while `body` grows only as long as the total fits. With limit 10,
// drain 20 and pieces of 8 bytes, the first is kept, the second (16) is dropped but read on, and
// the third (24) stops the reading.
std::string ReadBody(const httplib::ContentReader& reader, std::size_t limit, std::size_t drain) {
  std::string body;
  std::size_t received = 0;
  const bool read = reader([&](const char* data, std::size_t length) {
    received += length;
    if (received <= limit) {
      body.append(data, length);
      return true;
    }
    // Over the limit: nothing more is kept, but a client that sends its
    // whole body before reading the answer is read on up to `drain`, so
    // that it sees the 413 rather than a broken connection.
    return received <= drain;
  });
  // Tested before `read`, because stopping at `drain` also makes the reader report failure, and
  // that case must be answered as too large.
  if (received > limit) {
    throw BodyTooLarge("the request body is larger than the " + std::to_string(limit) +
                       " bytes this request may have");
  }
  if (!read) throw RequestError("the request body could not be read whole");
  return body;
}

json ParseBody(std::string_view text) {
  json body;
  try {
    body = host::ReadSceneDocument(text);
  } catch (const host::SceneError& refusal) {
    throw RequestError(std::string("the request body: ") + refusal.what());
  }
  if (!body.is_object()) throw RequestError("the request body must be a JSON object");
  return body;
}

// The reference points into `body`, which must outlive it.
const json& Field(const json& body, const char* name) {
  if (!body.contains(name)) {
    throw RequestError(std::string("the request lacks \"") + name + "\"");
  }
  return body.at(name);
}

long long WholeField(const json& body, const char* name) {
  const json& value = Field(body, name);
  // An unsigned value above 2^63 - 1 would turn negative in the conversion below, so
  // 9223372036854775808 is refused here.
  if (value.is_number_unsigned() &&
      value.get<json::number_unsigned_t>() > static_cast<json::number_unsigned_t>(
                                                 std::numeric_limits<long long>::max())) {
    throw RequestError(std::string("\"") + name + "\" " + value.dump() + ": beyond every limit");
  }
  if (!value.is_number_integer()) {
    throw RequestError(std::string("\"") + name + "\" must be a whole number");
  }
  return value.get<long long>();
}

double NumberField(const json& body, const char* name, double fallback) {
  // Only an absent field takes the fallback; one given as null is refused.
  if (!body.contains(name)) return fallback;
  if (!body.at(name).is_number()) {
    throw RequestError(std::string("\"") + name + "\" must be a number");
  }
  return body.at(name).get<double>();
}

double ParseNumber(std::string_view text, const char* name) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "1.5x" parses but stops at the x, and from_chars accepts "inf" and "nan", so both the end and
  // finiteness are checked.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    throw RequestError(std::string(name) + " must be a number, got \"" +
                       std::string(text.substr(0, 40)) + "\"");
  }
  return value;
}

}  // namespace preview
