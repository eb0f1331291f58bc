#pragma once
// The List (a log of text lines, newest at the bottom) and the Table (a grid
// of text cells with row selection, a cursor, scrolling and cell editing).
#include <deque>
#include <string>
#include <vector>

#include "toolkit/controls/GUIControl.h"

namespace tk {

class GUIList : public GUIControl {
public:
    bool SetProperty(int32_t id, const GUIData* index, const GUIData* value) override;
    std::unique_ptr<GUIData> GetProperty(int32_t id, const GUIData* index) override;
    bool RedrawsScreen() const override { return true; }
    void AddText(const std::string& text);
    // Below 1 keeps no line.
    void SetMaxLines(int32_t n);
    const std::deque<std::string>& Lines() const { return m_lines; }

protected:
    void InitKind() override;

private:
    void Trim(size_t keep);
    std::deque<std::string> m_lines;
    int32_t m_maxLines = 10000;
};

enum TableView : int32_t { kViewNormal = 0, kViewPattern = 1 };

struct TableCell {
    std::string text;
    std::string userData;
    bool selected = false;
};

class GUITable : public GUIControl {
public:
    // The most cells a script can ask for.
    static constexpr int64_t kMaxCells = int64_t(1) << 18;
    static constexpr int32_t kScrollPart = 20;

    bool SetProperty(int32_t id, const GUIData* index, const GUIData* value) override;
    std::unique_ptr<GUIData> GetProperty(int32_t id, const GUIData* index) override;
    void OnEvent(GUIScreen& screen, int32_t code, const GUIData* data) override;
    bool IsEditing() const override { return m_editing; }
    void CancelInput() override { m_editing = false; }

    bool Resize(int32_t cols, int32_t rows);
    void ClampScroll();
    // (col, row) of the cell under a point relative to the control; -1 parts when none.
    Point HitCell(Point p) const;
    void SelectAt(Point p, bool mouseUp);
    void SetCursor(Point pos, bool fire);
    void SetViewMode(int32_t mode);
    struct ScrollBar {
        Rect up, down, track;
        bool Contains(Point p) const { return up.Contains(p) || down.Contains(p) || track.Contains(p); }
    };
    // The scroll-bar parts, relative to the control; they take clicks also
    // when the bar is not shown.
    ScrollBar ComputeScrollParts() const;
    bool NeedsScrollBar() const { return m_rows > GetRect().h / m_rowHeight; }
    void EndEdit();

    int32_t Cols() const { return m_cols; }
    int32_t Rows() const { return m_rows; }
    int32_t ColWidth(int32_t c) const { return m_colWidths[size_t(c)]; }
    int32_t RowHeight() const { return m_rowHeight; }
    const TableCell& Cell(int32_t c, int32_t r) const { return m_cells[size_t(r) * size_t(m_cols) + size_t(c)]; }
    Point Cursor() const { return m_cursor; }
    Point EditCell() const { return m_editCell; }
    int32_t ScrollPos() const { return m_scrollPos; }
    int32_t ViewMode() const { return m_viewMode; }

protected:
    void InitKind() override;

private:
    bool InGrid(int32_t c, int32_t r) const { return c >= 0 && c < m_cols && r >= 0 && r < m_rows; }
    TableCell* CellAt(const GUIData* index);
    TableCell& CellRef(int32_t c, int32_t r) { return m_cells[size_t(r) * size_t(m_cols) + size_t(c)]; }
    void FireCellSelected(int32_t c, int32_t r, bool mouseUp);
    void FireColumnRow(int32_t action, Point cell);
    void MoveCursorWithView(int32_t oldScroll);
    int32_t Visible() const { return GetRect().h / m_rowHeight; }

    int32_t m_cols = 0, m_rows = 0;
    std::vector<int32_t> m_colWidths;
    int32_t m_rowHeight = 14;
    std::vector<TableCell> m_cells;
    Point m_editCell{-1, -1};
    bool m_editing = false;
    int32_t m_scrollPos = 0;
    bool m_dragging = false;
    Point m_cursor{-1, -1};
    int32_t m_viewMode = kViewNormal;
};

}  // namespace tk
