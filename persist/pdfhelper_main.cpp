// tolvek-pdf-page: draws one page of a PDF for the program, within the limits it is given (see
// persist/pdfdraw.cpp). Not for users: its arguments and output are the program's own.
#include <wx/init.h>

#include "persist/pdfpages.h"

int main(int argc, char** argv)
{
    wxInitializer initializer;
    if (!initializer.IsOk())
        return 1;
    return RunPdfHelper(argc, argv);
}
