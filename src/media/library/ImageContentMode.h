#pragma once

// How a requested picture fills its target size.
enum class ImageContentMode { AspectFit = 0, AspectFill = 1 };
