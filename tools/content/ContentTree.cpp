/*
 * Saves generated files below one root folder and gathers errors instead of stopping, so a caller
 * can judge the whole build at the end. The overloads taking a writer check it first, then pass
 * its text through the plain text form to Write, which refuses repeated names before saving.
 */
#include "tools/content/ContentTree.h"

#include "tools/formats/AnimationList.h"
#include "tools/formats/BlockTextWriter.h"
#include "tools/formats/FileOutput.h"

#include <algorithm>

namespace content
{
std::string ContentOutputFolder(int argc, const char* const* argv)
{
    if (argc != 2 || argv[1] == nullptr || argv[1][0] == '\0' || argv[1][0] == '-')
        return {};
    return argv[1];
}

ContentTree::ContentTree(std::string rootFolder) : root(std::move(rootFolder))
{
    // Names are appended directly, so the root must end in a slash; an empty root stays empty and
    // leaves names relative.
    if (!root.empty() && root.back() != '/')
        root += '/';
}

bool ContentTree::Write(std::string_view relativeName, const std::vector<std::uint8_t>& bytes)
{
    const std::string name(relativeName);
    if (std::find(names.begin(), names.end(), name) != names.end())
    {
        errors.push_back("written twice: " + name);
        return false;
    }
    // Recorded before saving, so a name whose save fails still counts as taken.
    names.push_back(name);
    if (!formats::SaveBytes(root + name, bytes))
    {
        errors.push_back("cannot write: " + root + name);
        return false;
    }
    return true;
}

bool ContentTree::WriteText(std::string_view relativeName, std::string_view text)
{
    return Write(relativeName, std::vector<std::uint8_t>(text.begin(), text.end()));
}

bool ContentTree::WriteText(std::string_view relativeName, const formats::BlockTextWriter& writer)
{
    if (!writer.Ok())
    {
        errors.push_back("a line was refused in " + std::string(relativeName));
        return false;
    }
    return WriteText(relativeName, std::string_view(writer.Str()));
}

bool ContentTree::WriteText(std::string_view relativeName, const formats::AnimationListWriter& writer)
{
    if (!writer.Ok())
    {
        errors.push_back("a line was refused in " + std::string(relativeName));
        return false;
    }
    return WriteText(relativeName, std::string_view(writer.Str()));
}
} // namespace content
