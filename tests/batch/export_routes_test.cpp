// Every export route without a display gives the same bytes for the same form and project: the
// export function into a file and into a stream, tolvek-batch into a file (-o) and onto
// standard output, on every kind of axis scale.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/image.h>

#include "document/document.h"
#include "exportcharts.h"
#include "persist/exportformats.h"
#include "persist/project.h"
#include "persist/scratch.h"
#include "batch/runbatch.h"

namespace {

std::string WriteChart(const exportcharts::Chart& chart, const scratch::Folder& folder)
{
    const std::string path = folder / (std::string(chart.name) + ".tdp");
    scratch::Folder staging;
    EXPECT_TRUE(WriteProjectArchive(path, staging.Path(), chart.packages, chart.settings, exportcharts::Picture()));
    return path;
}

const exportcharts::Chart& ChartNamed(const std::vector<exportcharts::Chart>& charts, const std::string& name)
{
    for (const exportcharts::Chart& chart : charts)
        if (chart.name == name)
            return chart;
    ADD_FAILURE() << "no chart " << name;
    return charts.front();
}

// The packages (their real points) and settings of the project at path, as the window opens it.
void Open(const std::string& path, std::vector<DataPackage>& packages, CalibrationSettings& settings)
{
    scratch::Folder staging;
    ProjectFiles files;
    EXPECT_EQ(ReadProjectArchive(path, staging.Path(), files), ProjectRead::Read);
    EXPECT_TRUE(files.refused.empty());
    Document doc;
    doc.Load(std::move(files.packages), files.settings, std::move(files.picture), wxString());
    packages = doc.Packages();
    settings = doc.Settings();
}

std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

} // namespace

// A project whose X axis is a Date/Time axis: the batch's tab form, its default, writes the X
// values as dates, as the window's Export Data does, to standard output and into a file alike.
TEST(ExportRoutes, TheBatchTabFormWritesDatesOnADateAxis)
{
    const std::vector<exportcharts::Chart> charts = exportcharts::Charts();
    scratch::Folder folder;
    const std::string project = WriteChart(ChartNamed(charts, "date-x"), folder);
    const std::string expected = "a\n"
                                 "2024-03-06 00:00:00.000\t2.500\n"
                                 "2024-03-07 00:00:00.000\t5.000\n"
                                 "2024-03-08 00:00:00.000\t7.500\n"
                                 "\n"
                                 "b, two\n"
                                 "2024-03-05 09:36:00.000\t2.000\n"
                                 "2024-03-07 09:36:00.000\t7.000\n"
                                 "\n";
    const BatchRun toStdout = Batch("export '" + project + "'");
    EXPECT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out, expected);
    const BatchRun toFile = Batch("export '" + project + "' --format tab -o '" + (folder / "out.txt") + "'");
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_EQ(scratch::ReadBytes(folder / "out.txt"), expected);
}

// Every form on every kind of axis scale, by every route without a display: the bytes of the
// export function handed to a stream are what it writes into a file, and what tolvek-batch
// writes with -o and onto standard output (Copy Data's form has no batch route). On a Date/Time
// axis every form writes that axis's values as dates, and no other axis does.
TEST(ExportRoutes, EveryFormOnEveryScaleIsTheSameBytesByEveryRoute)
{
    scratch::Folder folder;
    for (const exportcharts::Chart& chart : exportcharts::Charts()) {
        const std::string project = WriteChart(chart, folder);
        std::vector<DataPackage> packages;
        CalibrationSettings opened;
        Open(project, packages, opened);
        packages[1].selectedRows.clear(); // Copy Data then copies the whole package
        ASSERT_EQ(packages.size(), 2u);
        ASSERT_EQ(packages[0].realPoints.size(), 3u);
        const double from = packages[0].realPoints.front().x, to = packages[0].realPoints.back().x;

        struct Form {
            const char* what;
            std::string batchArgs; // empty: no batch route
            ExportFormat format;
            int decimals; // -1: the project's
            WideColumns columns;
            int package;
        };
        const Form forms[] = {
            {"tab, the default", " ", ExportFormat::Tab, -1, {}, -1},
            {"tab at 5 decimals", "--format tab --decimals 5", ExportFormat::Tab, 5, {}, -1},
            {"csv", "--format csv", ExportFormat::Csv, -1, {}, -1},
            {"wide by a's X", "--format wide", ExportFormat::Wide, -1, {0, 0, 0, 1}, -1},
            {"wide by b's X", "--format wide --x-package 2", ExportFormat::Wide, -1, {1, 0, 0, 1}, -1},
            {"wide by a range",
             "--format wide --x-range " + Number(from) + ":" + Number(to) + ":" + Number((to - from) / 4),
             ExportFormat::Wide,
             -1,
             {-1, from, to, (to - from) / 4},
             -1},
            {"copy data", "", ExportFormat::Copy, -1, {}, 1},
        };
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(chart.name) + ", " + form.what);
            CalibrationSettings settings = opened;
            if (form.decimals >= 0)
                settings.decimals = form.decimals;
            ExportChoice choice;
            choice.format = form.format;
            choice.columns = form.columns;
            choice.package = form.package;

            std::string streamed;
            wxString error;
            ASSERT_TRUE(StreamExport(
                packages, settings, choice,
                [&](const char* data, size_t size) {
                    streamed.append(data, size);
                    return true;
                },
                &error))
                << error;
            ASSERT_GT(streamed.size(), 10u);
            // The first point of package a lies at 2024-03-06 on the date X axis, at 2024-03-30
            // on the date Y axis; package b's (the first row where it gives the rows) at
            // 2024-03-05 09:36 and 2024-03-25.
            const bool xDate = chart.settings.xDate, yDate = chart.settings.yDate;
            const bool bFirst = form.package == 1 || (form.format == ExportFormat::Wide && form.columns.xPackage == 1);
            const char* date = xDate ? (bFirst ? "2024-03-05 09:36:00" : "2024-03-06 00:00:00")
                                     : (bFirst ? "2024-03-25 00:00:00" : "2024-03-30 00:00:00");
            EXPECT_EQ(streamed.find(date) != std::string::npos, xDate || yDate) << streamed;
            EXPECT_EQ(streamed.find("2024-") != std::string::npos, xDate || yDate) << streamed;

            ASSERT_TRUE(WriteExport(folder / "function.out", packages, settings, choice));
            EXPECT_EQ(scratch::ReadBytes(folder / "function.out"), streamed) << "the function into a file";
            if (form.batchArgs.empty())
                continue;
            const BatchRun toFile =
                Batch("export '" + project + "' " + form.batchArgs + " -o '" + (folder / "batch.out") + "'");
            EXPECT_EQ(toFile.status, 0) << toFile.err;
            EXPECT_EQ(toFile.err, "");
            EXPECT_EQ(scratch::ReadBytes(folder / "batch.out"), streamed) << "tolvek-batch -o";
            const BatchRun toStdout = Batch("export '" + project + "' " + form.batchArgs);
            EXPECT_EQ(toStdout.status, 0) << toStdout.err;
            EXPECT_EQ(toStdout.out, streamed) << "tolvek-batch onto standard output";
        }
    }
}
