#pragma once
// Shared by the script host tests: a log listener that keeps every text, and a
// fixture that starts the host and runs script texts from temporary files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "script/app/Actions.h"
#include "script/app/AppClasses.h"
#include "script/core/ScriptLog.h"
#include "script/core/OVDictionary.h"
#include "script/core/OVScript.h"
#include "script/core/ScriptInstance.h"
#include "script/core/ScriptRun.h"
#include "support/TestSupport.h"

namespace rivtest {

class CapturingLog final : public ScriptLogListener {
public:
    void OnText(const char* text) override {
        texts.push_back(text);
        RunODSHook(text);
    }
    bool Has(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
    size_t Count(const std::string& text) const { return size_t(std::count(texts.begin(), texts.end(), text)); }
    bool HasPart(const std::string& part) const {
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != t.npos; });
    }
    std::vector<std::string> texts;
};

class ScriptHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetScriptLogListener(&log);
        StartScriptHost();
    }
    void TearDown() override {
        StopScriptHost();
        SetScriptLogListener(nullptr);
    }
    // Writes text as name in the temporary folder; the path.
    std::string WriteScript(const std::string& name, const std::string& text) {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    bool Run(const std::string& text, const char* function = "Main", ScriptRunReport* report = nullptr) {
        return ExecuteScriptFile(nullptr, WriteScript("t.ovc", text).c_str(), function, nullptr, true, report);
    }

    TempDir dir;
    CapturingLog log;
};

}  // namespace rivtest
