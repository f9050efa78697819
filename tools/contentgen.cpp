// Writes the sample content tree the game starts on into the folder given as the only
// argument. Everything is made by code, so two runs give the same bytes.
#include "tools/content/Modules.h"

#include <cstdio>

int main(int argc, char** argv)
{
    const std::string folder = content::ContentOutputFolder(argc, argv);
    if (folder.empty())
    {
        std::fprintf(stderr, "usage: contentgen OUTPUT_FOLDER\n");
        return 2;
    }
    content::ContentTree tree(folder);
    content::BuildAllContent(tree);
    for (const std::string& error : tree.Errors())
        std::fprintf(stderr, "contentgen: %s\n", error.c_str());
    return tree.Ok() ? 0 : 1;
}
