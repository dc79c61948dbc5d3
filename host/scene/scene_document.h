// Reading a scene file's text into a JSON document, stricter than a plain
// JSON parse in the ways a scene needs: a key given twice is refused (a
// parser would keep one of the two silently), values nest at most
// kMaxSceneNesting levels (so that nothing later recurses without bound),
// and every syntax error or number too large for a double names the key it
// sits under as well as its line and column.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace host {

// Far deeper than any scene (lights nest four levels), shallow enough that
// recursive code over the document cannot exhaust the stack.
inline constexpr std::size_t kMaxSceneNesting = 64;

// Throws SceneError for any refusal: "not valid JSON at <key>: <reason with
// line and column>", "<key>: given twice; ..." or "<key>: values nested ...".
nlohmann::json ReadSceneDocument(std::string_view text);

}  // namespace host
