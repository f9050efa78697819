#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formats
{
class AnimationListWriter;
class BlockTextWriter;
} // namespace formats

namespace content
{
// The sample content tree being built: every file goes below one root folder, named the
// way the game names it ("ITEMS/items.dat"). Writing the same name twice is an error, so
// two modules cannot quietly overwrite each other's files.
class ContentTree
{
  public:
    explicit ContentTree(std::string root);

    bool Write(std::string_view relativeName, const std::vector<std::uint8_t>& bytes);
    bool WriteText(std::string_view relativeName, std::string_view text);
    // A writer that refused a line would leave a file short of it: that fails the build instead.
    bool WriteText(std::string_view relativeName, const formats::BlockTextWriter& writer);
    bool WriteText(std::string_view relativeName, const formats::AnimationListWriter& writer);
    // A module that cannot make its files says why; the build then fails.
    void Fail(std::string message) { errors.push_back(std::move(message)); }

    const std::string& Root() const { return root; }
    // Every name written so far, in the order written.
    const std::vector<std::string>& Names() const { return names; }
    // False once any write failed or a name repeated; Errors() says which.
    bool Ok() const { return errors.empty(); }
    const std::vector<std::string>& Errors() const { return errors; }

  private:
    std::string root;
    std::vector<std::string> names;
    std::vector<std::string> errors;
};

// The output folder of the content builder's command line: its one argument, or empty when the line is
// anything else. A word starting with '-' is an option this builder does not have, never a folder to fill.
std::string ContentOutputFolder(int argc, const char* const* argv);
} // namespace content
