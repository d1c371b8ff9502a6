/*
 * Turns JSON text into a document in two passes. The first feeds the text to a SyntaxCheck, whose
 * callbacks keep a stack with one level per open object or array and stop at the first problem by
 * returning false. Message then words that problem with a line and column or a JSON pointer, and
 * Parse throws it. Only text that passes is parsed again into the document that is returned.
 */
#include "platform/host/definition/syntax.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/host/definition/definition.h"

namespace orv::host::definition_detail {
namespace {

// A first pass over the text that builds nothing: it finds syntax errors with their byte
// position, and repeated keys in one object, which the document parser would silently merge.
class SyntaxCheck final : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return Scalar(); }
  bool boolean(bool) override { return Scalar(); }
  bool number_integer(number_integer_t) override { return Scalar(); }
  bool number_unsigned(number_unsigned_t) override { return Scalar(); }
  bool number_float(number_float_t, const string_t&) override { return Scalar(); }
  bool string(string_t&) override { return Scalar(); }
  bool binary(binary_t&) override { return Scalar(); }
  bool start_object(std::size_t) override { return Open(false); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }

  bool key(string_t& k) override {
    Level& f = levels_.back();
    // Set before the test so that the pointer ends in the repeated key: {"A":1,"A":2} gives "/A".
    // Keys are compared exactly, so "a" beside "A" passes here.
    f.token = k;
    if (!f.keys.insert(k).second) {
      problem_pointer_ = Pointer();
      problem_ = "duplicate field";
      return false;
    }
    return true;
  }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    syntax_position_ = position;
    problem_ = ex.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: <what>" -> "<what>"
    if (const auto bracket = problem_.find("] "); bracket != std::string::npos) {
      problem_.erase(0, bracket + 2);
    }
    // Text with neither lead, such as a number overflow reported as out_of_range, stays whole
    // after its bracket.
    for (const std::string_view lead : {"parse error at ", "parse error: "}) {
      if (problem_.rfind(lead, 0) == 0) {
        const auto colon = problem_.find(": ");
        if (colon != std::string::npos) problem_.erase(0, colon + 2);
        break;
      }
    }
    return false;
  }

  // The message for the first problem found, or empty.
  std::string Message(std::string_view text, std::string_view source) const {
    if (problem_.empty()) return "";
    if (!syntax_position_) {
      return std::string(source) + ": " + problem_pointer_ + ": " + problem_;
    }
    // The parser's position counts the characters read, the offending one included.
    const std::size_t at = std::min(*syntax_position_ > 0 ? *syntax_position_ - 1 : 0, text.size());
    const std::string_view before = text.substr(0, at);
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t line_start =
        before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    return std::string(source) + ": line " + std::to_string(line) + ", column " +
           std::to_string(at - line_start + 1) + ": " + problem_;
  }

 private:
  struct Level {
    bool array = false;
    std::size_t next = 0;
    std::string token;
    std::set<std::string> keys;
  };

  // A value starting inside an array is that array's next element.
  void Begin() {
    if (!levels_.empty() && levels_.back().array) {
      levels_.back().token = std::to_string(levels_.back().next++);
    }
  }
  bool Scalar() {
    Begin();
    return true;
  }
  bool Open(bool array) {
    // Runs before the push, while the enclosing container is still on top; afterwards it would
    // number the new level instead.
    Begin();
    levels_.push_back(Level{array, 0, {}, {}});
    return true;
  }
  bool Close() {
    levels_.pop_back();
    return true;
  }
  std::string Pointer() const {
    // Joins the current token of each open level, outermost first, for example /Controls/0/Name.
    std::string p;
    for (const Level& f : levels_) p = Child(p, f.token);
    return p;
  }

  std::vector<Level> levels_;
  std::string problem_;
  std::string problem_pointer_;
  // Set only for syntax errors, which is how Message chooses between a line and column and a
  // pointer.
  std::optional<std::size_t> syntax_position_;
};

}  // namespace

Json Parse(std::string_view text, std::string_view source) {
  SyntaxCheck check;
  try {
    Json::sax_parse(text.begin(), text.end(), &check);
  } catch (const nlohmann::json::exception& e) {
    throw DefinitionError(std::string(source) + ": " + e.what());
  }
  if (std::string message = check.Message(text, source); !message.empty()) {
    throw DefinitionError(message);
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    throw DefinitionError(std::string(source) + ": " + e.what());
  }
}

}  // namespace orv::host::definition_detail
