/*
 * Reads the TEMPLATE lines of a data file into a list of names in file order, replacing what an
 * earlier load left.
 */
#include "data/TemplateManifest.h"

#include "app/DataFile.h"
#include "app/FileUtils.h"
#include "platform/core/Paths.h"

TemplateManifest::TemplateManifest(const std::string& path)
{
    Load(path);
}

void TemplateManifest::Load(const std::string& path)
{
    entries.clear();
    const DataFile file(ResolveDataPath(GetExeDirectory(), path));
    const int count = file.CountBlocks("TEMPLATE");
    for (int n = 0; n < count; ++n)
    {
        const DataBlock* entry = file.FindBlock("TEMPLATE", n);
        if (entry && !entry->values.empty() && IsSafeDataName(entry->values.front()))
            entries.push_back(entry->values.front());
    }
}

const std::string& TemplateManifest::Entry(int index) const
{
    // Static, so that the reference returned for an index outside the list stays valid after the
    // call.
    static const std::string kNone;
    return index >= 0 && index < Count() ? entries[index] : kNone;
}
