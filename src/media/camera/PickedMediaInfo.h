#pragma once
#include "media/imaging/OrientedImage.h"

#include <string>

// What the camera (or the file chosen in its place) hands over, keyed as an
// image picker's result: "public.image" with the original image (and its
// orientation tag), or "public.movie" with the movie file's path.
struct PickedMediaInfo {
    static constexpr const char* kImage = "public.image";
    static constexpr const char* kMovie = "public.movie";

    std::string mediaType;        // UIImagePickerControllerMediaType
    OrientedImage originalImage;  // UIImagePickerControllerOriginalImage
    std::string mediaURL;         // UIImagePickerControllerMediaURL (a local path)

    bool isImage() const { return mediaType == kImage; }
    bool isMovie() const { return mediaType == kMovie; }
};
