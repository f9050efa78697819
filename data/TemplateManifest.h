#pragma once

#include <string>
#include <vector>

// The level style files dungeon levels can be built from, listed in
// "TEMPLATES\manifest.dat" as "<TEMPLATE>:name" lines. Entries are names relative to the
// program folder, kept exactly as written; the first one dresses the first dungeon level.
// A missing manifest gives no entries; nothing is reported.
class TemplateManifest
{
  public:
    // The path is resolved against the program folder (app/FileUtils.h ResolveDataPath).
    explicit TemplateManifest(const std::string& path);

    // Replaces the entries with those of the file. An entry that is absolute or climbs with
    // ".." could only name a file outside the program folder, so it counts as missing and
    // is left out.
    void Load(const std::string& path);

    int Count() const { return static_cast<int>(entries.size()); }
    // "" when out of range.
    const std::string& Entry(int index) const;
    const std::vector<std::string>& Entries() const { return entries; }

  private:
    std::vector<std::string> entries;
};
