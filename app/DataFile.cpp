#include "app/DataFile.h"

#include "app/TextFile.h"

#include <string_view>
#include <utility>

namespace
{
int CountNamed(const std::vector<DataBlock>& list, const std::string& name)
{
    int count = 0;
    for (const DataBlock& b : list)
        if (b.name == name)
            ++count;
    return count;
}

const DataBlock* FindNamed(const std::vector<DataBlock>& list, const std::string& name, int n)
{
    if (n < 0)
        return nullptr;
    for (const DataBlock& b : list)
        if (b.name == name && n-- == 0)
            return &b;
    return nullptr;
}

// Reads the whole file into blocks. Nesting is tracked with an explicit stack instead of
// recursion so depth costs heap, not stack. A closing line is only recognised inside a
// block; at top level it opens a block whose name starts with "/", as the data files
// have always been read. Tokens are views into the file's text: only what the tree keeps
// becomes a string.
void Parse(TextFile& file, std::vector<DataBlock>& blocks)
{
    std::vector<DataBlock*> open;
    std::vector<std::string_view> tokens;
    for (;;)
    {
        file.ReadTokenViews(tokens, ":\n\t\r", '#');
        if (tokens.empty())
        {
            if (file.AtEnd())
                return;
            continue;
        }
        const std::string_view first = tokens.front();
        if (first.size() <= 2)
            continue;
        std::vector<DataBlock>& target = open.empty() ? blocks : open.back()->children;
        if (first.front() == '<' && first.back() == '>')
        {
            DataBlock& record = target.emplace_back();
            record.name.assign(first.substr(1, first.size() - 2));
            record.values.reserve(tokens.size() - 1);
            for (size_t i = 1; i < tokens.size(); ++i)
                record.values.emplace_back(tokens[i]);
        }
        else if (!open.empty() && first[0] == '[' && first[1] == '/' && first.back() == ']')
        {
            open.pop_back();
        }
        else if (first.front() == '[' && first.back() == ']')
        {
            DataBlock& block = target.emplace_back();
            block.name.assign(first.substr(1, first.size() - 2));
            open.push_back(&block);
        }
    }
}
} // namespace

DataBlock::~DataBlock()
{
    if (children.empty())
        return;
    std::vector<DataBlock> pending = std::move(children);
    children.clear();
    while (!pending.empty())
    {
        DataBlock last = std::move(pending.back());
        pending.pop_back();
        for (DataBlock& child : last.children)
            pending.push_back(std::move(child));
        last.children.clear();
    }
}

int DataBlock::CountChildren(const std::string& childName) const
{
    return CountNamed(children, childName);
}

const DataBlock* DataBlock::FindChild(const std::string& childName, int n) const
{
    return FindNamed(children, childName, n);
}

DataFile::DataFile(const std::string& filePath) : path(filePath)
{
    TextFile file;
    if (file.Open(filePath))
    {
        Parse(file, blocks);
        file.Close();
    }
}

int DataFile::CountBlocks(const std::string& blockName) const
{
    return CountNamed(blocks, blockName);
}

const DataBlock* DataFile::FindBlock(const std::string& blockName, int n) const
{
    return FindNamed(blocks, blockName, n);
}
