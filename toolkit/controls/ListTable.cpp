/*
 * Implements a text list with a line limit and an editable grid of cells. The list drops its
 * oldest lines as new ones arrive. The table keeps its cells row by row in one vector, and its
 * selection, scroll position, cursor and open edit all refer to that grid, so Resize and
 * ClampScroll bring the edit and the scroll position back in range when it changes. OnEvent turns
 * pointer and key input into calls that change this state first and fire the action scripts
 * afterwards, since a script may change the table again.
 */
#include "toolkit/controls/ListTable.h"

#include <algorithm>
#include <cmath>

#include "toolkit/window/GUIScreen.h"
#include "toolkit/window/KeyMap.h"

namespace tk {

namespace {

// Characters outside this range are not typed into a cell; Backspace and Enter are handled as key
// events instead.
constexpr int32_t kFirstTextChar = 32;
constexpr int32_t kLastTextChar = 255;
constexpr int32_t kNewColumnWidth = 200;

enum ListProperty : int32_t { kListAddText = kCtrlFirstKindProperty, kListMaxLines };
const PropertyDef kListProperties[] = {
    {kListAddText, "AddText", GUIDataType::String, GUIDataType::NoValue, true},
    {kListMaxLines, "MaxLines", GUIDataType::Int, GUIDataType::NoValue, true},
};
const ObjectTable kListTable{true, false, kListProperties, {}};

enum TableProperty : int32_t {
    kTableSize = kCtrlFirstKindProperty, kTableCellText, kTableColSize, kTableRowSelected, kTableScrollPos,
    kTableCellUserData, kTableCursorPos, kTableViewMode,
};
// Starts at 1 because the base table already uses 0 for MouseMove.
enum TableAction : int32_t { kTableEndEdit = 1, kTableCellSelected, kTableCursorChanged };
const PropertyDef kTableProperties[] = {
    {kTableSize, "TableSize", GUIDataType::Vector2, GUIDataType::NoValue, true},
    {kTableCellText, "CellText", GUIDataType::String, GUIDataType::Vector2, true},
    {kTableColSize, "ColSize", GUIDataType::Int, GUIDataType::Int, true},
    {kTableRowSelected, "RowSelected", GUIDataType::Int, GUIDataType::NoValue, true},
    {kTableScrollPos, "ScrollPos", GUIDataType::Int, GUIDataType::NoValue, true},
    {kTableCellUserData, "CellUserData", GUIDataType::String, GUIDataType::Vector2, true},
    {kTableCursorPos, "CursorPos", GUIDataType::Vector2, GUIDataType::NoValue, true},
    {kTableViewMode, "ViewMode", GUIDataType::String, GUIDataType::NoValue, true},
};
const ActionDef kTableActions[] = {
    {kTableEndEdit, "EndEdit", kActionNameParam},
    {kTableCellSelected, "CellSelected", kActionNameParam},
    {kTableCursorChanged, "CursorChanged", kActionNameParam},
};
const ObjectTable kTableTable{true, true, kTableProperties, kTableActions};

}  // namespace

// List

void GUIList::InitKind() {
    m_lines.clear();
    m_maxLines = 10000;
    Register(kListTable);
}

void GUIList::Trim(size_t keep) {
    while (m_lines.size() > keep) m_lines.pop_front();
}

// Makes room before adding, so the limit is never exceeded: with a limit of 3 and 3 lines held,
// Trim leaves 2 and the new line makes 3. A limit below 1 keeps the list empty.
void GUIList::AddText(const std::string& text) {
    if (m_maxLines < 1) {
        m_lines.clear();
    } else {
        Trim(size_t(m_maxLines) - 1);
        m_lines.push_back(text);
    }
    SetDirty(true);
}

void GUIList::SetMaxLines(int32_t n) {
    m_maxLines = n;
    // Values below 1 become 0 before the cast, because a negative number turned into size_t would
    // be a huge limit and trim nothing.
    Trim(n < 1 ? 0 : size_t(n) - 1);
    SetDirty(true);
}

bool GUIList::SetProperty(int32_t id, const GUIData* index, const GUIData* value) {
    switch (id) {
    case kListAddText: if (value) AddText(value->text); return true;
    case kListMaxLines: if (value) SetMaxLines(value->i); return true;
    default: return GUIControl::SetProperty(id, index, value);
    }
}

std::unique_ptr<GUIData> GUIList::GetProperty(int32_t id, const GUIData* index) {
    switch (id) {
    // AddText can only be written; there is no single text to read back.
    case kListAddText: return nullptr;
    case kListMaxLines: return GUIData::Int(m_maxLines);
    default: return GUIControl::GetProperty(id, index);
    }
}

// Table

void GUITable::InitKind() {
    // Set before Resize, which reaches ClampScroll and so reads the view mode.
    m_viewMode = kViewNormal;
    m_dragging = false;
    m_rowHeight = 14;
    // With the old grid at 0 by 0, Resize copies no cells and starts from fresh ones.
    m_cols = m_rows = 0;
    m_cells.clear();
    m_colWidths.clear();
    Resize(1, 1);
    m_cursor = Point{-1, -1};
    m_scrollPos = 0;
    m_editing = false;
    Register(kTableTable);
}

// Builds the new grid beside the old one and copies the part they share. Sizes below 1 become 1. A
// grid of more than kMaxCells cells is refused before anything changes, and the product is taken
// in 64 bits so that it cannot overflow.
bool GUITable::Resize(int32_t cols, int32_t rows) {
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    if (int64_t(cols) * int64_t(rows) > kMaxCells) return false;
    // The new index uses the new column count while CellRef still uses the old one, so m_cols may
    // change only after the copy. Going from 2 to 3 columns, the first cell of row 1 moves from
    // index 2 to 3.
    std::vector<TableCell> cells(size_t(cols) * size_t(rows));
    for (int32_t r = 0; r < std::min(rows, m_rows); ++r)
        for (int32_t c = 0; c < std::min(cols, m_cols); ++c) cells[size_t(r) * cols + c] = CellRef(c, r);
    // Columns that remain keep their width; only added ones get the default.
    m_colWidths.resize(size_t(cols), kNewColumnWidth);
    m_cols = cols;
    m_rows = rows;
    m_cells = std::move(cells);
    // An edit of a cell that is gone ends without reporting.
    if (m_editing && !InGrid(m_editCell.x, m_editCell.y)) m_editing = false;
    ClampScroll();
    SetDirty(true);
    return true;
}

// Normal view stops when the last page is full, while pattern view lets the position reach the
// last row. With 50 rows and 10 visible, the highest position is 40 in normal view and 49 in
// pattern view.
void GUITable::ClampScroll() {
    if (m_viewMode == kViewPattern) {
        if (m_scrollPos + 1 >= m_rows) m_scrollPos = std::max(0, m_rows - 1);
        else if (m_scrollPos < 0) m_scrollPos = 0;
    } else {
        const int32_t visible = Visible();
        if (m_scrollPos + visible >= m_rows) m_scrollPos = std::max(0, m_rows - visible);
        else if (m_scrollPos < 0) m_scrollPos = 0;
    }
}

// Takes the column from x and the row from y. Null covers both a missing index and one outside the
// grid, and callers report it as failure.
TableCell* GUITable::CellAt(const GUIData* index) {
    if (!index || !InGrid(index->x, index->y)) return nullptr;
    return &CellRef(index->x, index->y);
}

bool GUITable::SetProperty(int32_t id, const GUIData* index, const GUIData* value) {
    // The base gets its own ids before the null check below, because it accepts a null Action.
    if (id < kCtrlFirstKindProperty) return GUIControl::SetProperty(id, index, value);
    if (!value) return false;
    switch (id) {
    case kTableSize:
        if (value->x <= 0 || value->y <= 0) return false;
        return Resize(value->x, value->y);
    case kTableCellText:
        if (TableCell* cell = CellAt(index)) {
            cell->text = value->text;
            SetDirty(true);
            return true;
        }
        return false;
    case kTableColSize:
        if (!index || index->i < 0 || index->i >= m_cols) return false;
        m_colWidths[size_t(index->i)] = value->i;
        return true;
    case kTableRowSelected:
        // The old selection is cleared first, so -1 means select nothing, and a row outside the
        // grid also leaves nothing selected but returns false.
        for (TableCell& c : m_cells) c.selected = false;
        SetDirty(true);
        if (value->i == -1) return true;
        if (value->i < 0 || value->i >= m_rows) return false;
        for (int32_t c = 0; c < m_cols; ++c) CellRef(c, value->i).selected = true;
        return true;
    case kTableScrollPos:
        m_scrollPos = value->i;
        ClampScroll();
        SetDirty(true);
        return true;
    case kTableCellUserData:
        if (TableCell* cell = CellAt(index)) {
            cell->userData = value->text;
            return true;
        }
        return false;
    // Setting the property does not fire CursorChanged, so a script that handles that action can
    // move the cursor without triggering itself.
    case kTableCursorPos: SetCursor(PointOf(value), false); return true;
    case kTableViewMode:
        if (value->text == "Normal") SetViewMode(kViewNormal);
        else if (value->text == "Pattern") SetViewMode(kViewPattern);
        else return false;
        return true;
    default: return true;
    }
}

std::unique_ptr<GUIData> GUITable::GetProperty(int32_t id, const GUIData* index) {
    switch (id) {
    case kTableSize: return GUIData::Vector2(m_cols, m_rows);
    case kTableCellText:
        if (TableCell* cell = CellAt(index)) return GUIData::String(cell->text);
        return nullptr;
    case kTableColSize:
        if (!index || index->i < 0 || index->i >= m_cols) return nullptr;
        return GUIData::Int(m_colWidths[size_t(index->i)]);
    case kTableRowSelected:
        // Gives the first row with at least one selected cell, or -1 if there is none.
        for (int32_t r = 0; r < m_rows; ++r)
            for (int32_t c = 0; c < m_cols; ++c)
                if (CellRef(c, r).selected) return GUIData::Int(r);
        return GUIData::Int(-1);
    case kTableScrollPos: return GUIData::Int(m_scrollPos);
    case kTableCellUserData:
        if (TableCell* cell = CellAt(index)) return GUIData::String(cell->userData);
        return nullptr;
    case kTableCursorPos: return GUIData::Vector2(m_cursor.x, m_cursor.y);
    case kTableViewMode: return nullptr;
    default: return GUIControl::GetProperty(id, index);
    }
}

// Finds the cell under a point relative to the control. With two columns of 200, x 199 is column 0
// and x 200 is column 1. With rows 14 high and scroll position 5, y 30 gives row 2 + 5 = 7;
// pattern view then subtracts half the visible rows. Rows above the first become 0. The row can be
// -1 while the column is valid, so callers test both.
Point GUITable::HitCell(Point p) const {
    int32_t col = -1;
    // Widths come from ColSize without an upper bound, so the sum is kept in 64 bits.
    int64_t total = 0;
    for (int32_t c = 0; c < m_cols; ++c) {
        total += m_colWidths[size_t(c)];
        if (total > p.x) {
            col = c;
            break;
        }
    }
    if (col < 0) return Point{-1, -1};
    int32_t row = p.y / m_rowHeight + m_scrollPos;
    if (m_viewMode == kViewPattern) row -= Visible() / 2;
    if (row < 0) row = 0;
    if (row >= m_rows) row = -1;
    return Point{col, row};
}

// Selects the whole row under the point and fires once per cell concerned. In a table of 3
// columns, pressing on an unselected row fires 3 times, dragging within it fires nothing, and
// releasing there fires 3 more, because a release also reports cells already selected.
void GUITable::SelectAt(Point p, bool mouseUp) {
    const Point hit = HitCell(p);
    // Firing waits until the loops are done, because a script may resize the table and so replace
    // the cells being walked.
    std::vector<Point> fires;
    if (hit.x >= 0 && hit.y >= 0 && m_rows > 0) {
        for (int32_t r = 0; r < m_rows; ++r)
            for (int32_t c = 0; c < m_cols; ++c) {
                TableCell& cell = CellRef(c, r);
                if (r != hit.y) {
                    cell.selected = false;
                } else if (!cell.selected) {
                    cell.selected = true;
                    fires.push_back(Point{c, r});
                } else if (mouseUp) {
                    fires.push_back(Point{c, r});
                }
            }
    }
    SetDirty(true);
    GUIRef<GUIControl> hold(this);
    for (const Point& f : fires) FireCellSelected(f.x, f.y, mouseUp);
}

void GUITable::FireCellSelected(int32_t c, int32_t r, bool mouseUp) {
    // Selecting a cell closes an open edit without firing EndEdit.
    m_editing = false;
    GUIEventItem extra;
    extra.SetNumber("Column", c);
    extra.SetNumber("Row", r);
    extra.SetString("MouseButtonUp", mouseUp ? "true" : "false");
    Fire(kTableCellSelected, &extra);
}

void GUITable::FireColumnRow(int32_t action, Point cell) {
    GUIEventItem extra;
    extra.SetNumber("Column", cell.x);
    extra.SetNumber("Row", cell.y);
    Fire(action, &extra);
}

void GUITable::EndEdit() {
    // Cleared before firing, so the script finds the edit already closed.
    m_editing = false;
    FireColumnRow(kTableEndEdit, m_editCell);
}

void GUITable::SetCursor(Point pos, bool fire) {
    // An unchanged position neither redraws nor fires, which also stops a chain of calls that set
    // the same cursor again.
    if (pos.x == m_cursor.x && pos.y == m_cursor.y) return;
    m_cursor = pos;
    if (m_viewMode == kViewPattern) {
        const int32_t half = Visible() / 2;
        const int32_t threshold = half * 80 / 100;
        if (std::abs(m_cursor.y - m_scrollPos) > threshold) m_scrollPos = m_cursor.y + threshold;
        ClampScroll();
    }
    SetDirty(true);
    if (fire) FireColumnRow(kTableCursorChanged, m_cursor);
}

void GUITable::SetViewMode(int32_t mode) {
    m_viewMode = mode;
    SetDirty(true);
}

GUITable::ScrollBar GUITable::ComputeScrollParts() const {
    const Rect& r = GetRect();
    const int32_t x = std::max(0, r.w - kScrollPart);
    int32_t y = r.h - kScrollPart;
    // In a control too short for both buttons, the lower one stays directly below the upper one
    // and the track gets height 0.
    if (y <= kScrollPart) y = kScrollPart;
    ScrollBar bar;
    bar.up = Rect{x, 0, kScrollPart, kScrollPart};
    bar.down = Rect{x, y, kScrollPart, kScrollPart};
    bar.track = Rect{x, kScrollPart, kScrollPart, std::max(0, y - kScrollPart)};
    return bar;
}

// Keeps the cursor at the same place in the view: with the cursor on row 7, scrolling from 5 to 6
// moves it to row 8. A negative cursor position means no cursor and is left alone.
void GUITable::MoveCursorWithView(int32_t oldScroll) {
    if (m_cursor.x >= 0 && m_cursor.y >= 0)
        SetCursor(Point{m_cursor.x, std::max(0, m_cursor.y + (m_scrollPos - oldScroll))}, true);
}

void GUITable::OnEvent(GUIScreen& screen, int32_t code, const GUIData* data) {
    // A locked table still takes the left button's release: it selects there.
    if (IsLocked() && code != kEventLButtonUp) return;
    // Scripts fired below may release the table, and members are still used after they return.
    GUIRef<GUIControl> hold(this);
    const Point sp = PointOf(data);
    const Rect v = GetVisibleRect(screen);
    const Point p{sp.x - v.x, sp.y - v.y};
    const bool inside = v.Contains(sp);
    const ScrollBar bar = ComputeScrollParts();
    switch (code) {
    case kEventMouseMove:
        if (m_dragging && inside && !bar.Contains(p)) SelectAt(p, false);
        break;
    case kEventLButtonDown: {
        if (!inside) break;
        if (m_editing) {
            EndEdit();
            SetDirty(true);
        }
        // Read after EndEdit, whose script may itself have scrolled the table.
        const int32_t old = m_scrollPos;
        if (bar.up.Contains(p) || bar.down.Contains(p)) {
            if (bar.up.Contains(p)) {
                m_scrollPos = std::max(0, m_scrollPos - 1);
            } else {
                // The last position that still fills the view, such as 40 for 50 rows with 10
                // visible; 0 when all rows fit.
                const int32_t bound = m_rows - Visible();
                m_scrollPos = bound <= 0 ? 0 : std::min(m_scrollPos + 1, bound);
            }
            SetDirty(true);
            MoveCursorWithView(old);
        } else if (!bar.track.Contains(p)) {
            SelectAt(p, false);
            m_dragging = true;
        }
        break;
    }
    case kEventRButtonDown: {
        if (!inside) break;
        if (m_editing) {
            EndEdit();
            SetDirty(true);
        }
        if (bar.Contains(p)) break;
        // Must follow the EndEdit above, which still reports the previous cell from m_editCell.
        m_editCell = HitCell(p);
        if (m_editCell.x >= 0 && m_editCell.y >= 0) {
            m_editing = true;
            for (TableCell& c : m_cells) c.selected = false;
            SetDirty(true);
        }
        break;
    }
    case kEventLButtonUp:
        if (inside && !m_editing && !bar.Contains(p)) SelectAt(p, true);
        // Cleared even when the release falls outside, or later moves over the table would go on
        // selecting rows.
        m_dragging = false;
        break;
    case kEventKeyDown:
        if (!data || !m_editing) break;
        if (data->i == kKeyBack && InGrid(m_editCell.x, m_editCell.y)) {
            std::string& text = CellRef(m_editCell.x, m_editCell.y).text;
            if (!text.empty()) {
                text.pop_back();
                SetDirty(true);
            }
        } else if (data->i == kKeyEnter) {
            EndEdit();
            SetDirty(true);
        }
        break;
    case kEventChar:
        if (data && m_editing && data->i >= kFirstTextChar && data->i <= kLastTextChar &&
            InGrid(m_editCell.x, m_editCell.y)) {
            // Each character is stored as one byte, so the pop_back for Backspace removes exactly
            // one typed character.
            CellRef(m_editCell.x, m_editCell.y).text.push_back(char(uint8_t(data->i)));
            SetDirty(true);
        }
        break;
    case kEventWheel: {
        if (m_editing || !inside || !data) break;
        const int32_t old = m_scrollPos;
        // Fractions are cut toward zero: 1.7 scrolls up one row and 0.5 does not scroll. Positive
        // values move toward the first row.
        m_scrollPos -= int32_t(std::trunc(data->f));
        ClampScroll();
        if (m_scrollPos != old) {
            SetDirty(true);
            MoveCursorWithView(old);
        }
        break;
    }
    default: break;
    }
}

}  // namespace tk
