/*
 * Feeds a wxGrid with cell texts worked out on request: a lookup goes first to the texts stored
 * for single cells, then to the document's points, which are formatted afresh each time. A fill
 * needs two steps in order, rows appended while no points are shown, then ShowPoints to tie them
 * to a package. Later changes of the points go through MoveRows or a new fill. The methods that
 * add or remove rows update the table's own counts before Notify tells the grid, because the grid
 * may read the table while it handles the message.
 */
#include "app/datagridtable.h"

#include <algorithm>
#include <cstring>

#include "core/datapackage.h"
#include "core/calibration.h"
#include "core/numbers.h"
#include "document/document.h"

// A new attribute starts with one reference, which the table holds until its destructor. GetAttr
// adds one for each cell it hands the attribute to.
DataGridTable::DataGridTable(const std::vector<wxString>& labels) : m_labels(labels), m_pointAttr(new wxGridCellAttr)
{
    m_pointAttr->SetAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
}

DataGridTable::~DataGridTable()
{
    // Released rather than deleted, since the grid may still hold references of its own.
    m_pointAttr->DecRef();
}

// Leaves m_rows alone, so no row message is sent and the repaint at the end is what brings the
// values up. A missing package gives m_points 0, which turns the rows into empty ones.
void DataGridTable::ShowPoints(const Document& doc, int index, int decimals)
{
    const DataPackage* package = doc.Package(index);
    wxASSERT(m_points == 0 && package && static_cast<size_t>(m_rows) == package->screenPoints.size());
    m_doc = &doc;
    m_package = index;
    m_points = package ? static_cast<int>(package->screenPoints.size()) : 0;
    m_decimals = decimals;
    m_texts.clear();
    m_alignedRows = 0;
    ++m_fills;
    if (GetView())
        GetView()->ForceRefresh();
}

// The package is looked up anew on each call and the pointer leads into its vector, so use it at
// once and don't keep it over a change of the document.
const wxRealPoint* DataGridTable::Screen(int row) const
{
    const DataPackage* package = m_doc ? m_doc->Package(m_package) : nullptr;
    return package && row >= 0 && static_cast<size_t>(row) < package->screenPoints.size() ? &package->screenPoints[row]
                                                                                          : nullptr;
}

const wxRealPoint* DataGridTable::Real(int row) const
{
    const DataPackage* package = m_doc ? m_doc->Package(m_package) : nullptr;
    // Checked against realPoints by itself: where that is shorter than screenPoints, the Real
    // cells are empty while the Screen cells still show.
    return package && row >= 0 && static_cast<size_t>(row) < package->realPoints.size() ? &package->realPoints[row]
                                                                                        : nullptr;
}

bool DataGridTable::MoveRows(const DocumentChange& change, int decimals)
{
    wxGrid* grid = GetView();
    const DataPackage* package = m_doc ? m_doc->Package(change.package) : nullptr;
    // The document already holds the new points here, so the counts must add up: with 10 rows
    // shown, 3 removed and 5 inserted, the package must have 12. Everything is tested before the
    // first member changes, which lets the caller fall back on a full refill after false.
    if (!grid || !package || change.package != m_package || change.first < 0 || decimals != m_decimals ||
        !m_texts.empty() || m_rows != m_points || change.first + change.removed > m_points ||
        m_points - change.removed + change.inserted != static_cast<int>(package->screenPoints.size()))
        return false;

    // m_points takes its final value at once, while m_rows follows the messages one by one, in the
    // example 10, then 7, then 12.
    m_points += change.inserted - change.removed;
    if (change.removed > 0) {
        m_rows -= change.removed;
        Notify(wxGRIDTABLE_NOTIFY_ROWS_DELETED, change.first, change.removed);
    }
    if (change.inserted > 0) {
        m_rows += change.inserted;
        Notify(wxGRIDTABLE_NOTIFY_ROWS_INSERTED, change.first, change.inserted);
    }
    // A refill leaves the cursor on the first cell and the view at the top: deleting every row
    // empties the scroll range, and appending them again starts at the first cell.
    if (m_rows > 0 && (grid->GetGridCursorRow() != 0 || grid->GetGridCursorCol() != 0))
        grid->SetGridCursor(0, 0);
    // Scroll takes the same units as GetViewStart gives, and passing viewX back keeps the sideways
    // position.
    int viewX = 0, viewY = 0;
    grid->GetViewStart(&viewX, &viewY);
    if (viewY != 0)
        grid->Scroll(viewX, 0);
    // Also needed when nothing was removed or inserted, as no row message goes out then.
    grid->ForceRefresh();
    return true;
}

bool DataGridTable::IsEmptyCell(int row, int col)
{
    // A point row with no stored texts counts as filled without formatting its numbers, even if
    // GetValue would find no point for it.
    if (!m_texts.empty() || !IsPointRow(row))
        return GetValue(row, col).empty();
    return false;
}

