// Reading the panel's requests: bodies within a size limit however they are
// sent (with a length or in chunks), parsed by the scene reader's strict
// JSON reader (bounded nesting, no key given twice), and fields whose
// numbers are checked against their range instead of being cut to fit.
// Every refusal is a RequestError (400) naming the field, or a
// BodyTooLarge (413).
#pragma once

#include <httplib.h>

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "programs/orbulet/preview/preview_session.h"

namespace preview {

class BodyTooLarge : public RequestError {
 public:
  using RequestError::RequestError;
};

// The whole body, keeping no more than `limit` bytes of it and reading no
// more than `drain`.
std::string ReadBody(const httplib::ContentReader& reader, std::size_t limit, std::size_t drain);

// A JSON object.
nlohmann::json ParseBody(std::string_view text);

const nlohmann::json& Field(const nlohmann::json& body, const char* name);
// A whole number as given (2^32 stays 2^32, for the caller's range check).
long long WholeField(const nlohmann::json& body, const char* name);
double NumberField(const nlohmann::json& body, const char* name, double fallback);
// A query parameter's number, all of its text.
double ParseNumber(std::string_view text, const char* name);

}  // namespace preview
