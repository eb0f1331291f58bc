/*
 * Checks the property and action tables a GUIObject registers, the binding of script actions to
 * its events, its reference count, and the values and event items handed around. Probe is a small
 * concrete object, and Recorder takes the place of the script side. The fixture installs the
 * Recorder as the action runner before each of its tests and clears it afterwards, so firing a
 * bound action ends in Recorder::RunAction, whose lists the tests compare.
 */
#include <gtest/gtest.h>

#include "toolkit/model/GUIObject.h"

namespace tk {
namespace {

// Pos stands at 0 and at 2, so a lookup that took the last match would give 2 where the tests
// expect 0.
const PropertyDef kProps[] = {
    {0, "Pos", GUIDataType::Vector2, GUIDataType::NoValue, false},
    {1, "Cell", GUIDataType::String, GUIDataType::Vector2, true},
    {2, "Pos", GUIDataType::Int, GUIDataType::NoValue, false},
};
const ActionDef kActions[] = {
    {0, "MouseMove", kActionNameParam},
    {1, "ButtonUp", kActionNameParam},
};

class Probe : public GUIObject {
public:
    explicit Probe(const ObjectTable& t) { Register(t); }
    bool NeedsRedraw() const override { return false; }
    bool SetProperty(int32_t, const GUIData* index, const GUIData*) override {
        lastIndexWasNull = index == nullptr;
        return true;
    }
    std::unique_ptr<GUIData> GetProperty(int32_t, const GUIData*) override { return nullptr; }
    bool lastIndexWasNull = false;
};

struct Recorder : GUIActionRunner {
    // A null item records the name alone, so names can be longer than actions; an item without an
    // Action string adds an empty entry.
    bool RunAction(const std::string& name, GUIEventItem* item) override {
        names.push_back(name);
        if (item) actions.push_back(item->GetString("Action") ? *item->GetString("Action") : "");
        return known;
    }
    std::vector<std::string> names, actions;
    bool known = true;
};

class GUIObjectTest : public ::testing::Test {
protected:
    void SetUp() override { SetGUIActionRunner(&runner); }
    void TearDown() override { SetGUIActionRunner(nullptr); }
    // The value carries the index from the object's own table and the script action's name as its
    // one parameter, the form that SetActionScript accepts.
    std::unique_ptr<GUIData> Bind(const GUIObject& o, const char* action, const char* script) {
        auto v = GUIData::Action(o.FindAction(action), action);
        v->params.push_back(GUIData::String(script));
        return v;
    }
    Recorder runner;
};

TEST_F(GUIObjectTest, TablesRegisterInOrderAndLookupIsExactFirstMatch) {
    Probe o(ObjectTable{true, true, kProps, kActions});
    EXPECT_EQ(o.GetNumProperties(), 3);
    EXPECT_EQ(o.FindProperty("Pos"), 0);
    EXPECT_EQ(o.FindProperty("pos"), -1);
    EXPECT_EQ(o.FindProperty("Cell"), 1);
    EXPECT_EQ(o.GetPropertyIndexType(1), GUIDataType::Vector2);
    EXPECT_TRUE(o.IsPropertyRuntimeOnly(1));
    EXPECT_EQ(o.FindAction("ButtonUp"), 1);
    EXPECT_EQ(o.GetActionParamCount(1), 1);
    EXPECT_EQ(o.GetActionParamType(1, 0), GUIDataType::String);
    EXPECT_EQ(o.GetActionScript(1), "");
}

TEST_F(GUIObjectTest, ATableWithoutActionsAddsNone) {
    // The second flag is false, so no action is registered although kActions is passed.
    Probe o(ObjectTable{true, false, kProps, kActions});
    EXPECT_EQ(o.GetNumActions(), 0);
    EXPECT_EQ(o.FindAction("MouseMove"), -1);
}

TEST_F(GUIObjectTest, FiringUnboundLeavesTheItemUntouched) {
    Probe o(ObjectTable{true, true, kProps, kActions});
    GUIEventItem item = MakeGUIItem("Button", "b");
    EXPECT_FALSE(o.FireAction(1, &item));
    EXPECT_FALSE(item.Has("Action"));
    EXPECT_TRUE(runner.names.empty());
}

TEST_F(GUIObjectTest, BoundActionRunsWithItsNameAndAnEmptyNameUnbinds) {
    Probe o(ObjectTable{true, true, kProps, kActions});
    ASSERT_TRUE(o.SetActionScript(Bind(o, "ButtonUp", "OnUp").get()));
    EXPECT_TRUE(o.HasActionScript(1));
    GUIEventItem item = MakeGUIItem("Button", "b");
    EXPECT_TRUE(o.FireAction(1, &item));
    EXPECT_EQ(runner.names, std::vector<std::string>{"OnUp"});
    EXPECT_EQ(runner.actions, std::vector<std::string>{"ButtonUp"});

    ASSERT_TRUE(o.SetActionScript(Bind(o, "ButtonUp", "").get()));
    // The item is fired again after the unbinding; the count staying at 1 shows that the runner
    // was not called.
    EXPECT_FALSE(o.FireAction(1, &item));
    EXPECT_EQ(runner.names.size(), 1u);
}

TEST_F(GUIObjectTest, ARunnerThatDoesNotKnowTheActionReportsFalse) {
    Probe o(ObjectTable{true, true, kProps, kActions});
    o.SetActionScript(Bind(o, "MouseMove", "Missing").get());
    runner.known = false;
    EXPECT_FALSE(o.FireAction(0, nullptr));
    EXPECT_EQ(runner.names, std::vector<std::string>{"Missing"});
}

TEST_F(GUIObjectTest, MalformedBindingsAreRefused) {
    Probe o(ObjectTable{true, true, kProps, kActions});
    // Three refusals: a valid index without the script parameter, index 7 in a table of two
    // actions, and a value that is no action at all.
    auto noParam = GUIData::Action(0, "MouseMove");
    EXPECT_FALSE(o.SetActionScript(noParam.get()));
    auto outOfRange = GUIData::Action(7, "X");
    outOfRange->params.push_back(GUIData::String("A"));
    EXPECT_FALSE(o.SetActionScript(outOfRange.get()));
    EXPECT_FALSE(o.SetActionScript(GUIData::Int(3).get()));
}

TEST_F(GUIObjectTest, ReferencesDeleteOnTheLastRelease) {
    // Static because a member function of a local class cannot use an automatic variable of the
    // enclosing function.
    static int deleted = 0;
    struct Counted : Probe {
        using Probe::Probe;
        ~Counted() override { ++deleted; }
    };
    auto* o = new Counted(ObjectTable{});
    {
        GUIRef<Counted> held(o);
        // The new object starts with one reference and held adds the second. ReleaseGUIObject
        // gives up the first, and the end of the block gives up the last, which deletes the
        // object.
        EXPECT_EQ(o->RefCount(), 2);
        ReleaseGUIObject(o);
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1);
}

TEST(GUIEventItemTest, KeysKeepTheirKindAndOrder) {
    GUIEventItem item = MakeGUIItem("Screen", "s");
    item.SetNumber("MouseScrX", 12);
    item.SetString("Name", "t");
    ASSERT_EQ(item.Entries().size(), 4u);
    // Name sits at index 2 although MouseScrX was set before it, so the positions do not follow
    // the order of these two calls.
    EXPECT_EQ(item.Entries()[2].key, "Name");
    EXPECT_EQ(*item.GetString("Name"), "t");
    EXPECT_EQ(*item.GetNumber("MouseScrX"), 12.0);
    EXPECT_EQ(item.GetString("MouseScrX"), nullptr);
}

TEST(GUIDataTest, ScriptVisibleTypeNames) {
    EXPECT_STREQ(GUIDataTypeName(GUIDataType::Vector2), "Vector2");
    EXPECT_STREQ(GUIDataTypeName(GUIDataType::Int), "Int");
    EXPECT_EQ(GUIDataTypeName(GUIDataType::Float), nullptr);
    EXPECT_EQ(GUIDataTypeName(GUIDataType::NoValue), nullptr);
}

}  // namespace
}  // namespace tk
