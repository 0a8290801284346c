#include <vector>

#include "app/tolvekdigitizerapp.h"

wxIMPLEMENT_APP_NO_MAIN(TolvekDigitizerApp);

// The library is given the command line as CommandLineArguments reads it, so that a file named in
// bytes that are not of the locale's encoding still opens.
int main(int argc, char** argv)
{
    wxDISABLE_DEBUG_SUPPORT();
    const std::vector<wxString> line = CommandLineArguments(argc, argv);
    std::vector<wxWCharBuffer> kept;
    std::vector<wxChar*> args;
    for (const wxString& arg : line) kept.push_back(arg.wc_str());
    for (wxWCharBuffer& arg : kept) args.push_back(arg.data());
    args.push_back(nullptr);
    int count = static_cast<int>(kept.size());
    return wxEntry(count, args.data());
}
