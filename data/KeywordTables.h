#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A keyword table's entry: the word a data file names it by and the name the player reads.
struct KeywordInfo
{
    std::string_view keyword;
    std::string_view displayName;
};

// The keywords of a table as an array, for MatchKeyword.
template <std::size_t N> struct KeywordList
{
    std::string_view words[N];
};
template <std::size_t N> constexpr KeywordList<N> KeywordsOf(const KeywordInfo (&table)[N])
{
    KeywordList<N> list{};
    for (std::size_t i = 0; i < N; ++i)
        list.words[i] = table[i].keyword;
    return list;
}

// The display name of an entry; "" out of range.
template <std::size_t N> constexpr std::string_view DisplayName(const KeywordInfo (&table)[N], int32_t index)
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[index].displayName : std::string_view();
}
