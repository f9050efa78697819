#pragma once

#include "tools/content/ContentTree.h"

namespace content
{
// One function per area of the sample content; each writes its own files into the tree.
// The content builder calls them in this order.
void BuildFontContent(ContentTree& tree);
void BuildTextContent(ContentTree& tree);
void BuildTemplateContent(ContentTree& tree);
} // namespace content
