// Writes the sample content tree the game starts on into the folder given as the only
// argument. Everything is made by code, so two runs give the same bytes.
#include "tools/content/Modules.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: contentgen OUTPUT_FOLDER\n");
        return 2;
    }
    content::ContentTree tree(argv[1]);
    content::BuildFontContent(tree);
    content::BuildTextContent(tree);
    content::BuildTemplateContent(tree);
    for (const std::string& error : tree.Errors())
        std::fprintf(stderr, "contentgen: %s\n", error.c_str());
    return tree.Ok() ? 0 : 1;
}
