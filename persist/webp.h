// WebP pictures, decoded with libwebp (the image library of wxWidgets 3.2 has no handler for them).
#pragma once

#include <cstddef>

#include <wx/image.h>

// Whether data starts as a WebP file does (RIFF ... WEBP).
bool IsWebpData(const unsigned char* data, std::size_t size);

// Decodes a still WebP picture into an image, with an alpha channel when the picture has one.
// False when libwebp cannot decode it (damaged, animated, or no memory).
bool DecodeWebp(const unsigned char* data, std::size_t size, wxImage& picture);
