// The project's text formats (data file, calibration file, export form), as lines in and values
// out, free of any window.
#pragma once