wxString DataGridTable::GetValue(int row, int col)
{
    if (!m_texts.empty()) {
        // Presence decides, not content: an empty string stored by Clear or SetValue hides the
        // point as well.
        auto it = m_texts.find({row, col});
        if (it != m_texts.end())
            return it->second;
    }
    if (!IsPointRow(row))
        return wxString();
    // Columns 0 and 1 are the screen x and y, 2 and 3 the real x and y, so row 5, column 3 shows
    // the y of real point 5. A point found also means that m_doc is set, which the scale lookup
    // below relies on.
    const wxRealPoint* point = col < 2 ? Screen(row) : Real(row);
    if (!point || col > 3)
        return wxString();
    if (col < 2)
        return FormatNumber(col % 2 == 0 ? point->x : point->y, m_decimals);
    // Real values by their axis's scale: a date axis shows ISO 8601 dates.
    const CalibrationSettings& settings = m_doc->Settings();
    return FormatAxisValue(col == 2 ? point->x : point->y, col == 2 ? settings.XScale() : settings.YScale(),
                           m_decimals);
}

// The text stays in the table and never reaches the document. From then on MoveRows refuses, until
// a fill or the deletion of every row clears the texts.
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
        for (int col = 0; col < GetNumberCols(); ++col) m_texts[{row, col}] = wxString();
}

bool DataGridTable::InsertRows(size_t pos, size_t numRows)
{
    // Empty rows can go among the empty rows only; nothing inserts rows into a package's points.
    if (pos > static_cast<size_t>(m_rows) || pos < static_cast<size_t>(std::max(m_points, m_alignedRows)))
        return false;
    // Map keys can't be changed in place, so the texts are rebuilt: inserting 2 rows at 4 moves a
    // text from row 4 to row 6 and leaves row 3.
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
    // For appended rows the message carries the count in its first number and leaves the second
    // unused.
    Notify(wxGRIDTABLE_NOTIFY_ROWS_APPENDED, static_cast<int>(numRows), 0);
    return true;
}

bool DataGridTable::DeleteRows(size_t pos, size_t numRows)
{
    if (pos >= static_cast<size_t>(m_rows))
        return false;
    // Cut to the rows that exist: 5 rows asked for at 8 of 10 become 2.
    numRows = std::min(numRows, static_cast<size_t>(m_rows) - pos);
    if (pos == 0 && numRows == static_cast<size_t>(m_rows)) {
        // Every row goes, as before a refill.
        m_points = 0;
        m_texts.clear();
    } else if (pos < static_cast<size_t>(m_points)) {
        // The grid's own deletion of some point rows (the window never does it): the rows after
        // them move up as stored texts would, so the points become the texts they show.
        for (int row = 0; row < m_points; ++row)
            for (int col = 0; col < GetNumberCols(); ++col)
                if (m_texts.find({row, col}) == m_texts.end())
                    m_texts[{row, col}] = GetValue(row, col);
        // m_points drops to 0 only after the loop, because GetValue gives empty texts for rows
        // that are no longer point rows.
        m_alignedRows = std::max(m_alignedRows, m_points);
        m_points = 0;
    }
    // Only the deleted rows inside the aligned range count: with 10 aligned, deleting 5 from row 8
    // leaves 8.
    if (pos < static_cast<size_t>(m_alignedRows))
        m_alignedRows -= static_cast<int>(std::min(numRows, static_cast<size_t>(m_alignedRows) - pos));
    if (!m_texts.empty()) {
        std::map<std::pair<int, int>, wxString> kept;
        // With first 3 and last 5, row 2 stays, rows 3 and 4 lose their texts and row 5 becomes
        // row 3.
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

// The caller gets a reference that it releases itself, so each path below must hand over exactly
// one.
wxGridCellAttr* DataGridTable::GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind)
{
    wxGridCellAttr* attr = wxGridTableBase::GetAttr(row, col, kind);
    // Only the merged look of a cell (Any) gets the points' alignment: the grid asks for the
    // Cell kind to change a cell's own attribute, which must never be the shared one.
    if (kind != wxGridCellAttr::Any || !(IsPointRow(row) || (row >= 0 && row < m_alignedRows)))
        return attr;
    if (!attr) {
        m_pointAttr->IncRef();
        return m_pointAttr;
    }
    // An alignment set for the cell, row or column wins over the points' own.
    if (attr->HasAlignment())
        return attr;
    // The attribute found may be shared with other cells, so a copy is changed, and the reference
    // to the found one is given back.
    wxGridCellAttr* merged = attr->Clone();
    attr->DecRef();
    merged->SetAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
    return merged;
}

// Without a view only the table's counts change.
void DataGridTable::Notify(int id, int pos, int count)
{
    if (!GetView())
        return;
    wxGridTableMessage message(this, id, pos, count);
    GetView()->ProcessTableMessage(message);
}
