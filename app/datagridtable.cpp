#include "app/datagridtable.h"

#include <algorithm>
#include <cstring>

#include "core/datapackage.h"
#include "core/numbers.h"

DataGridTable::DataGridTable(const std::vector<wxString>& labels) : m_labels(labels), m_pointAttr(new wxGridCellAttr)
{
    m_pointAttr->SetAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
}

DataGridTable::~DataGridTable()
{
    m_pointAttr->DecRef();
}

void DataGridTable::ShowPoints(const DataPackage& package, int decimals)
{
    wxASSERT(m_screen.empty() && static_cast<size_t>(m_rows) == package.screenPoints.size());
    m_screen = package.screenPoints;
    m_real = package.realPoints;
    m_real.resize(m_screen.size());
    m_decimals = decimals;
    m_texts.clear();
    if (GetView())
        GetView()->ForceRefresh();
}

namespace {

// Bitwise, so that -0 and 0 (written "-0.00" and "0.00") differ and a NaN equals itself.
bool SamePoints(const wxRealPoint* a, const wxRealPoint* b, size_t count)
{
    return count == 0 || std::memcmp(a, b, count * sizeof(wxRealPoint)) == 0;
}

// The first index at which a and b differ, over the first count points of each.
size_t FirstDifference(const std::vector<wxRealPoint>& a, const std::vector<wxRealPoint>& b, size_t count)
{
    size_t i = 0;
    while (i < count && SamePoints(&a[i], &b[i], 1))
        ++i;
    return i;
}

} // namespace

bool DataGridTable::ShowOneRowChange(const DataPackage& package, int decimals)
{
    wxGrid* grid = GetView();
    const std::vector<wxRealPoint>& screen = package.screenPoints;
    const std::vector<wxRealPoint>& real = package.realPoints;
    const size_t now = m_screen.size(), next = screen.size();
    if (!grid || decimals != m_decimals || !m_texts.empty() ||
        static_cast<size_t>(m_rows) != now || real.size() != next || now == 0 || next == 0 ||
        (next != now + 1 && now != next + 1))
        return false;

    // The longer list is the shorter one with the point at k added; everything else is the same.
    const bool inserted = next > now;
    const std::vector<wxRealPoint>& longScreen = inserted ? screen : m_screen;
    const std::vector<wxRealPoint>& longReal = inserted ? real : m_real;
    const std::vector<wxRealPoint>& shortScreen = inserted ? m_screen : screen;
    const std::vector<wxRealPoint>& shortReal = inserted ? m_real : real;
    const size_t shorter = shortScreen.size();
    const size_t k = std::min(FirstDifference(longScreen, shortScreen, shorter), FirstDifference(longReal, shortReal, shorter));
    if (!SamePoints(longScreen.data() + k + 1, shortScreen.data() + k, shorter - k) ||
        !SamePoints(longReal.data() + k + 1, shortReal.data() + k, shorter - k))
        return false;

    if (inserted) {
        m_screen.insert(m_screen.begin() + k, screen[k]);
        m_real.insert(m_real.begin() + k, real[k]);
    } else {
        m_screen.erase(m_screen.begin() + k);
        m_real.erase(m_real.begin() + k);
    }
    m_rows = static_cast<int>(next);

    Notify(inserted ? wxGRIDTABLE_NOTIFY_ROWS_INSERTED : wxGRIDTABLE_NOTIFY_ROWS_DELETED, static_cast<int>(k), 1);
    // A refill leaves the cursor on the first cell and the view at the top: deleting every row
    // empties the scroll range, and appending them again starts at the first cell.
    if (grid->GetGridCursorRow() != 0 || grid->GetGridCursorCol() != 0)
        grid->SetGridCursor(0, 0);
    int viewX = 0, viewY = 0;
    grid->GetViewStart(&viewX, &viewY);
    if (viewY != 0)
        grid->Scroll(viewX, 0);
    return true;
}

bool DataGridTable::IsEmptyCell(int row, int col)
{
    if (!m_texts.empty() || !IsPointRow(row))
        return GetValue(row, col).empty();
    return false;
}

