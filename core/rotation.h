// Turning a picture about a point, as the library's wxImage::Rotate does with interpolation, on
// all processor cores.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

// Where RotateInto writes the turned picture: rows of pixels of any layout (an image's packed
// RGB, a bitmap's RGB or RGBA rows), the alpha values where the picture has them, and a mask
// plane of one byte a pixel. Offsets and steps are in bytes.
struct RotationTarget {
    unsigned char* pixels = nullptr;
    long stride = 0;   // from one row to the next
    int pixelSize = 3; // from one pixel to the next
    int red = 0, green = 1, blue = 2;
    // Written only when both the picture and the target have them: the turned alpha (0 in the
    // uncovered corners).
    unsigned char* alpha = nullptr;
    long alphaStride = 0;
    int alphaStep = 1;
    // Written only when the picture has a mask colour: 0 where the turned pixel has that colour
    // (the uncovered corners included), 255 elsewhere, as the library's bitmap masks hold it.
    unsigned char* mask = nullptr;
    long maskStride = 0;
};

// The size of image.Rotate(angle, centre, true): the box around the turned corners.
wxSize RotatedSize(const wxImage& image, double angle, const wxPoint& centre);

// The pixels of image.Rotate(angle, centre, true, nullptr), byte for byte, written into target,
// which holds RotatedSize(image, angle, centre) pixels: the same weighting of the four neighbours
// of each source position (by their inverse squared distance), the mask colour (or black, and
// transparent alpha) where the turned picture leaves a corner uncovered. Rows are split over
// threads; a picture of a few thousand pixels is done on the calling thread alone. angle in
// radians, counter-clockwise as the library counts it.
void RotateInto(const wxImage& image, double angle, const wxPoint& centre, const RotationTarget& target);

// The same picture as image.Rotate(angle, centre, true, nullptr): RotateInto into a new image,
// with the alpha and the mask colour carried over.
wxImage RotateImage(const wxImage& image, double angle, const wxPoint& centre);

// The turn of the picture the canvas shows for a Bitmap Angle in degrees, in radians: 22/7
// stands for pi, in this order of evaluation (a setting of 90 turns by about 90.036 degrees).
// Projects rely on it, since their points are positions in the turned picture.
inline double PictureTurn(double degrees)
{
    return (degrees / 180.0) * 22.0 / 7.0;
}

// The picture as the canvas shows it at Bitmap Angle degrees, turned about its middle: its
// points are the positions packages and calibrations hold. At 0 degrees the picture itself.
wxImage ShownPicture(const wxImage& picture, double degrees);
// Its size, from the picture's own size, without turning a pixel.
wxSize ShownPictureSize(const wxSize& picture, double degrees);
