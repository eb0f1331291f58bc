#pragma once
// The help screen (three pages of help text from the data archive) and the
// song information screen (title, counts and the song's comments). Both keep
// the text-screen base, whose scroll operations the wheel and the keys use.
#include <array>
#include <string>

#include "app/gui/EditorScreens.h"
#include "layouts/HelpLayout.h"
#include "layouts/SongInfoLayout.h"

class PackFile;

enum class HelpPage : uint8_t { Effects, Bugs, Faqs };
constexpr size_t kHelpPages = 3;

// The data archive entry of each page.
extern const char* const kHelpEntries[kHelpPages];

// The three texts, read once: all or none. A missing entry leaves them
// unread, and the next call tries again.
class HelpTexts {
public:
    bool Load(PackFile* data);
    bool IsLoaded() const { return m_loaded; }
    const char* Text(HelpPage page) const { return m_loaded ? m_texts[size_t(page)].c_str() : nullptr; }

private:
    std::array<std::string, kHelpPages> m_texts;
    bool m_loaded = false;
};

class GHelpTextScreen : public GHelpScreen {
public:
    void Update() override;

    HelpPage Page() const { return m_page; }
    void ShowPage(HelpPage page);
    void ScrollTo(float fraction);
    HelpTexts& Texts() { return m_texts; }

private:
    // The line count follows the page and the text, counted when either changes.
    void Recount();

    HelpTexts m_texts;
    HelpPage m_page = HelpPage::Effects;
    const char* m_countedText = nullptr;
    WidgetParams m_pageParams[kHelpPages];
    WidgetParams m_upParams, m_downParams, m_barParams;
};

class GSongInfoTextScreen : public GSongInfoScreen {
public:
    void Update() override;
    void ScrollTo(float fraction);

private:
    void Recount(const char* comments);

    const char* m_countedComments = nullptr;
    std::string m_countedCopy;
    WidgetParams m_upParams, m_downParams, m_barParams;
};
