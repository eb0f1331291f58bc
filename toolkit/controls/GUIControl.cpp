/*
 * Implements what the control kinds have in common: setup, properties, layout, redraw marks and
 * the firing of action scripts. Init runs InitBase and then the kind's InitKind; Detach undoes the
 * link to the screen and drops the painter. Position and size are kept as designed in m_pos and
 * m_size, and Layout derives the current rectangle m_rect from them, the four edge links and the
 * screen. Most work that reaches outside the control goes through m_screen, which may be null, so
 * those paths check it first.
 */
#include "toolkit/controls/GUIControl.h"

#include <algorithm>

#include "toolkit/window/GUIManager.h"
#include "toolkit/window/GUIScreen.h"
#include "toolkit/window/GUIWindow.h"

namespace tk {

namespace {

const PropertyDef kControlProperties[] = {
    {kCtrlPos, "Pos", GUIDataType::Vector2, GUIDataType::NoValue, false},
    {kCtrlSize, "Size", GUIDataType::Vector2, GUIDataType::NoValue, false},
    {kCtrlAction, "Action", GUIDataType::Action, GUIDataType::NoValue, false},
    {kCtrlSelect, "Select", GUIDataType::Bool, GUIDataType::NoValue, false},
    {kCtrlName, "Name", GUIDataType::String, GUIDataType::NoValue, false},
    {kCtrlCaption, "Caption", GUIDataType::String, GUIDataType::NoValue, false},
    {kCtrlLock, "Lock", GUIDataType::Bool, GUIDataType::NoValue, false},
    {kCtrlType, "Type", GUIDataType::String, GUIDataType::NoValue, false},
    {kCtrlLinkTopCtrl, "LinkTopCtrl", GUIDataType::String, GUIDataType::NoValue, false},
    {kCtrlLinkBottomCtrl, "LinkBottomCtrl", GUIDataType::String, GUIDataType::NoValue, false},
    {kCtrlLinkLeftCtrl, "LinkLeftCtrl", GUIDataType::String, GUIDataType::NoValue, false},
    {kCtrlLinkRightCtrl, "LinkRightCtrl", GUIDataType::String, GUIDataType::NoValue, false},
    {kCtrlLinkTopEdge, "LinkTopEdge", GUIDataType::String, GUIDataType::NoValue, false},
    {kCtrlLinkBottomEdge, "LinkBottomEdge", GUIDataType::String, GUIDataType::NoValue, false},
    {kCtrlLinkLeftEdge, "LinkLeftEdge", GUIDataType::String, GUIDataType::NoValue, false},
    {kCtrlLinkRightEdge, "LinkRightEdge", GUIDataType::String, GUIDataType::NoValue, false},
    {kCtrlVisible, "Visible", GUIDataType::Bool, GUIDataType::NoValue, true},
};
const ActionDef kControlActions[] = {{kCtrlMouseMove, "MouseMove", kActionNameParam}};
const ObjectTable kControlTable{true, true, kControlProperties, kControlActions};

// Indexed by LinkEdge, so the order must match that enum: EdgeFromName turns an index into an edge
// and GetProperty turns an edge back into its name.
const char* const kEdgeNames[] = {"Top", "Bottom", "Left", "Right"};

// The edges a side may follow: the vertical ones for Top and Bottom.
bool EdgeFits(LinkSide side, LinkEdge edge) {
    const bool vertical = side == kSideTop || side == kSideBottom;
    return vertical ? (edge == kEdgeTop || edge == kEdgeBottom) : (edge == kEdgeLeft || edge == kEdgeRight);
}

// Case-sensitive; -1 means no such edge and must be rejected before a cast to LinkEdge.
int EdgeFromName(const std::string& text) {
    for (int i = 0; i < 4; ++i)
        if (text == kEdgeNames[i]) return i;
    return -1;
}

}  // namespace

GUIControl::~GUIControl() { Detach(); }

bool GUIControl::Init(const char* typeName, const std::string& name) {
    if (!InitBase(typeName, name)) {
        Detach();
        return false;
    }
    // Runs after InitBase because that clears the property tables; anything a kind registered
    // earlier would be lost.
    InitKind();
    return true;
}

bool GUIControl::InitBase(const char* typeName, const std::string& name) {
    // A control initialised a second time leaves its old screen first. This has to happen before
    // m_screen is cleared, since Detach needs the pointer to remove the control.
    if (m_initialised) Detach();
    m_screen = nullptr;
    m_typeName = typeName;
    m_name = name;
    m_caption = name;
    m_dirty = true;
    m_selected = false;
    m_locked = false;
    SetUserData(nullptr);
    m_visible = true;
    // By default the sides follow the screen's top and left edges. Those sit at 0 in both the
    // designed and the current screen rectangle, so the control keeps its designed place and size
    // until a link is changed.
    m_links[kSideTop] = {"", kEdgeTop};
    m_links[kSideBottom] = {"", kEdgeTop};
    m_links[kSideLeft] = {"", kEdgeLeft};
    m_links[kSideRight] = {"", kEdgeLeft};
    m_painter = CreatePainter(*this);
    if (!m_painter) return false;
    ClearTables();
    Register(kControlTable);
    m_pos = Point{};
    m_size = Point{};
    Layout();
    m_initialised = true;
    return true;
}

void GUIControl::Detach() {
    // Makes a repeated call harmless, such as the destructor's after an explicit Detach.
    if (!m_initialised) return;
    if (m_screen) m_screen->RemoveControl(this);
    m_painter.reset();
    m_initialised = false;
}

// Marking spreads to the screen only for kinds whose RedrawsScreen is true. Clearing the mark
// stays local and leaves the screen's mark alone.
void GUIControl::SetDirty(bool d) {
    if (d && RedrawsScreen() && m_screen) m_screen->SetDirty(true);
    m_dirty = d;
}

void GUIControl::SetVisible(bool v) {
    if (v == m_visible) return;
    // Unlike SetDirty, this marks the screen for every kind, because showing or hiding a control
    // also affects what lies around and under it.
    if (m_screen) m_screen->SetDirty(true);
    m_dirty = true;
    m_visible = v;
}

void GUIControl::OnEvent(GUIScreen&, int32_t, const GUIData*) {}

bool GUIControl::SetProperty(int32_t id, const GUIData*, const GUIData* value) {
    // Ids beyond the shared range count as accepted and change nothing; the kinds handle their own
    // ids before calling here.
    if (id > kCtrlVisible) return true;
    // Action is the one property that may be given null, which is passed on to SetActionScript.
    if (!value && id != kCtrlAction) return false;
    switch (id) {
    case kCtrlPos:
    case kCtrlSize:
        (id == kCtrlPos ? m_pos : m_size) = PointOf(value);
        // Layout recomputes this control alone; it does not touch the rectangles of controls
        // linked to this one.
        Layout();
        if (m_screen) m_screen->SetDirty(true);
        m_dirty = true;
        return true;
    case kCtrlAction: return SetActionScript(value);
    case kCtrlSelect:
        m_selected = value->b;
        SetDirty(true);
        return true;
    case kCtrlName: m_name = value->text; return true;
    case kCtrlCaption:
        m_caption = value->text;
        SetDirty(true);
        return true;
    case kCtrlLock:
        // Input is cancelled only on the change from unlocked to locked, so setting Lock again has
        // no further effect.
        if (!m_locked && value->b) CancelInput();
        m_locked = value->b;
        return true;
    case kCtrlType: return true;
    case kCtrlLinkTopCtrl:
    case kCtrlLinkBottomCtrl:
    case kCtrlLinkLeftCtrl:
    case kCtrlLinkRightCtrl: {
        // The four ids run in the order of LinkSide, so the offset gives the side:
        // kCtrlLinkLeftCtrl is 10, kCtrlLinkTopCtrl is 8, and 10 - 8 = 2 is kSideLeft.
        const auto side = LinkSide(id - kCtrlLinkTopCtrl);
        // The name can be checked only on a screen. Before that it is stored as given, and Layout
        // falls back to the screen if it finds no such control. An empty name selects the screen.
        // The new link shows in m_rect at the next Layout.
        if (m_screen && !value->text.empty()) {
            const GUIControl* other = m_screen->FindControl(value->text);
            if (!other || other == this) return false;
        }
        m_links[size_t(side)].ctrlName = value->text;
        return true;
    }
    case kCtrlLinkTopEdge:
    case kCtrlLinkBottomEdge:
    case kCtrlLinkLeftEdge:
    case kCtrlLinkRightEdge: {
        const auto side = LinkSide(id - kCtrlLinkTopEdge);
        const int edge = EdgeFromName(value->text);
        if (edge < 0 || !EdgeFits(side, LinkEdge(edge))) return false;
        m_links[size_t(side)].edge = LinkEdge(edge);
        return true;
    }
    case kCtrlVisible: SetVisible(value->b); return true;
    default: return true;
    }
}

std::unique_ptr<GUIData> GUIControl::GetProperty(int32_t id, const GUIData*) {
    switch (id) {
    // Pos and Size report the laid-out rectangle, so with links in force they can differ from the
    // designed values last set.
    case kCtrlPos: return GUIData::Vector2(m_rect.x, m_rect.y);
    case kCtrlSize: return GUIData::Vector2(m_rect.w, m_rect.h);
    case kCtrlSelect: return GUIData::Bool(m_selected);
    case kCtrlName: return GUIData::String(m_name);
    case kCtrlCaption: return GUIData::String(m_caption);
    case kCtrlLock: return GUIData::Bool(m_locked);
    case kCtrlType: return GUIData::String(m_typeName);
    case kCtrlLinkTopCtrl:
    case kCtrlLinkBottomCtrl:
    case kCtrlLinkLeftCtrl:
    case kCtrlLinkRightCtrl: return GUIData::String(m_links[size_t(id - kCtrlLinkTopCtrl)].ctrlName);
    case kCtrlLinkTopEdge:
    case kCtrlLinkBottomEdge:
    case kCtrlLinkLeftEdge:
    case kCtrlLinkRightEdge: return GUIData::String(kEdgeNames[m_links[size_t(id - kCtrlLinkTopEdge)].edge]);
    case kCtrlVisible: return GUIData::Bool(m_visible);
    default: return nullptr;
    }
}

// Moves each side by as much as its linked edge has moved from design to now. Take a screen
// designed 800 wide and now 1000, and a control at x 700 with width 50. With Left on the left edge
// and Right on the right edge, x stays 700 and the width becomes 700 + 50 + 200 - 700 = 250. With
// both on the right edge, x becomes 900 and the width stays 50.
void GUIControl::Layout() {
    m_rect = Rect{m_pos.x, m_pos.y, m_size.x, m_size.y};
    if (!m_screen) return;
    const Point P = m_pos, S = m_size;
    // Top must come before Bottom and Left before Right, because the height and width are measured
    // from the m_rect.y and m_rect.x already moved.
    for (int side = kSideTop; side < kSideCount; ++side) {
        const ControlLink& link = m_links[size_t(side)];
        Rect D, C;
        const GUIControl* ref = link.ctrlName.empty() ? nullptr : m_screen->FindControl(link.ctrlName);
        if (ref) {
            D = Rect{ref->m_pos.x, ref->m_pos.y, ref->m_size.x, ref->m_size.y};
            // Takes the other control's rectangle as it stands, so that control should be laid out
            // before this one.
            C = ref->m_rect;
        } else {
            D = Rect{0, 0, m_screen->DesignSize().x, m_screen->DesignSize().y};
            C = Rect{0, 0, m_screen->Current().w, m_screen->Current().h};
        }
        const int32_t topMove = C.y - D.y, bottomMove = (C.y + C.h) - (D.y + D.h);
        const int32_t leftMove = C.x - D.x, rightMove = (C.x + C.w) - (D.x + D.w);
        switch (side) {
        case kSideTop:
            if (link.edge == kEdgeTop) m_rect.y = P.y + topMove;
            else if (link.edge == kEdgeBottom) m_rect.y = P.y + bottomMove;
            break;
        case kSideBottom:
            if (link.edge == kEdgeTop) m_rect.h = P.y + S.y + topMove - m_rect.y;
            else if (link.edge == kEdgeBottom) m_rect.h = P.y + S.y + bottomMove - m_rect.y;
            break;
        case kSideLeft:
            if (link.edge == kEdgeLeft) m_rect.x = P.x + leftMove;
            else if (link.edge == kEdgeRight) m_rect.x = P.x + rightMove;
            break;
        case kSideRight:
            if (link.edge == kEdgeLeft) m_rect.w = P.x + S.x + leftMove - m_rect.x;
            else if (link.edge == kEdgeRight) m_rect.w = P.x + S.x + rightMove - m_rect.x;
            break;
        default: break;
        }
        // Opposite sides can cross when the reference shrinks; the size then stops at 0.
        m_rect.w = std::max(0, m_rect.w);
        m_rect.h = std::max(0, m_rect.h);
    }
}

Rect GUIControl::GetVisibleRect(const GUIScreen& screen) const {
    Rect out;
    m_rect.Intersect(Rect{0, 0, screen.Current().w, screen.Current().h}, out);
    return out;
}

void GUIControl::FillEventItem(GUIEventItem& item) const {
    item.SetString("Type", "GUIItem");
    item.SetString("SubType", m_typeName);
    item.SetString("Name", m_name);
    item.SetString("Screen", m_screen ? m_screen->GetName() : std::string());
    item.SetString("Window", m_screen && m_screen->GetWindow() ? m_screen->GetWindow()->GetName() : std::string());
}

bool GUIControl::Fire(int32_t action, GUIEventItem* extra) {
    // A control off its screen, or on a screen in no window, fires nothing.
    if (!m_screen || !m_screen->GetWindow() || !HasActionScript(action)) return false;
    // The script may drop the last other reference to this control, so one is held until
    // FireAction returns.
    GUIRef<GUIControl> hold(this);
    GUIEventItem item;
    FillEventItem(item);
    if (extra)
        for (const GUIEventItem::Entry& e : extra->Entries()) {
            if (e.isNumber) item.SetNumber(e.key, e.number);
            else item.SetString(e.key, e.text);
        }
    return FireAction(action, &item);
}

// Reports the pointer both on the screen and relative to the laid-out corner: x 130 on a control
// at x 100 gives MouseBtnX 30.
bool GUIControl::FirePointer(int32_t action, Point p, const GUIScreen&) {
    GUIEventItem extra;
    extra.SetNumber("MouseScrX", p.x);
    extra.SetNumber("MouseScrY", p.y);
    extra.SetNumber("MouseBtnX", p.x - m_rect.x);
    extra.SetNumber("MouseBtnY", p.y - m_rect.y);
    return Fire(action, &extra);
}

std::string GUIControl::GetDisplayCaption() const {
    // Tested first, so a control without a caption shows nothing instead of one of the placeholder
    // texts below.
    if (m_caption.empty()) return "";
    if (!m_screen) return "NotAssignedToScreen";
    const GUIWindow* w = m_screen->GetWindow();
    if (!w) return "NotAssignedToWindow";
    CaptionTranslator* t = w->GetManager() ? w->GetManager()->GetCaptionTranslator() : nullptr;
    // Without a manager or translator the caption is shown untranslated.
    return t ? t->Translate(m_caption) : m_caption;
}

}  // namespace tk
