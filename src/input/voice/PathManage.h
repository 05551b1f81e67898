#pragma once
#include <string>

// Names and places every voice file: recordings in progress (name.wav),
// converted recordings and downloaded voice messages (name.amr), all in the
// folder "Voices" of the documents folder.
//
// A name must be one plain path component (see PlainFileName); for any other
// name the path operations answer "" and nothing is written.
class PathManage {
public:
    PathManage() = delete;

    // The voice folder, made (with its parents) when missing.
    static std::string getCacheDirectory();
    // Voice folder + "/" + name + "." + extension; "" for a name that is not
    // a plain file name.
    static std::string getPathByFileName(const std::string& name, const std::string& extension);
    // Writes the data atomically to that path and returns the path, whether
    // or not the write succeeded; "" (and nothing written) for a refused name.
    static std::string getPathToSaveWithSaveData(const std::string& data, const std::string& name,
                                                 const std::string& extension);
    static bool fileExistsAtPath(const std::string& path);
    // True when the item is gone afterwards because this call removed it.
    static bool deleteFileAtPath(const std::string& path);
};
