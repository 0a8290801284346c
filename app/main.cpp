/*
 * Defines the program's entry point, which creates and runs the TolvekDigitizerApp object.
 */
#include "app/tolvekdigitizerapp.h"

wxIMPLEMENT_APP(TolvekDigitizerApp);
