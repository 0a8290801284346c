// Numbers out: Export Data in its three forms, and Copy Data onto the clipboard.
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "app/recentplaces.h"
#include "app/savename.h"
#include "app/tolvekdigitizerframe.h"
#include "app/widecolumnsdialog.h"
#include "persist/exportformats.h"

void TolvekDigitizerFrame::OnExportData(wxCommandEvent&)
{
    if (GetDocument().Packages().empty())
        return;
    // The type list's order is the formats' order: the program's tab form, CSV, wide CSV.
    wxFileDialog dialog(this, "Save data file", GetRecentPlaces().Folder(RecentPlaces::Data), wxEmptyString,
                        "text files (*.txt)|*.txt|CSV (*.csv)|*.csv|Wide CSV, one column per package (*.csv)|*.csv",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return;
    const int type = dialog.GetFilterIndex();
    ExportChoice choice;
    choice.format = type == 1 ? ExportFormat::Csv : type == 2 ? ExportFormat::Wide : ExportFormat::Tab;
    if (choice.format == ExportFormat::Wide) {
        WideColumnsDialog ask(this, GetDocument().Packages(), GetDocument().SelectedPackage());
        if (ask.ShowModal() != wxID_OK)
            return;
        wxString error;
        if (!ask.GetColumns(choice.columns, &error) ||
            !CheckWideColumns(GetDocument().Packages(), choice.columns, nullptr, &error)) {
            wxMessageBox(error, "Tolvek Digitizer", wxOK | wxICON_ERROR, this);
            return;
        }
    }
    const wxString path = WithDefaultExtension(dialog.GetPath(), choice.format == ExportFormat::Tab ? "txt" : "csv");
    if (!MayReplaceFile(path, dialog.GetPath()))
        return;
    GetRecentPlaces().RememberFolder(RecentPlaces::Data, path);
    // A failure is reported by the writer's log message; the old file stays as it was.
    wxBusyCursor busy; // a million points take a noticeable moment
    WriteExport(path, GetDocument().Packages(), GetDocument().Settings(), choice);
}

void TolvekDigitizerFrame::OnCopyData(wxCommandEvent&)
{
    CopyData();
}

bool TolvekDigitizerFrame::CopyData()
{
    ExportChoice choice;
    choice.format = ExportFormat::Copy;
    choice.package = GetDocument().SelectedPackage();
    if (!GetDocument().Package(choice.package))
        return false;
    const std::string text = ExportText(GetDocument().Packages(), GetDocument().Settings(), choice, nullptr);
    wxClipboardLocker locker;
    if (!locker)
        return false;
    return wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text.data(), text.size())));
}
