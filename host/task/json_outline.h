// Where each value of a JSON text stands, read tolerantly: the text of a task
// file as an editor holds it while it is being typed need not be JSON.  The
// language server finds in it the places that the task file's readers and
// checks name by their JSON paths ("steps[0].values.gain"), and what stands
// at a place in the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace OrvekHost {

class JsonOutline {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  struct Node {
    enum class Kind : uint8_t { object, array, string, scalar, missing };
    Kind kind = Kind::missing;
    uint32_t parent = kNone;
    // The value's bytes [start, end): a string with its quotes (an
    // unterminated one ends with its line), a container up to its closing
    // bracket or where the text gives up on it; start == end for a member
    // whose value is missing.
    uint32_t start = 0;
    uint32_t end = 0;
    // A member's key with its quotes; empty for an element and the root.
    bool isMember = false;
    uint32_t keyStart = 0;
    uint32_t keyEnd = 0;
    std::string key;                 // unescaped
    uint32_t index = 0;              // an element's
    std::vector<uint32_t> children;  // a container's, in the order of the text
  };

  // What stands at a place of the text: the innermost node whose key or
  // value holds it; a place between the members or elements of a container
  // is the container's.
  struct Place {
    const Node* node = nullptr;  // null outside the document's value
    bool inKey = false;
  };

  explicit JsonOutline(std::string_view text);

  const Node* root() const { return nodes_.empty() ? nullptr : &nodes_[0]; }
  const Node& node(uint32_t index) const { return nodes_[index]; }
  const Node* parent(const Node& node) const {
    return node.parent == kNone ? nullptr : &nodes_[node.parent];
  }
  // A child by its key or, in an array, by its index; null when there is none.
  const Node* member(const Node& object, std::string_view key) const;
  const Node* element(const Node& array, size_t index) const;

  // The node at `path`, written as the task file's readers write places;
  // null when the text has nothing there or the path is not of that form.
  const Node* find(std::string_view path) const;
  Place at(size_t offset) const;

  // The place of `node` written as the readers write it.
  std::string pathOf(const Node& node) const;
  // A string's characters, unescaped; any other value's text as written.
  std::string valueText(const Node& node) const;

 private:
  // Whether the node's text ends as its kind ends: a bracket, a quote.
  bool closed(const Node& node) const;
  bool holds(const Node& node, size_t offset) const;

  std::string_view text_;
  std::vector<Node> nodes_;
};

}  // namespace OrvekHost
