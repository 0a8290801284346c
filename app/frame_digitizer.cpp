// Digitizing commands: Import Image, New Calibration and Axis Calibration (their guides and the
// messages about their clicks), Add and Delete Package, Extract Automatically and Order Along
// Path (Export Data is in frame_export.cpp).
#include <algorithm>
#include <memory>

#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/stopwatch.h>

#include "app/extractpanel.h"
#include "app/recentplaces.h"
#include "app/tolvekdigitizerframe.h"
#include "canvas/guipanel.h"
#include "app/savename.h"
#include "core/numbers.h"
#include "gui/dialogs.h"

void TolvekDigitizerFrame::OnImportImage(wxCommandEvent&)
{
    wxFileDialog dialog(this, "Open Image File", GetRecentPlaces().Folder(RecentPlaces::Pictures), wxEmptyString,
                        "Image Files|*.png;*.bmp;*.gif;*.jpeg;*.jpg;*.tif;*.tiff;*.webp;*.pdf", wxFD_OPEN,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return;
    if (ImportPictureFile(dialog.GetPath()) && GetDocument().Picture().IsOk()) {
        // A new picture: the calibration comes next.
        m_nextStep = NextStep::Calibrate;
        ShowNextStep();
    }
}

void TolvekDigitizerFrame::OnNewCalibration(wxCommandEvent&)
{
    // Pick Mode stays as it is when the guide is cancelled.
    dlgCalibration guide(m_canvas, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                         wxCAPTION | wxSTAY_ON_TOP);
    if (guide.ShowModal() == wxID_OK) {
        // The clicks on the canvas are the calibration's until it has its two points; Select
        // returns after.
        m_canvas->SetTool(ToolKind::Select);
        GetDocument().BeginCalibration();
    }
    ShowNextStep();
}

void TolvekDigitizerFrame::OnAxisCalibration(wxCommandEvent&)
{
    // The clicks and the axis points are drawn by the canvas (canvas/axesoverlay.cpp).
    dlgAxisCalibration guide(m_canvas);
    if (guide.ShowModal() != wxID_OK)
        return;
    m_canvas->SetTool(ToolKind::Select);
    GetDocument().BeginAxisCalibration(guide.m_pointsChoice->GetSelection() == 1);
}

void TolvekDigitizerFrame::OnCanvasCalibrationPick(wxCommandEvent& event)
{
    switch (static_cast<Document::CalibrationPickResult>(event.GetInt())) {
    case Document::CalibrationPickResult::Valid:
        wxMessageBox("Two selected calibration points are VALID. Please change the value of Real-X and Real-Y "
                     "in the table to get correct coordinate conversion.",
                     "TolvekDigitizer", wxOK | wxICON_INFORMATION);
        break;
    case Document::CalibrationPickResult::SameXOrY:
        wxMessageBox("The 2 calibration points have either same X or Y value. Please re-pick the second "
                     "coordinate.",
                     "TolvekDigitizer", wxOK | wxICON_INFORMATION);
        break;
    default:
        break;
    }
}

void TolvekDigitizerFrame::OnCanvasAxisPicksDone(wxCommandEvent&)
{
    Document& doc = GetDocument();
    const CalibrationSettings& settings = doc.Settings();
    const std::vector<wxRealPoint>& picks = doc.AxisPicks();
    const bool three = doc.IsAxisThreePoints();
    // The clicks as rows X1, X2, Y1, Y2: with three points the origin stands for X1 and Y1.
    const wxRealPoint rows[4] = {picks[0], picks[1], three ? picks[0] : picks[2], picks.back()};
    const AxisScale scales[4] = {settings.XScale(), settings.XScale(), settings.YScale(), settings.YScale()};
    dlgAxisValues dialog(m_canvas);
    for (int row = 0; row < 4; ++row) {
        dialog.m_valuesGrid->SetCellValue(row, 0, FormatNumber(rows[row].x, settings.decimals));
        dialog.m_valuesGrid->SetCellValue(row, 1, FormatNumber(rows[row].y, settings.decimals));
    }
    // The values of the calibration in force, when it is an axis calibration, as a start.
    if (settings.axisKind) {
        const double values[4] = {settings.axisPoints.valueX1, settings.axisPoints.valueX2, settings.axisPoints.valueY1,
                                  settings.axisPoints.valueY2};
        for (int row = 0; row < 4; ++row)
            dialog.m_valuesGrid->SetCellValue(row, 2, FormatAxisValue(values[row], scales[row], settings.decimals));
    }
    while (true) {
        if (dialog.ShowModal() != wxID_OK) {
            doc.CancelAxisCalibration();
            return;
        }
        double values[4] = {0, 0, 0, 0};
        wxString unreadable;
        for (int row = 0; row < 4 && unreadable.empty(); ++row)
            if (!ParseAxisValue(dialog.ValueText(row), scales[row], values[row]))
                unreadable = dialog.m_valuesGrid->GetRowLabelValue(row);
        if (!unreadable.empty()) {
            wxMessageBox("The value of " + unreadable +
                             " is not a date. Type it as 2024-03-05, 2024-03-05 14:30 or "
                             "2024-03-05 14:30:15.250 (UTC).",
                         "Tolvek Digitizer", wxOK | wxICON_WARNING);
            continue;
        }
        const CalibrationFault fault = doc.FinishAxisCalibration(values[0], values[1], values[2], values[3]);
        if (fault == CalibrationFault::None)
            return;
        if (fault == CalibrationFault::XSamePlace || fault == CalibrationFault::YSamePlace ||
            fault == CalibrationFault::AxesParallel) {
            // The clicks themselves are wrong: the calibration starts again.
            wxMessageBox(DescribeCalibrationFault(fault) + " The calibration starts again with the first point.",
                         "Tolvek Digitizer", wxOK | wxICON_WARNING);
            doc.BeginAxisCalibration(three);
            return;
        }
        wxMessageBox(DescribeCalibrationFault(fault), "Tolvek Digitizer", wxOK | wxICON_WARNING);
    }
}

void TolvekDigitizerFrame::OnAxesGrid(wxCommandEvent& event)
{
    GetDocument().SetAxesGrid(event.IsChecked());
}

void TolvekDigitizerFrame::OnAddPackage(wxCommandEvent&)
{
    dlgNewGroup dialog(this, wxID_ANY, "Create New Data Package", wxDefaultPosition, wxSize(410, 107),
                       wxDEFAULT_DIALOG_STYLE);
    dialog.m_groupNameText->SetValue(GetDocument().ProposedPackageName());
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Any name is taken as the user left it, empty or repeated. The list, the controls and the
    // grid follow the document's notice.
    GetDocument().AddPackage(dialog.m_groupNameText->GetValue());
}

void TolvekDigitizerFrame::OnDeletePackage(wxCommandEvent&)
{
    const int index = m_packageList->GetSelection();
    if (index == wxNOT_FOUND)
        return;
    if (wxMessageBox("Are you sure to delete " + m_packageList->GetString(index) + "?", "Tolvek Digitizer",
                     wxOK | wxCANCEL | wxICON_QUESTION) != wxOK)
        return;
    // No package is selected afterwards: the package controls show neutral values.
    GetDocument().DeletePackage(index);
}

void TolvekDigitizerFrame::OnExtractAutomatically(wxCommandEvent&)
{
    m_canvas->SetExtraction(&m_context->Extraction());
    m_extractPanel->ShowState();
    if (m_extractPanel->IsShown())
        return;
    // The window grows by the panel's width where the screen has room, so that the canvas
    // keeps its own.
    if (!IsMaximized() && !IsFullScreen()) {
        const wxRect screen = wxDisplay(this).GetClientArea();
        const wxRect now = GetRect();
        const int width = std::min(now.width + m_extractPanel->GetMinSize().x, screen.width);
        m_grownForPanel = std::max(0, width - now.width);
        if (m_grownForPanel > 0)
            SetSize(std::max(screen.x, std::min(now.x, screen.GetRight() + 1 - width)), now.y, width, now.height);
    }
    m_extractPanel->Show();
    m_canvasPanel->Layout();
}

void TolvekDigitizerFrame::OnCloseExtractPanel(wxCommandEvent&)
{
    // Without its session the canvas ends an extraction tool.
    m_canvas->SetExtraction(nullptr);
    m_extractPanel->Hide();
    if (m_grownForPanel > 0 && !IsMaximized() && !IsFullScreen())
        SetSize(GetSize().x - m_grownForPanel, GetSize().y);
    m_grownForPanel = 0;
    m_canvasPanel->Layout();
}

void TolvekDigitizerFrame::OnOrderAlongPath(wxCommandEvent&)
{
    // Millions of points take a while: after half a second a progress window shows, whose Cancel
    // leaves the package as it was.
    std::unique_ptr<wxProgressDialog> progress;
    const wxStopWatch watch;
    GetDocument().OrderAlongPath(GetDocument().SelectedPackage(), [&](int done, int total) {
        if (!progress) {
            if (watch.Time() < 500)
                return true;
            progress.reset(new wxProgressDialog(
                "Order Along Path", wxString::FromUTF8("Putting the points in order along their path\u2026"), total,
                this, wxPD_APP_MODAL | wxPD_CAN_ABORT | wxPD_ELAPSED_TIME));
        }
        return progress->Update(std::min(done, total));
    });
}

void TolvekDigitizerFrame::OnCanvasTool(wxCommandEvent&)
{
    // The extraction panel hears the same notice on the canvas itself.
    m_pickModeButton->SetValue(m_canvas->IsPickMode());
    ShowNextStep();
}
