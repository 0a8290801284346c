/*
 * Completes a file name with a default extension, and asks before replacing an existing file whose
 * name differs from the one typed.
 */
#include "app/savename.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

wxString WithDefaultExtension(const wxString& path, const wxString& extension)
{
    return wxFileName(path).HasExt() ? path : path + "." + extension;
}

bool MayReplaceFile(const wxString& path, const wxString& typed)
{
    if (path == typed || !wxFileExists(path))
        return true;
    // Enter alone answers No.
    return wxMessageBox(wxFileName(path).GetFullName() + " already exists. Do you want to replace it?",
                        "Tolvek Digitizer", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) == wxYES;
}
