#pragma once

#include "app/DataFile.h"
#include "support/TempFolder.h"
#include "tools/formats/BlockTextWriter.h"

#include <gtest/gtest.h>

#include <memory>

// Data files for the data tests are written with the format writer and read back through the game's own
// reader, so every case goes through the same tokenising as the shipped files.
inline std::unique_ptr<DataFile> ReadBack(const formats::BlockTextWriter& writer)
{
    EXPECT_TRUE(writer.Ok()) << writer.Str();
    TempFolder folder;
    const std::string path = folder.Write("test.dat", writer.Str());
    return std::make_unique<DataFile>(path);
}
