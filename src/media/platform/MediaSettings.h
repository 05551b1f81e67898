#pragma once
#include <string>

// The media screens' settings, application-scope values of the settings
// store: which folder is the photos library (the user's pictures folder
// unless set), and which video plays as the camera where no camera should be
// used (tests, the demonstration; unset in the program, which then uses the
// real camera or says there is none).
class MediaSettings {
public:
    MediaSettings() = delete;

    static constexpr const char* kPhotoLibraryFolderKey = "ZarvoPhotoLibraryFolder";
    static constexpr const char* kCameraStandInVideoKey = "ZarvoCameraStandInVideo";

    // The set folder, else the XDG pictures folder, else ~/Pictures.
    static std::string photoLibraryFolder();
    // The video that stands in for the camera, or empty.
    static std::string cameraStandInVideo();
    // The clip shipped with the project for that purpose.
    static std::string shippedCameraStandInVideo();

    static void setPhotoLibraryFolder(const std::string& folder);
    static void setCameraStandInVideo(const std::string& path);
};
