#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/rotation.h"
#include "document/context.h"

namespace {

// A picture whose turns differ from one another: a gradient with a dark corner.
wxImage Gradient(int width, int height)
{
    wxImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetRGB(x, y, static_cast<unsigned char>(x * 4), static_cast<unsigned char>(y * 4), 200);
    image.SetRGB(wxRect(0, 0, 3, 3), 0, 0, 0);
    return image;
}

bool SamePixels(const wxImage& a, const wxImage& b)
{
    if (a.IsOk() != b.IsOk())
        return false;
    if (!a.IsOk())
        return true;
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

// Reads the turned picture while it hears of a change, before the turned picture itself does.
struct EarlyReader : DocumentListener {
    const TurnedPicture* turned = nullptr;
    wxImage seen;
    void OnDocumentChanged(const DocumentChange& change) override
    {
        if (change.what & DocumentChange::Picture)
            seen = turned->Image();
    }
};

} // namespace

// The turned picture is the document's picture at its angle after every edit that turns or
// replaces it, also for a listener that heard of the edit before the turned picture did.
TEST(ProjectContext, TurnedPictureFollowsEveryTurnAndPicture)
{
    struct Case {
        const char* what;
        std::function<void(Document&)> edit;
    };
    const wxImage first = Gradient(40, 30), second = Gradient(25, 50);
    const Case cases[] = {
        {"a picture", [&](Document& doc) { doc.SetPicture(first, "first.png"); }},
        {"a turn", [](Document& doc) { doc.SetAngle(30); }},
        {"another turn", [](Document& doc) { doc.SetAngle(200); }},
        {"undone", [](Document& doc) { doc.Undo(); }},
        {"another picture", [&](Document& doc) { doc.SetPicture(second, "second.png"); }},
        {"no picture", [](Document& doc) { doc.Reset(); }},
    };
    Document doc;
    EarlyReader reader;
    doc.AddListener(&reader);
    TurnedPicture turned(doc);
    reader.turned = &turned;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.edit(doc);
        const wxImage expected = ShownPicture(doc.Picture(), doc.Settings().angle);
        EXPECT_TRUE(SamePixels(reader.seen, expected));
        EXPECT_TRUE(SamePixels(turned.Image(), expected));
    }
    doc.RemoveListener(&reader);
}

// The extraction reads the context's turned picture, not a copy of its own; a new project file
// state forgets the old one whole.
TEST(ProjectContext, OneTurnedPictureAndAProjectFileForgottenWhole)
{
    ProjectContext context;
    context.Doc().SetPicture(Gradient(40, 30), "chart.png");
    context.Doc().SetAngle(15);
    EXPECT_TRUE(context.Extraction().ShownPicture().IsOk());
    EXPECT_TRUE(context.Extraction().ShownPicture().IsSameAs(context.Turned().Image()));

    context.projectPath = "/somewhere/chart.tdp";
    context.projectStamp.path = context.projectPath;
    context.projectStamp.known = true;
    context.refusedPath = context.projectPath;
    context.refusedEntries = {"calibex.txt"};
    context.ForgetProjectFile();
    EXPECT_TRUE(context.projectPath.empty());
    EXPECT_TRUE(context.projectStamp.path.empty());
    EXPECT_FALSE(context.projectStamp.known);
    EXPECT_TRUE(context.refusedPath.empty());
    EXPECT_TRUE(context.refusedEntries.empty());
}
