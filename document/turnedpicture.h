// The picture as shown: the document's picture turned by its Bitmap Angle, with one owner (the
// project's context), read by the canvas and the automatic extraction.
#pragma once

#include <wx/image.h>

#include "document/document.h"

// The document's picture turned by its angle, as the canvas shows it and the extraction reads it.
// Made when first asked for and forgotten when the picture or the angle changes, so that a
// project nobody extracts from holds no second full-size image.
class TurnedPicture : public DocumentListener
{
public:
    explicit TurnedPicture(Document& doc);
    ~TurnedPicture() override;
    TurnedPicture(const TurnedPicture&) = delete;
    TurnedPicture& operator=(const TurnedPicture&) = delete;

    // Not ok without a picture. Always that of the document's picture and angle now, even when
    // asked from another listener that heard of a change before this one did.
    const wxImage& Image() const;

    void OnDocumentChanged(const DocumentChange& change) override;

    // The longest side a turned picture can be shown with (PictureLimits::maxBitmapSide).
    static int MaxSide();

private:
    Document& m_doc;
    mutable wxImage m_turned;
    // What m_turned was made from; an invalid source with m_made false means none is made.
    mutable wxImage m_source;
    mutable double m_angle = 0.0;
    mutable bool m_made = false;
};