wxString DataGridTable::GetValue(int row, int col)
{
    if (!m_texts.empty()) {
        auto it = m_texts.find({row, col});
        if (it != m_texts.end())
            return it->second;
    }
    if (!IsPointRow(row))
        return wxString();
    switch (col) {
    case 0:
        return FormatNumber(m_screen[row].x, m_decimals);
    case 1:
        return FormatNumber(m_screen[row].y, m_decimals);
    case 2:
        return FormatNumber(m_real[row].x, m_decimals);
    case 3:
        return FormatNumber(m_real[row].y, m_decimals);
    default:
        return wxString();
    }
}

void DataGridTable::SetValue(int row, int col, const wxString& value)
{
    if (row < 0 || row >= m_rows || col < 0 || col >= GetNumberCols())
        return;
    m_texts[{row, col}] = value;
}

void DataGridTable::Clear()
{
    // As the string table does: every cell becomes empty, the rows stay.
    for (int row = 0; row < m_rows; ++row)
        for (int col = 0; col < GetNumberCols(); ++col)
            m_texts[{row, col}] = wxString();
}

bool DataGridTable::InsertRows(size_t pos, size_t numRows)
{
    // Empty rows can go among the empty rows only; nothing inserts rows into a package's points.
    if (pos > static_cast<size_t>(m_rows) || pos < m_screen.size())
        return false;
    std::map<std::pair<int, int>, wxString> moved;
    for (const auto& text : m_texts) {
        const int row = text.first.first;
        moved[{row >= static_cast<int>(pos) ? row + static_cast<int>(numRows) : row, text.first.second}] = text.second;
    }
    m_texts.swap(moved);
    m_rows += static_cast<int>(numRows);
    Notify(wxGRIDTABLE_NOTIFY_ROWS_INSERTED, static_cast<int>(pos), static_cast<int>(numRows));
    return true;
}

bool DataGridTable::AppendRows(size_t numRows)
{
    m_rows += static_cast<int>(numRows);
    Notify(wxGRIDTABLE_NOTIFY_ROWS_APPENDED, static_cast<int>(numRows), 0);
    return true;
}

bool DataGridTable::DeleteRows(size_t pos, size_t numRows)
{
    if (pos >= static_cast<size_t>(m_rows))
        return false;
    numRows = std::min(numRows, static_cast<size_t>(m_rows) - pos);
    if (pos < m_screen.size()) {
        const size_t end = std::min(pos + numRows, m_screen.size());
        m_screen.erase(m_screen.begin() + pos, m_screen.begin() + end);
        m_real.erase(m_real.begin() + pos, m_real.begin() + end);
    }
    if (!m_texts.empty()) {
        std::map<std::pair<int, int>, wxString> kept;
        const int first = static_cast<int>(pos), last = static_cast<int>(pos + numRows);
        for (const auto& text : m_texts) {
            const int row = text.first.first;
            if (row < first)
                kept.insert(text);
            else if (row >= last)
                kept[{row - static_cast<int>(numRows), text.first.second}] = text.second;
        }
        m_texts.swap(kept);
    }
    m_rows -= static_cast<int>(numRows);
    Notify(wxGRIDTABLE_NOTIFY_ROWS_DELETED, static_cast<int>(pos), static_cast<int>(numRows));
    return true;
}

wxString DataGridTable::GetColLabelValue(int col)
{
    return col >= 0 && col < GetNumberCols() ? m_labels[col] : wxString();
}

void DataGridTable::SetColLabelValue(int col, const wxString& label)
{
    if (col >= 0 && col < GetNumberCols())
        m_labels[col] = label;
}

wxGridCellAttr* DataGridTable::GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind)
{
    wxGridCellAttr* attr = wxGridTableBase::GetAttr(row, col, kind);
    // Only the merged look of a cell (Any) gets the points' alignment: the grid asks for the
    // Cell kind to change a cell's own attribute, which must never be the shared one.
    if (kind != wxGridCellAttr::Any || !IsPointRow(row))
        return attr;
    if (!attr) {
        m_pointAttr->IncRef();
        return m_pointAttr;
    }
    if (attr->HasAlignment())
        return attr;
    wxGridCellAttr* merged = attr->Clone();
    attr->DecRef();
    merged->SetAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
    return merged;
}

void DataGridTable::Notify(int id, int pos, int count)
{
    if (!GetView())
        return;
    wxGridTableMessage message(this, id, pos, count);
    GetView()->ProcessTableMessage(message);
}
