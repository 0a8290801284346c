// The memory of the history: imported pictures are kept packed, the oldest steps go past the
// budget, and the steps kept still give back every picture exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <malloc.h>

#include "documentaccess.h"

namespace {

// A picture of incompressible pixels, the worst case for the history, made again from its seed:
// every third with alpha, every other with a mask colour.
wxImage Noise(int width, int height, unsigned seed)
{
    wxImage picture(width, height, false);
    std::uint64_t state = 0x9E3779B97F4A7C15ull * (seed + 1);
    const auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const auto fill = [&](unsigned char* bytes, size_t count) {
        for (size_t i = 0; i < count; i += 8) {
            const std::uint64_t word = next();
            std::memcpy(bytes + i, &word, std::min<size_t>(8, count - i));
        }
    };
    const size_t pixels = static_cast<size_t>(width) * height;
    fill(picture.GetData(), 3 * pixels);
    if (seed % 3 == 0) {
        picture.SetAlpha();
        fill(picture.GetAlpha(), pixels);
    }
    if (seed % 2 == 0)
        picture.SetMaskColour(255, 255, static_cast<unsigned char>(seed));
    return picture;
}

::testing::AssertionResult Same(const wxImage& a, const wxImage& b)
{
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return ::testing::AssertionFailure() << "not the same size";
    const size_t pixels = static_cast<size_t>(a.GetWidth()) * a.GetHeight();
    if (std::memcmp(a.GetData(), b.GetData(), 3 * pixels) != 0)
        return ::testing::AssertionFailure() << "other pixels";
    if (a.HasAlpha() != b.HasAlpha() || (a.HasAlpha() && std::memcmp(a.GetAlpha(), b.GetAlpha(), pixels) != 0))
        return ::testing::AssertionFailure() << "other alpha";
    if (a.HasMask() != b.HasMask() ||
        (a.HasMask() && (a.GetMaskRed() != b.GetMaskRed() || a.GetMaskGreen() != b.GetMaskGreen() ||
                         a.GetMaskBlue() != b.GetMaskBlue())))
        return ::testing::AssertionFailure() << "another mask";
    return ::testing::AssertionSuccess();
}

// The bytes this process's heap holds in use (glibc's count over all its arenas, mapped blocks
// included). An AddressSanitizer build has its own allocator, which glibc does not count.
long long HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

} // namespace

TEST(HistoryMemory, AHundredImportsStayWithinTheBudgetAndTheKeptStepsGiveBackTheirPictures)
{
    const int width = 1000, height = 800;
    const size_t picture = 3 * size_t(width) * height;
    Document doc;
    const size_t budget = 10 * picture;
    DocumentTestAccess::historyBudget(doc) = budget;
    const long long heapBefore = HeapInUse();
    for (unsigned i = 0; i < 100; ++i) {
        doc.SetPicture(Noise(width, height, i), wxString::Format("%u.png", i));
        ASSERT_LE(doc.HistoryBytes(), budget) << "import " << i;
        // What the document holds besides its history is the picture shown, and its alpha.
        ASSERT_LT(HeapInUse() - heapBefore, static_cast<long long>(budget + 2 * picture)) << "import " << i;
    }
    EXPECT_EQ(doc.UndoNote(), "");
    int undone = 0;
    for (unsigned shown = 99; doc.CanUndo(); --shown) {
        EXPECT_EQ(doc.UndoName(), "Import Image");
        doc.Undo();
        ++undone;
        ASSERT_TRUE(Same(doc.Picture(), Noise(width, height, shown - 1))) << "undo to " << shown - 1;
        EXPECT_EQ(doc.State().pictureName, wxString::Format("%u.png", shown - 1));
        ASSERT_LE(doc.HistoryBytes(), budget);
    }
    // The budget holds about ten of these pictures, packed as they are in no fewer bytes.
    EXPECT_GE(undone, 8);
    EXPECT_LE(undone, 10);
    EXPECT_TRUE(doc.OlderStepsDropped());
    EXPECT_EQ(doc.UndoName(), "");
    EXPECT_EQ(doc.UndoNote(), "older steps were dropped to save memory");
    while (doc.CanRedo()) doc.Redo();
    EXPECT_TRUE(Same(doc.Picture(), Noise(width, height, 99)));
    EXPECT_TRUE(doc.IsModified());
    doc.ClearHistory();
    EXPECT_EQ(doc.UndoNote(), "");
}

TEST(HistoryMemory, FiftyMegapixelPicturesImportedAgainAndAgainStayWithinTheBudget)
{
    // A 50-MP picture of noise with alpha packs to all its 200 MB: the history keeps two.
    const wxImage noise = Noise(8660, 5774, 3);
    const wxImage plain(8660, 5774, true);
    Document doc;
    doc.SetPicture(plain, "plain.png");
    for (int i = 0; i < 5; ++i) {
        doc.SetPicture(noise, "noise.png");
        ASSERT_LE(doc.HistoryBytes(), Document::kHistoryBudget) << "import " << i;
    }
    EXPECT_TRUE(doc.OlderStepsDropped());
    int undone = 0;
    while (doc.CanUndo()) {
        doc.Undo();
        ++undone;
        ASSERT_TRUE(Same(doc.Picture(), noise));
    }
    EXPECT_EQ(undone, 2);
}

TEST(HistoryMemory, ASaveBeforeTheDroppedStepsCannotBeReachedAgain)
{
    const wxImage picture = Noise(200, 100, 1);
    Document doc;
    DocumentTestAccess::historyBudget(doc) = 2 * 3 * 200 * 100;
    doc.SetPicture(picture, "a.png");
    doc.MarkSaved();
    for (int i = 0; i < 4; ++i) doc.SetPicture(Noise(200, 100, 2 + i), "b.png");
    while (doc.CanUndo()) doc.Undo();
    EXPECT_TRUE(doc.IsModified());
    // Saved where the oldest kept step begins, the project is as saved there.
    doc.MarkSaved();
    doc.Redo();
    doc.Undo();
    EXPECT_FALSE(doc.IsModified());
}
