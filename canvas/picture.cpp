// The picture: loading, rotation by the Bitmap Angle, zoom and the scroll settings.
#include "canvas/guipanel.h"

void GUIPanel::LoadImage(const wxString&) {}
void GUIPanel::SetBitmapAngle(double degrees) { m_angle = degrees; }
void GUIPanel::ZoomIn() {}
void GUIPanel::ZoomOut() {}
void GUIPanel::RebuildBitmap() {}
