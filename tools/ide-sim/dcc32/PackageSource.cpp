// The simulated compiler's Pascal reading: a tokenizer that leaves comments out, the requires and
// contains clauses, the description and include directives.

#include "PackageSource.h"

#include <cctype>

namespace sim {

namespace {

struct TToken {
  std::string Text;
  int Line = 0;
  bool Quoted = false;  // a '...' text, its doubled quotes made single
};

bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The words, quoted texts and symbols of a Pascal source, comments left out. Lines end at CR, LF or
// CR LF, as the compiler counts them.
std::vector<TToken> Tokenize(std::string_view source) {
  std::vector<TToken> tokens;
  size_t i = 0;
  int line = 1;
  const auto advance = [&] {
    if (source[i] == '\r' && i + 1 < source.size() && source[i + 1] == '\n') ++i;
    if (source[i] == '\r' || source[i] == '\n') ++line;
    ++i;
  };
  const auto at = [&](size_t k) { return k < source.size() ? source[k] : '\0'; };
  while (i < source.size()) {
    const char c = source[i];
    if (c == '/' && at(i + 1) == '/') {
      while (i < source.size() && source[i] != '\r' && source[i] != '\n') ++i;
    } else if (c == '{') {
      while (i < source.size() && source[i] != '}') advance();
      if (i < source.size()) ++i;
    } else if (c == '(' && at(i + 1) == '*') {
      i += 2;
      while (i < source.size() && !(source[i] == '*' && at(i + 1) == ')')) advance();
      if (i < source.size()) i += 2;
    } else if (c == '\'') {
      TToken token{{}, line, true};
      for (++i; i < source.size() && source[i] != '\r' && source[i] != '\n'; ++i) {
        if (source[i] != '\'') token.Text += source[i];
        else if (at(i + 1) == '\'') token.Text += source[++i];
        else break;
      }
      if (i < source.size() && source[i] == '\'') ++i;
      tokens.push_back(token);
    } else if (IsIdentifierStart(c)) {
      const size_t start = i;
      while (i < source.size() && IsIdentifierPart(source[i])) ++i;
      tokens.push_back({std::string(source.substr(start, i - start)), line, false});
    } else if (static_cast<unsigned char>(c) <= ' ') {
      advance();
    } else {
      tokens.push_back({std::string(1, c), line, false});
      ++i;
    }
  }
  return tokens;
}

bool IsWord(const TToken& token, std::string_view word) { return !token.Quoted && SameWord(token.Text, word); }

}  // namespace

std::vector<TClauseEntry> ClauseEntries(std::string_view source, std::string_view keyword) {
  const std::vector<TToken> tokens = Tokenize(source);
  std::vector<TClauseEntry> entries;
  size_t i = 0;
  while (i < tokens.size() && !IsWord(tokens[i], keyword)) ++i;
  for (++i; i < tokens.size(); ++i) {
    if (tokens[i].Quoted || !IsIdentifierStart(tokens[i].Text[0])) break;
    TClauseEntry entry{tokens[i].Text, {}, tokens[i].Line};
    if (i + 2 < tokens.size() && IsWord(tokens[i + 1], "in") && tokens[i + 2].Quoted) {
      entry.Path = tokens[i + 2].Text;
      i += 2;
    }
    entries.push_back(entry);
    if (i + 1 >= tokens.size() || tokens[i + 1].Text != ",") break;
    ++i;
  }
  return entries;
}

std::string ProjectDescription(const std::vector<std::string>& lines, bool& found) {
  found = false;
  for (const std::string& line : lines) {
    const size_t at = line.find("{$DESCRIPTION");
    if (at == std::string::npos) continue;
    size_t i = line.find('\'', at);
    if (i == std::string::npos) return {};
    std::string text;
    for (++i; i < line.size(); ++i) {
      if (line[i] != '\'') text += line[i];
      else if (i + 1 < line.size() && line[i + 1] == '\'') text += line[++i];
      else break;
    }
    found = true;
    return text;
  }
  return {};
}

std::optional<bool> SwitchDirective(const std::vector<std::string>& lines, std::string_view name) {
  for (const std::string& line : lines) {
    const size_t comment = line.find("//");
    for (size_t at = line.find("{$"); at != std::string::npos && at < comment; at = line.find("{$", at + 2)) {
      const size_t close = line.find('}', at);
      if (close == std::string::npos) break;
      std::string inside = line.substr(at + 2, close - at - 2);
      const size_t blank = inside.find_first_of(" \t");
      const std::string word = inside.substr(0, blank);
      if (!SameWord(word, name)) continue;
      std::string value = blank == std::string::npos ? std::string() : inside.substr(blank);
      value.erase(0, value.find_first_not_of(" \t"));
      value.erase(value.find_last_not_of(" \t") + 1);
      return !SameWord(value, "OFF");
    }
  }
  return std::nullopt;
}

std::vector<TIncludeDirective> IncludeDirectives(const std::vector<std::string>& lines) {
  std::vector<TIncludeDirective> includes;
  for (size_t index = 0; index < lines.size(); ++index) {
    const std::string& line = lines[index];
    const size_t comment = line.find("//");
    for (size_t at = line.find("{$"); at != std::string::npos && at < comment; at = line.find("{$", at + 2)) {
      size_t i = at + 2;
      while (i < line.size() && std::isalpha(static_cast<unsigned char>(line[i]))) ++i;
      const std::string word = line.substr(at + 2, i - at - 2);
      const bool include = SameWord(word, "I") || SameWord(word, "INCLUDE");
      if (!include || i >= line.size() || (line[i] != ' ' && line[i] != '\t')) continue;
      const size_t close = line.find('}', i);
      std::string name = line.substr(i, close == std::string::npos ? std::string::npos : close - i);
      name.erase(0, name.find_first_not_of(" \t"));
      name.erase(name.find_last_not_of(" \t") + 1);
      if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') name = name.substr(1, name.size() - 2);
      if (!name.empty()) includes.push_back({name, static_cast<int>(index) + 1});
    }
  }
  return includes;
}

}  // namespace sim
