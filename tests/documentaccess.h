// Reaches the document's state, for tests that set up a situation directly (no history step, no
// notice: the views read the state when they next draw or are told to show it).
#pragma once

#include "document/document.h"

struct DocumentTestAccess {
    static ProjectState& State(Document& d) { return d.m_state; }
    static bool& calibrating(Document& d) { return d.m_calibrating; }
    static int& calibCount(Document& d) { return d.m_calibCount; }
    static double& lastPickX(Document& d) { return d.m_lastPickX; }
    static double& lastPickY(Document& d) { return d.m_lastPickY; }
    static size_t& historyBudget(Document& d) { return d.m_historyBudget; }
};
