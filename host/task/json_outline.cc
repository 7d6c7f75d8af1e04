#include "host/task/json_outline.h"

#include <nlohmann/json.hpp>

#include "host/task/json_place.h"

namespace OrvekHost {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Ends a scalar's text: what separates values, and a quote or a bracket.
bool endsScalar(char c) {
  return isSpace(c) || c == ',' || c == ':' || c == '"' || c == '[' || c == ']' || c == '{' ||
         c == '}';
}

void appendUtf8(uint32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Four hexadecimal digits at `text`, or -1.
int32_t hexQuad(std::string_view text) {
  if (text.size() < 4)
    return -1;
  int32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0)
      return -1;
    value = value * 16 + digit;
  }
  return value;
}

// The characters of a string's text between its quotes, escapes undone; an
// escape that JSON does not have is kept as written.
std::string unescaped(std::string_view inside) {
  std::string out;
  out.reserve(inside.size());
  for (size_t i = 0; i < inside.size(); ++i) {
    const char c = inside[i];
    if (c != '\\' || i + 1 == inside.size()) {
      out += c;
      continue;
    }
    const char escape = inside[++i];
    switch (escape) {
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        int32_t code = hexQuad(inside.substr(i + 1));
        if (code < 0) {
          out += "\\u";
          break;
        }
        i += 4;
        if (code >= 0xD800 && code < 0xDC00 && inside.substr(i + 1, 2) == "\\u") {
          const int32_t low = hexQuad(inside.substr(i + 3));
          if (low >= 0xDC00 && low < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 6;
          }
        }
        appendUtf8(static_cast<uint32_t>(code), out);
        break;
      }
      default:
        out += escape;
        break;  // '"', '\\', '/' and anything else
    }
  }
  return out;
}

// One step of a path: a member's key or an element's index.
struct PathStep {
  bool isElement = false;
  std::string key;
  size_t index = 0;
};

// The steps of a path as appendMember and appendElement write them; false
// when `path` is not of that form.
bool pathSteps(std::string_view path, std::vector<PathStep>& steps) {
  size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '.') {
      if (steps.empty())
        return false;
      ++i;
    }
    PathStep step;
    if (i < path.size() && path[i] == '[') {
      const size_t close = path.find(']', i);
      if (i + 1 < path.size() && path[i + 1] == '"') {
        // A quoted key, written as JSON writes a string: its closing quote is
        // the first one that no backslash escapes.
        size_t end = i + 2;
        while (end < path.size() && path[end] != '"')
          end += path[end] == '\\' ? 2 : 1;
        if (end + 1 >= path.size() || path[end + 1] != ']')
          return false;
        step.key = unescaped(path.substr(i + 2, end - i - 2));
        i = end + 2;
      } else {
        if (close == std::string_view::npos || close == i + 1)
          return false;
        step.isElement = true;
        for (size_t d = i + 1; d < close; ++d) {
          if (path[d] < '0' || path[d] > '9')
            return false;
          step.index = step.index * 10 + static_cast<size_t>(path[d] - '0');
        }
        i = close + 1;
      }
    } else {
      const size_t end = path.find_first_of(".[", i);
      const size_t stop = end == std::string_view::npos ? path.size() : end;
      if (stop == i)
        return false;
      step.key = std::string(path.substr(i, stop - i));
      i = stop;
    }
    steps.push_back(std::move(step));
  }
  return true;
}

}  // namespace

