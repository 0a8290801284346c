// A TIFF of very many pages: every page is counted up to the cap, which is said when a file goes
// beyond it, and the last page is read like the first.
#include <gtest/gtest.h>

#include <vector>

#include <wx/image.h>

#include "persist/pictureguard.h"
#include "persist/project.h"
#include "picturefiles.h"
#include "scratch.h"

TEST(TiffPages, AHundredThousandPagesAreAllCountedAndTheLastIsRead)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_TIFF))
        wxInitAllImageHandlers();
    scratch::Folder folder;
    const std::string path = folder / "many.tif";
    // One pixel a page, its shade the page's number modulo 251.
    const unsigned count = 100000;
    std::vector<wxImage> pages(count);
    for (unsigned i = 0; i < count; ++i) {
        pages[i].Create(1, 1, false);
        pages[i].SetRGB(0, 0, (unsigned char)(i % 251), 0, 0);
    }
    WriteTiffPages(path, pages);
    bool more = true;
    EXPECT_EQ(CountPicturePages(path, &more), count);
    EXPECT_FALSE(more);
    for (unsigned page : {0u, 65535u, 65536u, count - 1}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(CheckPictureFile(path, PictureLimits(), page), "");
        wxImage picture;
        ASSERT_TRUE(LoadPictureFile(path, picture, page));
        EXPECT_EQ(picture.GetSize(), wxSize(1, 1));
        EXPECT_EQ(picture.GetRed(0, 0), page % 251);
    }
    EXPECT_EQ(CheckPictureFile(path, PictureLimits(), count),
              "The picture 'many.tif' has no page 100001: it has 100000.");
    // Where the count stops at its cap, the file is said to hold more.
    EXPECT_EQ(CountPicturePages(path, &more, 1000), 1000u);
    EXPECT_TRUE(more);
    EXPECT_EQ(CountPicturePages(path, &more, count), count);
    EXPECT_FALSE(more);
}
