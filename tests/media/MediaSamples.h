#pragma once
// Media files for the tests, made on first use with FFmpeg's own test
// sources (the ffmpeg program) in a folder of the test process.
#include <string>

namespace media_samples {

// A folder of its own for this test process.
std::string folder();
// A clip of `seconds` at w x h with a tone, H.264 and AAC in MPEG-4; made
// once per set of arguments. `rotate` writes a display rotation in degrees.
std::string clip(int seconds, int w, int h, int rotate = 0);
// A JPEG of w x h with an EXIF orientation tag (1 = upright).
std::string jpeg(const std::string& path, int w, int h, int exifOrientation = 1);
// A short tone as an AAC file of `seconds`.
std::string tone(int seconds);
// Runs a shell command; true when it exits with 0.
bool run(const std::string& command);

}  // namespace media_samples
