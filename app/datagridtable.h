// The data grid's table: the rows of one package's points, formatted only when a cell is shown.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include <wx/grid.h>

struct DataPackage;

// Row i holds point i of the package last shown: "Screen X", "Screen Y", "Real X", "Real Y",
// each FormatNumber of the value with the decimals given at the fill, aligned right and centred
// vertically. The table keeps its own copy of the points, so the grid goes on showing what it was
// filled with until the next fill, as a grid of stored texts would. Rows added by the grid's
// own AppendRows/InsertRows beyond the points are empty rows with the grid's default look.
class DataGridTable : public wxGridTableBase
{
public:
    // labels: the column labels; the table has as many columns.
    explicit DataGridTable(const std::vector<wxString>& labels);
    ~DataGridTable() override;

    // The rows [0, n) that the grid has just appended to an empty table take the package's
    // points; n must be the package's number of points.
    void ShowPoints(const DataPackage& package, int decimals);

    int GetNumberRows() override { return m_rows; }
    int GetNumberCols() override { return static_cast<int>(m_labels.size()); }
    bool IsEmptyCell(int row, int col) override;
    wxString GetValue(int row, int col) override;
    void SetValue(int row, int col, const wxString& value) override;
    void Clear() override;
    bool InsertRows(size_t pos, size_t numRows) override;
    bool AppendRows(size_t numRows) override;
    bool DeleteRows(size_t pos, size_t numRows) override;
    wxString GetColLabelValue(int col) override;
    void SetColLabelValue(int col, const wxString& label) override;
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind kind) override;

private:
    std::vector<wxString> m_labels;
    int m_rows = 0;
    int m_decimals = 2;
    // Points of rows [0, m_screen.size()); the rows after them are empty rows.
    std::vector<wxRealPoint> m_screen;
    std::vector<wxRealPoint> m_real;
    // Texts set into single cells through SetValue, which win over the points.
    std::map<std::pair<int, int>, wxString> m_texts;
    wxGridCellAttr* m_pointAttr;

    bool IsPointRow(int row) const { return row >= 0 && row < static_cast<int>(m_screen.size()); }
    void Notify(int id, int pos, int count);
};
