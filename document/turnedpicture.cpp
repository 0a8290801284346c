/*
 * Keeps one turned copy of the document's picture, made on demand by Image() and dropped when the
 * document reports a new picture.
 */
#include "document/turnedpicture.h"

#include "core/rotation.h"
#include "persist/pictureguard.h"

TurnedPicture::TurnedPicture(Document& doc) : m_doc(doc)
{
    m_doc.AddListener(this);
}

TurnedPicture::~TurnedPicture()
{
    m_doc.RemoveListener(this);
}

const wxImage& TurnedPicture::Image() const
{
    const wxImage& picture = m_doc.Picture();
    const double angle = m_doc.Settings().angle;
    // IsSameAs compares the shared data, not the pixels, so asking again is cheap.
    if (!m_made || !m_source.IsSameAs(picture) || m_angle != angle) {
        m_turned = ShownPicture(picture, angle);
        m_source = picture;
        m_angle = angle;
        m_made = true;
    }
    return m_turned;
}

void TurnedPicture::OnDocumentChanged(const DocumentChange& change)
{
    // A 24-megapixel turn holds about 70 MB: it goes as soon as it is out of date.
    if (change.what & DocumentChange::Picture) {
        m_turned = wxImage();
        // Shares the document's pixels, so keeping it would hold the old picture in memory.
        m_source = wxImage();
        m_made = false;
    }
}

int TurnedPicture::MaxSide()
{
    return static_cast<int>(PictureLimits().maxBitmapSide);
}
