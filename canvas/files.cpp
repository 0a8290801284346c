// Export Data's writer. It stays in the canvas only until every export goes one route
// (persist/exportformats); the project's other files are read and written by ProjectContext.
#include <wx/utils.h>

#include "canvas/guipanel.h"
#include "persist/textformats.h"

bool GUIPanel::WriteDataFile(const wxString& path, bool project)
{
    wxBusyCursor busy;  // a million points take a noticeable moment
    const std::vector<DataPackage>& packages = m_doc->Packages();
    return project ? WriteDataFileText(path, packages)
                   : WriteExportFileText(path, packages, m_doc->Settings().decimals, m_doc->Settings().XScale(),
                                         m_doc->Settings().YScale());
}
