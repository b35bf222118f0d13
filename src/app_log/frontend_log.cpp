#include "app_log/frontend_log.hpp"

#include <fmt/format.h>

#include "app_log/app_log.hpp"
#include "qvd/text.hpp"

namespace zo::app_log {
namespace {

constexpr std::size_t frontend_message_characters = 2000;
constexpr std::string_view line_break_replacement = " | ";

Level frontend_level(std::string_view level_text) {
  if (level_text == "error") return Level::Error;
  if (level_text == "warn") return Level::Warn;
  return Level::Info;
}

std::string replace_crlf_pairs(std::string_view text, std::string_view replacement) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (text[index] == '\r' && index + 1 < text.size() && text[index + 1] == '\n') {
      result += replacement;
      ++index;
    } else {
      result += text[index];
    }
  }
  return result;
}

}  // namespace

std::string replace_line_breaks(std::string_view text, std::string_view replacement) {
  std::string result;
  result.reserve(text.size());
  for (const char character : text) {
    if (character == '\r' || character == '\n') {
      result += replacement;
    } else {
      result += character;
    }
  }
  return result;
}

void write_frontend_log(std::string_view level_text, std::string_view message) {
  const Level level = frontend_level(level_text);
  // Tested before the message is cut or rewritten: a switched-off log costs nothing.
  if (!would_log(level, targets::app_log)) return;
  const std::string one_line = replace_line_breaks(
      replace_crlf_pairs(qvd::first_characters(message, frontend_message_characters), line_break_replacement),
      line_break_replacement);
  detail::format_and_log(level, targets::app_log, "[frontend] {}", one_line);
}

}  // namespace zo::app_log
