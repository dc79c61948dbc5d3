// Whether any output of a plan would land on one of its inputs or on another
// of its outputs. Names are compared by the file they reach, not by how they
// are spelt: "o/./k_1.png", "/abs/o/k_1.png" and a path through a symbolic
// link to the same folder are one file, and so are two existing names of one
// file (a hard link: the same device and inode). Comparing before the first
// frame turns what would silently replace an input picture, a frame or the
// contact sheet into an error that names both files.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

// A file a plan reads or writes, with what it is for people ("frame 7",
// "the input", "the contact sheet").
struct PlannedFile {
  std::filesystem::path path;
  std::string what;
};

// One output that would replace an input or an earlier output.
struct OutputCollision {
  PlannedFile output;
  PlannedFile other;
  bool other_is_input = false;
};

// Every output whose target is an input's or an earlier output's, in the
// order of `outputs`; empty when each has a target of its own. An output
// given twice under one "what" (a plan naming the same file twice for one
// purpose) is not a collision. Never throws for a file that cannot be
// examined: a path whose folder does not exist (yet) is compared as spelt,
// made absolute and normalised.
std::vector<OutputCollision> FindOutputCollisions(const std::vector<PlannedFile>& inputs,
                                                  const std::vector<PlannedFile>& outputs);

// "frame 1 (o/k_0001.png) would replace the input (o/k_0001.png)".
std::string Describe(const OutputCollision& collision);

class OutputCollisionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace host