JsonOutline::JsonOutline(std::string_view text) : text_(text) {
  const size_t n = text.size();
  size_t i = 0;
  std::vector<uint32_t> open;  // the containers being read, innermost last
  const auto skipSpace = [&] {
    while (i < n && isSpace(text[i]))
      ++i;
  };
  // The end of a string that starts at `from` with its quote: after the
  // closing quote, or at the end of its line when there is none.
  const auto stringEnd = [&](size_t from) {
    size_t at = from + 1;
    while (at < n && text[at] != '"' && text[at] != '\n')
      at += text[at] == '\\' ? 2 : 1;
    if (at >= n)
      return n;
    return text[at] == '"' ? at + 1 : at;
  };
  // A node for the value at i (whatever starts there), which goes into the
  // innermost container; `member` holds its key's place.
  const auto addValue = [&](Node node) {
    node.parent = open.empty() ? kNone : open.back();
    node.start = static_cast<uint32_t>(i);
    const char c = i < n ? text[i] : '\0';
    if (c == '{' || c == '[') {
      node.kind = c == '{' ? Node::Kind::object : Node::Kind::array;
      ++i;
    } else if (c == '"') {
      node.kind = Node::Kind::string;
      i = stringEnd(i);
    } else if (i < n && !endsScalar(c)) {
      node.kind = Node::Kind::scalar;
      while (i < n && !endsScalar(text[i]))
        ++i;
    } else {
      node.kind = Node::Kind::missing;
    }
    node.end = static_cast<uint32_t>(i);
    const uint32_t index = static_cast<uint32_t>(nodes_.size());
    if (node.parent != kNone) {
      std::vector<uint32_t>& siblings = nodes_[node.parent].children;
      node.index = static_cast<uint32_t>(siblings.size());
      siblings.push_back(index);
    }
    const bool isContainer = node.kind == Node::Kind::object || node.kind == Node::Kind::array;
    nodes_.push_back(std::move(node));
    if (isContainer)
      open.push_back(index);
  };
  const auto close = [&](size_t end) {
    nodes_[open.back()].end = static_cast<uint32_t>(end);
    open.pop_back();
  };

  skipSpace();
  if (i >= n)
    return;
  addValue(Node{});
  while (!open.empty()) {
    skipSpace();
    if (i >= n) {
      while (!open.empty())
        close(n);
      break;
    }
    const char c = text[i];
    const bool inObject = nodes_[open.back()].kind == Node::Kind::object;
    if (c == '}' || c == ']') {
      // A bracket of the other kind closes the container all the same.
      ++i;
      close(i);
      continue;
    }
    if (c == ',' || c == ':') {
      ++i;
      continue;
    }
    if (!inObject) {
      const size_t before = i;
      addValue(Node{});
      if (i == before)
        ++i;  // nothing a value starts with
      continue;
    }
    Node member;
    member.isMember = true;
    if (c == '"') {
      member.keyStart = static_cast<uint32_t>(i);
      i = stringEnd(i);
      member.keyEnd = static_cast<uint32_t>(i);
      const size_t inside = member.keyStart + 1;
      const size_t insideEnd = text[member.keyEnd - 1] == '"' && member.keyEnd - 1 > member.keyStart
                                   ? member.keyEnd - 1
                                   : member.keyEnd;
      member.key = unescaped(text.substr(inside, insideEnd - inside));
    } else {
      // A key without quotes, as a user may be typing one.
      member.keyStart = static_cast<uint32_t>(i);
      while (i < n && !endsScalar(text[i]))
        ++i;
      if (i == member.keyStart) {
        ++i;
        continue;
      }
      member.keyEnd = static_cast<uint32_t>(i);
      member.key = std::string(text.substr(member.keyStart, i - member.keyStart));
    }
    // The value follows a colon; without one the member has none yet.
    const size_t afterKey = i;
    skipSpace();
    if (i < n && text[i] == ':') {
      ++i;
      skipSpace();
    } else {
      i = afterKey;
    }
    addValue(std::move(member));
  }
}

const JsonOutline::Node* JsonOutline::member(const Node& object, std::string_view key) const {
  if (object.kind != Node::Kind::object)
    return nullptr;
  for (const uint32_t child : object.children) {
    if (nodes_[child].key == key)
      return &nodes_[child];
  }
  return nullptr;
}

const JsonOutline::Node* JsonOutline::element(const Node& array, size_t index) const {
  if (array.kind != Node::Kind::array || index >= array.children.size())
    return nullptr;
  return &nodes_[array.children[index]];
}

const JsonOutline::Node* JsonOutline::find(std::string_view path) const {
  std::vector<PathStep> steps;
  if (root() == nullptr || !pathSteps(path, steps))
    return nullptr;
  const Node* node = root();
  for (const PathStep& step : steps) {
    node = step.isElement ? element(*node, step.index) : member(*node, step.key);
    if (node == nullptr)
      return nullptr;
  }
  return node;
}

namespace {

bool isContainer(const JsonOutline::Node& node) {
  return node.kind == JsonOutline::Node::Kind::object ||
         node.kind == JsonOutline::Node::Kind::array;
}

}  // namespace

bool JsonOutline::closed(const Node& node) const {
  if (node.end == node.start)
    return false;
  const char last = text_[node.end - 1];
  switch (node.kind) {
    case Node::Kind::object:
      return last == '}';
    case Node::Kind::array:
      return last == ']';
    case Node::Kind::string:
      return last == '"' && node.end - node.start >= 2;
    default:
      return true;
  }
}

bool JsonOutline::holds(const Node& node, size_t offset) const {
  if (isContainer(node))
    return offset > node.start && (offset < node.end || (offset == node.end && !closed(node)));
  // A scalar or a string holds the place right after it, where typing goes on.
  return offset >= node.start && offset <= node.end;
}

JsonOutline::Place JsonOutline::at(size_t offset) const {
  const Node* node = root();
  if (node == nullptr || !holds(*node, offset))
    return {};
  while (isContainer(*node)) {
    const Node* inner = nullptr;
    for (const uint32_t child : node->children) {
      const Node& candidate = nodes_[child];
      if (candidate.isMember && offset > candidate.keyStart &&
          (offset < candidate.keyEnd ||
           (offset == candidate.keyEnd && text_[candidate.keyStart] == '"' &&
            !(candidate.keyEnd - candidate.keyStart >= 2 && text_[candidate.keyEnd - 1] == '"'))))
        return {&candidate, true};
      if (holds(candidate, offset)) {
        inner = &candidate;
        break;
      }
    }
    if (inner == nullptr)
      break;
    node = inner;
  }
  return {node, false};
}

std::string JsonOutline::pathOf(const Node& node) const {
  std::vector<const Node*> chain;
  for (const Node* at = &node; at->parent != kNone; at = &nodes_[at->parent])
    chain.push_back(at);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if ((*it)->isMember)
      appendMember(path, (*it)->key);
    else
      appendElement(path, (*it)->index);
  }
  return path;
}

std::string JsonOutline::valueText(const Node& node) const {
  const std::string_view text = text_.substr(node.start, node.end - node.start);
  if (node.kind != Node::Kind::string)
    return std::string(text);
  const size_t end = text.size() >= 2 && text.back() == '"' ? text.size() - 1 : text.size();
  return unescaped(text.substr(1, end - 1));
}

}  // namespace OrvekHost
