#pragma once

#include <string>

// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes out of scope. Path() ends in "/".
class TempFolder
{
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path; }
    // Writes bytes to a file below the folder (creating the folders on the way) and
    // returns its full name.
    std::string Write(const std::string& relativeName, const std::string& bytes) const;

  private:
    std::string path;
};
