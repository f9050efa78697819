#pragma once

#include <string>
#include <vector>

// One record of a block data file. A value line "<KEY>:a:b" becomes a record named KEY
// with values {a, b}; a block "[NAME]" ... "[/NAME]" becomes a record named NAME whose
// children are the lines inside it, in file order.
struct DataBlock
{
    std::string name;
    std::vector<std::string> values;
    std::vector<DataBlock> children;

    DataBlock() = default;
    DataBlock(const DataBlock&) = default;
    DataBlock(DataBlock&&) noexcept = default;
    DataBlock& operator=(const DataBlock&) = default;
    DataBlock& operator=(DataBlock&&) noexcept = default;
    // Frees the subtree without recursion, so a hostile file nested a million deep
    // cannot run the stack out.
    ~DataBlock();

    int CountChildren(const std::string& childName) const;
    // The n-th child (from 0) with that name, or nullptr.
    const DataBlock* FindChild(const std::string& childName, int n = 0) const;
};

// A block data file read completely into a tree when it is constructed. Missing files and
// lines it does not understand are skipped silently: the table readers decide what an
// absent key means.
class DataFile
{
  public:
    explicit DataFile(const std::string& filePath);
    ~DataFile() = default;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // Top-level records (blocks and value lines) with exactly that name.
    int CountBlocks(const std::string& blockName) const;
    // The n-th top-level record (from 0) with that name, or nullptr.
    const DataBlock* FindBlock(const std::string& blockName, int n = 0) const;

    std::string path;
    std::vector<DataBlock> blocks;
};
