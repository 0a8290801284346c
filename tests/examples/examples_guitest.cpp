// The committed examples: each chart shows its true data where the CSV beside it says, and the
// sample project, opened by the program, gives back that data to within half a pixel.
#include "guitest.h"

#include <cstdlib>

#include <wx/image.h>
#include <wx/menu.h>
#include <wx/textfile.h>
#include <wx/tokenzr.h>

#include "app/tolvekdigitizerframe.h"
#include "canvas/guipanel.h"
#include "examples/charts.h"

namespace {

const wxString kExamples = wxString(TOLVEK_SOURCE_DIR) + "/examples/";

// The x,y rows of a true-data file, below its header line.
std::vector<wxRealPoint> ReadTrueData(const wxString& path)
{
    std::vector<wxRealPoint> rows;
    wxTextFile file;
    if (!file.Open(path))
        return rows;
    for (size_t i = 1; i < file.GetLineCount(); ++i) {
        wxStringTokenizer fields(file[i], ",");
        double x = 0, y = 0;
        if (fields.GetNextToken().ToCDouble(&x) && fields.GetNextToken().ToCDouble(&y))
            rows.push_back(wxRealPoint(x, y));
    }
    return rows;
}

const examples::Chart* FindChart(const std::vector<examples::Chart>& charts, const wxString& name)
{
    for (const examples::Chart& chart : charts)
        if (chart.name == name)
            return &chart;
    return nullptr;
}

// The unturned charts: at each true value's picture position sits the middle of a data marker.
struct MarkerCase {
    const char* name;
    unsigned char r, g, b; // the marker's fill
};
const MarkerCase kMarkerCases[] = {
    {"line-chart", 30, 80, 200},
    {"log-chart", 30, 80, 200},
    {"scatter-chart", 200, 40, 40},
};

class ChartPicture : public testing::TestWithParam<MarkerCase>
{ };

TEST_P(ChartPicture, ShowsItsTrueDataWhereTheLayoutPutsIt)
{
    const MarkerCase& c = GetParam();
    const std::vector<examples::Chart> charts = examples::AllCharts();
    const examples::Chart* chart = FindChart(charts, c.name);
    ASSERT_NE(chart, nullptr);
    wxImage picture(kExamples + c.name + ".png", wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(picture.IsOk());
    ASSERT_EQ(picture.GetSize(), wxSize(examples::kWidth, examples::kHeight));

    const std::vector<wxRealPoint> data = ReadTrueData(kExamples + c.name + ".csv");
    ASSERT_GE(data.size(), 10u);
    for (const wxRealPoint& value : data) {
        const wxRealPoint p = examples::ToPixel(*chart, value);
        const int x = wxRound(p.x), y = wxRound(p.y);
        ASSERT_TRUE(picture.GetSize().x > x && x >= 0 && picture.GetSize().y > y && y >= 0);
        const int distance = std::abs(picture.GetRed(x, y) - c.r) + std::abs(picture.GetGreen(x, y) - c.g) +
                             std::abs(picture.GetBlue(x, y) - c.b);
        EXPECT_LT(distance, 40) << c.name << ": no marker at (" << value.x << ", " << value.y << "), pixel " << x
                                << ", " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ChartPicture, testing::ValuesIn(kMarkerCases),
                         [](const testing::TestParamInfo<MarkerCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

// Opening the sample project leaves a staging folder; it goes into a temporary folder of the test's own.
class SampleProject : public FrameTest
{
protected:
    void SetUp() override
    {
        m_temp.reset(new TempDir);
        m_tmpdir.reset(new ScopedTmpdir(m_temp->Path()));
        FrameTest::SetUp();
    }
    void TearDown() override
    {
        FrameTest::TearDown();
        m_tmpdir.reset();
        m_temp.reset();
    }

private:
    std::unique_ptr<TempDir> m_temp;
    std::unique_ptr<ScopedTmpdir> m_tmpdir;
};

TEST_F(SampleProject, OpensWithTheLineChartsTrueData)
{
    const std::vector<examples::Chart> charts = examples::AllCharts();
    const examples::Chart* chart = FindChart(charts, "line-chart");
    ASSERT_NE(chart, nullptr);
    const std::vector<wxRealPoint> truth = ReadTrueData(kExamples + "line-chart.csv");
    ASSERT_EQ(truth.size(), chart->data.size());

    wxTEST_DIALOG(SendMenu(frame, frame->GetMenuBar()->FindMenuItem("File", "Open Project")),
                  ExpectFileDialog(kExamples + "line-chart.tdp"));

    EXPECT_EQ(Doc().Picture().GetSize(), wxSize(examples::kWidth, examples::kHeight));
    ASSERT_EQ(TestState(Doc()).packages.size(), 1u);
    const DataPackage& package = TestState(Doc()).packages[0];
    EXPECT_EQ(package.name, "Tea");
    ASSERT_EQ(package.realPoints.size(), truth.size());
    // A pick lands on a whole pixel: half a pixel in chart units on each axis.
    const double halfPixelX = 0.5 * (chart->x.max - chart->x.min) / (examples::kRight - examples::kLeft);
    const double halfPixelY = 0.5 * (chart->y.max - chart->y.min) / (examples::kBottom - examples::kTop);
    for (size_t i = 0; i < truth.size(); ++i) {
        EXPECT_NEAR(package.realPoints[i].x, truth[i].x, halfPixelX + 1e-9) << "point " << i;
        EXPECT_NEAR(package.realPoints[i].y, truth[i].y, halfPixelY + 1e-9) << "point " << i;
    }
    EXPECT_EQ(frame->m_dataGrid->GetNumberRows(), static_cast<int>(truth.size()));
}

} // namespace
