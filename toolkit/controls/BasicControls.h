/*
 * Adds seven control kinds on top of GUIControl, which holds the name, layout and flags they
 * share. Static and Section change only how a redraw spreads, while the other five keep input
 * state of their own, take input through OnEvent and override SetProperty and InitKind. A kind
 * gets its painter and property tables from Init, not from its constructor, so a usable control
 * has to come from CreateControl, which runs the shared setup first and InitKind after it.
 */
#pragma once
// Button, Static, Edit, CheckBox, Slider, Oscil and Section.
#include <memory>

#include "toolkit/controls/GUIControl.h"

namespace tk {

// Starts at 1 because 0 is kCtrlMouseMove, the action shared by the kinds.
enum PressAction : int32_t { kActionButtonUp = 1, kActionButtonDown = 2, kActionButtonUpOut = 3 };

class GUIButton : public GUIControl {
public:
    bool SetProperty(int32_t id, const GUIData* index, const GUIData* value) override;
    std::unique_ptr<GUIData> GetProperty(int32_t id, const GUIData* index) override;
    void OnEvent(GUIScreen& screen, int32_t code, const GUIData* data) override;
    void ResetState() override { m_pressed = m_hover = false; }
    // The base calls this when Lock goes from off to on, so a button locked while held down does
    // not keep its pressed and hover flags.
    void CancelInput() override { m_pressed = m_hover = false; }
    bool IsPressed() const { return m_pressed; }
    bool IsHover() const { return m_hover; }

protected:
    void InitKind() override;

private:
    bool m_pressed = false;
    bool m_hover = false;
};

class GUIStatic : public GUIControl {
public:
    // True makes SetDirty(true) mark the whole screen as well as this control.
    bool RedrawsScreen() const override { return true; }
};

class GUISection : public GUIControl {
public:
    bool RedrawsScreen() const override { return true; }
};

class GUIEdit : public GUIControl {
public:
    bool SetProperty(int32_t id, const GUIData* index, const GUIData* value) override;
    void OnEvent(GUIScreen& screen, int32_t code, const GUIData* data) override;
    bool RedrawsScreen() const override { return true; }
    // Only drops the flag, so locking the control leaves edit mode without going through EndEdit.
    void CancelInput() override { m_editing = false; }
    bool IsInEditMode() const { return m_editing; }
    void EndEdit();

protected:
    void InitKind() override;

private:
    bool m_editing = false;
};

class GUICheckBox : public GUIControl {
public:
    bool SetProperty(int32_t id, const GUIData* index, const GUIData* value) override;
    std::unique_ptr<GUIData> GetProperty(int32_t id, const GUIData* index) override;
    void OnEvent(GUIScreen& screen, int32_t code, const GUIData* data) override;
    bool IsChecked() const { return m_checked; }
    // The box, relative to the control.
    Rect GetBoxRect() const;

protected:
    void InitKind() override;

private:
    bool m_checked = false;
};

enum SliderPart : int32_t { kPartNone = 0, kPartIncrease, kPartDecrease, kPartTrack, kPartThumb };

class GUISlider : public GUIControl {
public:
    struct Parts {
        Rect increase, decrease, track, thumb;
        int32_t t = 0;
        int32_t travel = 0;
    };
    bool SetProperty(int32_t id, const GUIData* index, const GUIData* value) override;
    std::unique_ptr<GUIData> GetProperty(int32_t id, const GUIData* index) override;
    void OnEvent(GUIScreen& screen, int32_t code, const GUIData* data) override;
    void SetValue(float v, bool fire);
    void Clamp();
    Parts ComputeParts() const;
    int32_t HitPart(Point p) const;
    float Value() const { return m_value; }

protected:
    void InitKind() override;

private:
    // The value starts at the lower end of the default 0 to 100 range.
    float m_value = 0.0f;
    float m_min = 0.0f;
    float m_max = 100.0f;
    int32_t m_dragPart = kPartNone;
    Point m_dragStart;
    float m_dragStartValue = 0.0f;
};

class GUIOscil : public GUIControl {
public:
    bool SetProperty(int32_t id, const GUIData* index, const GUIData* value) override;
    std::unique_ptr<GUIData> GetProperty(int32_t id, const GUIData* index) override;
    void OnEvent(GUIScreen& screen, int32_t code, const GUIData* data) override;
    bool IsEnabled() const { return m_enabled; }
    int32_t Count() const { return m_count; }
    const float* Data() const { return m_data; }

protected:
    void InitKind() override;

private:
    int32_t m_count = 0;
    // Borrowed pointer that owns nothing: replace or clear it together with m_keepAlive, which
    // holds the samples' memory.
    const float* m_data = nullptr;
    std::shared_ptr<const void> m_keepAlive;  // the array the samples belong to
    bool m_enabled = true;
    bool m_pressed = false;
};

}  // namespace tk
