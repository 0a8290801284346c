// The data grid's table: the rows of one package's points, formatted only when a cell is shown.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include <wx/grid.h>

class Document;
struct DocumentChange;

// Row i holds point i of the package shown: "Screen X", "Screen Y", "Real X", "Real Y", each
// FormatNumber of the value with the decimals given at the fill, aligned right and centred
// vertically. The table reads the points from the document when a cell is shown, and its rows
// follow the document's notices. Rows added by the grid's own AppendRows/InsertRows beyond the
// points are empty rows with the grid's default look.
class DataGridTable : public wxGridTableBase
{
public:
    // labels: the column labels; the table has as many columns.
    explicit DataGridTable(const std::vector<wxString>& labels);
    ~DataGridTable() override;

    // The rows [0, n) that the grid has just appended to an empty table show package index of
    // doc; n must be the package's number of points.
    void ShowPoints(const Document& doc, int index, int decimals);

    // Moves the rows that change (a notice of the points of the package shown, with its range)
    // replaced, instead of the grid dropping and rebuilding every row: the rows from change.first
    // that went are deleted and those that came are inserted. Only when the decimals are the
    // same, no texts were set into cells and there are no empty rows. Texts, cursor and scroll
    // position end as after a refill; the caller selects rows afterwards as it does after one.
    // False, with nothing changed, for any other change.
    bool MoveRows(const DocumentChange& change, int decimals);
    // How often ShowPoints filled the table, and the decimals of the last fill.
    int Fills() const { return m_fills; }
    int Decimals() const { return m_decimals; }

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
    // The package shown; rows [0, m_points) are its points, the rows after them empty rows.
    const Document* m_doc = nullptr;
    int m_package = -1;
    int m_points = 0;
    // Rows [0, m_alignedRows) were point rows turned into texts, and keep the points' look.
    int m_alignedRows = 0;
    int m_fills = 0;
    // Texts set into single cells through SetValue, which win over the points.
    std::map<std::pair<int, int>, wxString> m_texts;
    wxGridCellAttr* m_pointAttr;

    bool IsPointRow(int row) const { return row >= 0 && row < m_points; }
    // Point row of the package, or null where the document holds none (a state changed
    // without a notice shows as empty cells until the next fill).
    const wxRealPoint* Screen(int row) const;
    const wxRealPoint* Real(int row) const;
    void Notify(int id, int pos, int count);
};
