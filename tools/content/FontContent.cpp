#include "tools/content/Modules.h"

namespace content
{
void BuildFontContent(ContentTree&) {}
} // namespace content
