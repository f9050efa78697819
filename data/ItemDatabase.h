#pragma once

#include "data/ItemTemplate.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class DataFile;

// Every item template of the game, read at start-up from the ITEM blocks of the item file in three passes
// (normal, then the elite and then the legendary copies), and filed in lists so item generation, merchants
// and chests find a kind of item without scanning everything. `all` owns the templates; every other list
// points into it, in reading order. A missing file gives empty lists; nothing is reported.
class ItemDatabase
{
  public:
    // `path` is taken relative to the program folder; a name that would reach outside it counts as missing.
    explicit ItemDatabase(const std::string& path);
    ~ItemDatabase();
    ItemDatabase(const ItemDatabase&) = delete;
    ItemDatabase& operator=(const ItemDatabase&) = delete;

    // One reading pass over the file; the constructor runs the three.
    void Load(const std::string& path, ItemVariant variant);

    // The first template in reading order whose name (or one-line name) equals the given one when both are
    // upper-cased; null when none. Normal templates come first, so a plain name finds the normal one.
    const ItemTemplate* FindByName(const std::string& name) const;
    const ItemTemplate* FindBySingleLineName(const std::string& name) const;

    std::vector<std::unique_ptr<ItemTemplate>> all;
    std::vector<ItemTemplate*> containers;
    // Takeable and not a container, whatever a container's TAKEABLE says.
    std::vector<ItemTemplate*> takeableGoods;
    std::array<std::vector<ItemTemplate*>, kItemTypeCount> byType;
    std::array<std::vector<ItemTemplate*>, kItemCategoryCount> byCategory;

  private:
    void File(std::unique_ptr<ItemTemplate> item);
    void Load(const DataFile& file, const std::string& path, ItemVariant variant);

    // Upper-cased names to the first template of that name: the linear walk's answer, without the walk.
    std::unordered_map<std::string, ItemTemplate*> byName;
    std::unordered_map<std::string, ItemTemplate*> bySingleLineName;
};
