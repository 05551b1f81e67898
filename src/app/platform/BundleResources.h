#pragma once
#include <optional>
#include <string>
#include <vector>

// The files that come with the application, found by resource name and
// type: first in the folders given here or by ZARVO_BUNDLE_DIR (a colon-
// separated list; a deployment's or a test's own files, such as the
// service's public key), then in the data folder of the installed program,
// then among the shipped sounds (toolkit::ResourceFolder), then among the
// files compiled into the program (":/bundle/...").
//
// A name is one plain file name: empty names and names holding "/" or ".."
// find nothing, so a name from the network cannot reach another file.
class BundleResources {
public:
    BundleResources() = delete;

    // The path of "<name>" or "<name>.<type>"; readable with QFile.
    static std::optional<std::string> pathForResource(const std::string& name, const std::string& type = {});
    static bool isPlainName(const std::string& name);

    static void addFolder(const std::string& folder);
    static void clearFolders();
    static std::vector<std::string> folders();
};
